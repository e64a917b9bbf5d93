# Settings every target of our own shares. Source files are UTF-8; narrow
# literals are compiled to GBK, the ANSI code page of the target systems, so
# that "墨舟" reaches the A functions and MultiByteToWideChar(CP_ACP) intact.
add_library(qn_options INTERFACE)
target_compile_features(qn_options INTERFACE cxx_std_20)
target_include_directories(qn_options INTERFACE ${PROJECT_SOURCE_DIR} ${QN_GENERATED_DIR})
target_compile_definitions(qn_options INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
target_compile_options(qn_options INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:-finput-charset=UTF-8 -fexec-charset=GBK -Wall -Wextra -Werror
    # Designated initializers leave the rest of an options struct at its defaults on purpose.
    -Wno-missing-field-initializers>)
# No DLL beyond the system's: libgcc, libstdc++ and winpthread are linked in.
target_link_options(qn_options INTERFACE -static -static-libgcc -static-libstdc++)
# Every function in a section of its own, so that the linker drops what
# nothing reaches (libstdc++ is built the same way). Not -fdata-sections: with
# it mingw's GCC puts zero-initialised variables in .data$ sections, so the
# installer's global element objects would be stored as zeros in the file.
target_compile_options(qn_options INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-ffunction-sections>)
target_link_options(qn_options INTERFACE -Wl,--gc-sections)
# The 32-bit build is the shipped program: optimised for size. The float code
# computes the same pixels at any level (SSE arithmetic, no contraction under
# -std=c++20); the 64-bit build, which the tests and benchmarks run, keeps the
# build type's level.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(qn_options INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-Os>)
endif()

# The engine and the programs on it catch no exception: anything the standard
# library throws ends the program either way, so their code is compiled
# without exception tables (app/main.cpp also keeps the library's throwing
# helpers out of the installer). The 32-bit build drops its unwind tables
# too; x64 keeps them, since Windows walks x64 frames by them for every
# structured exception, not only for C++ ones. The test programs keep their
# exceptions: GoogleTest is built with them.
function(qn_without_exceptions target)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-fno-asynchronous-unwind-tables>)
    endif()
endfunction()

# zlib and libzip, both built from Debian's sources by scripts/build-deps.sh
# into QN_DEPS_PREFIX (not the toolchain's own zlib): the release records
# their versions. QN_ZLIB names the zlib target, headers included, for the
# programs that call zlib themselves.
find_library(QN_ZLIB_LIBRARY NAMES libz.a PATHS ${QN_DEPS_PREFIX}/lib NO_DEFAULT_PATH)
find_library(QN_LIBZIP NAMES libzip.a zip PATHS ${QN_DEPS_PREFIX}/lib NO_DEFAULT_PATH)
find_path(QN_LIBZIP_INCLUDE zip.h PATHS ${QN_DEPS_PREFIX}/include NO_DEFAULT_PATH)
find_path(QN_ZLIB_INCLUDE zlib.h PATHS ${QN_DEPS_PREFIX}/include NO_DEFAULT_PATH)
if(NOT QN_ZLIB_LIBRARY OR NOT QN_ZLIB_INCLUDE OR NOT QN_LIBZIP OR NOT QN_LIBZIP_INCLUDE)
    message(FATAL_ERROR "zlib or libzip for this target not found under '${QN_DEPS_PREFIX}'; run scripts/build-deps.sh")
endif()
add_library(qn_zlib INTERFACE)
target_include_directories(qn_zlib SYSTEM INTERFACE ${QN_ZLIB_INCLUDE})
target_link_libraries(qn_zlib INTERFACE ${QN_ZLIB_LIBRARY})
set(QN_ZLIB qn_zlib)
add_library(qn_libzip INTERFACE)
target_include_directories(qn_libzip SYSTEM INTERFACE ${QN_LIBZIP_INCLUDE})
target_compile_definitions(qn_libzip INTERFACE ZIP_STATIC)
target_link_libraries(qn_libzip INTERFACE ${QN_LIBZIP} qn_zlib bcrypt advapi32)

# The release date, in seconds since 1970 (UTC): every time the build writes
# into what it ships is this one (the signing time of both signatures, the
# programs' PE time stamps, the payload's entry times), so that the same
# sources, certificate and date give the same bytes. It is SOURCE_DATE_EPOCH
# when that is set, else the date of the last commit, read again at every
# configure (scripts/build.sh configures before each build).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(QN_RELEASE_DATE "$ENV{SOURCE_DATE_EPOCH}")
    set(origin "SOURCE_DATE_EPOCH")
else()
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE QN_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    set(origin "the last commit")
endif()
# 1980 is as early as a ZIP entry's time goes.
if(NOT QN_RELEASE_DATE MATCHES "^[0-9]+$" OR QN_RELEASE_DATE LESS 315532800)
    message(FATAL_ERROR "no release date from ${origin} ('${QN_RELEASE_DATE}'): "
        "set SOURCE_DATE_EPOCH to the release's time in seconds since 1970, from 1980 on")
endif()
