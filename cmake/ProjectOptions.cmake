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
