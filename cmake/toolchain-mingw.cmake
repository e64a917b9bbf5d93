# Cross-compiling for Windows with Debian's mingw-w64 (posix thread model, so
# std::thread and friends work). QN_TRIPLET, and QN_TARGET_FLAGS where the
# architecture needs any, are set by the per-architecture file.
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
# No build path in any output: the paths the compiler writes (__FILE__, debug
# information) name the source tree "." and the build folder "build", wherever
# they are, so that two folders build the same bytes. The build folder comes
# second because it may lie inside the source tree, and the compiler tries the
# map given last first. This serves every project built with this file, the
# libraries of scripts/build-deps.sh too. (windres writes no path into a
# resource object: the test that builds the release in two folders checks.)
set(CMAKE_C_FLAGS_INIT "${QN_TARGET_FLAGS} -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
