# Settings every target of our own shares. Source files are UTF-8; narrow
# literals are compiled to GBK, the ANSI code page of the target systems, so
# that "墨舟" reaches the A functions and MultiByteToWideChar(CP_ACP) intact.
add_library(qn_options INTERFACE)
target_compile_features(qn_options INTERFACE cxx_std_20)
target_include_directories(qn_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(qn_options INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
target_compile_options(qn_options INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:-finput-charset=UTF-8 -fexec-charset=GBK -Wall -Wextra -Werror
    # Designated initializers leave the rest of an options struct at its defaults on purpose.
    -Wno-missing-field-initializers>)
# No DLL beyond the system's: libgcc, libstdc++ and winpthread are linked in.
target_link_options(qn_options INTERFACE -static -static-libgcc -static-libstdc++)

find_library(QN_ZLIB NAMES libz.a z REQUIRED)
find_library(QN_LIBZIP NAMES libzip.a zip PATHS ${QN_DEPS_PREFIX}/lib NO_DEFAULT_PATH)
find_path(QN_LIBZIP_INCLUDE zip.h PATHS ${QN_DEPS_PREFIX}/include NO_DEFAULT_PATH)
if(NOT QN_LIBZIP OR NOT QN_LIBZIP_INCLUDE)
    message(FATAL_ERROR "libzip for this target not found under '${QN_DEPS_PREFIX}'; run scripts/build-deps.sh")
endif()
add_library(qn_libzip INTERFACE)
target_include_directories(qn_libzip SYSTEM INTERFACE ${QN_LIBZIP_INCLUDE})
target_compile_definitions(qn_libzip INTERFACE ZIP_STATIC)
target_link_libraries(qn_libzip INTERFACE ${QN_LIBZIP} ${QN_ZLIB} bcrypt advapi32)
