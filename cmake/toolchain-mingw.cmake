# Cross-compiling for Windows with Debian's mingw-w64 (posix thread model, so
# std::thread and friends work). QN_TRIPLET is set by the per-architecture file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QN_TRIPLET})
set(CMAKE_C_COMPILER ${QN_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QN_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QN_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QN_TRIPLET} ${QN_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests and try-runs go through Wine with the project's prefix and settings.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
