# Delay-loaded system DLLs. A DLL a program imports statically is loaded
# before any of its code runs, and unless it is one of the system's known DLLs
# Windows looks for it in the program's own folder first: a "dwmapi.dll"
# beside setup.exe in Downloads would run with the installer's rights. The
# DLLs below are therefore imported through delay-load import libraries made
# here from the toolchain's own import libraries: each is loaded at its first
# call, by its full path in the system folder (the resolver's notification
# hook in ui/core/DelayImports.cpp), never by its bare name, so that neither
# the search order nor a system without SetDefaultDllDirectories (Windows 7
# without KB2533623) can bring in a DLL from beside the program; the engine
# binds GDI+ and dwmapi as it starts, the common controls with the first
# tooltip (ui/core/DelayImports.h).
# comctl32 is among them although the manifest's side-by-side dependency
# already takes version 6 from the system's store: nothing is left to the
# search order. mingw-w64's runtime supplies the loader (__delayLoadHelper2).
#
# qn_delay_import(NAME) -> the imported library qn_delay_NAME, to be linked
# in place of NAME.
function(qn_delay_import name)
    set(target qn_delay_${name})
    if(TARGET ${target})
        return()
    endif()
    set(folder ${CMAKE_BINARY_DIR}/delay-imports)
    set(archive ${folder}/lib${name}_delay.a)
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=lib${name}.a
        OUTPUT_VARIABLE implib OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS "${implib}" OR NOT CMAKE_DLLTOOL OR NOT CMAKE_NM)
        message(FATAL_ERROR "no import library, dlltool or nm for delay-loading ${name}")
    endif()
    # The functions the import library names, each with a call stub ("T"):
    # "F" on x86_64, "_F@N" on i686, where the .def keeps "F@N" and dlltool
    # imports the undecorated name (--kill-at). Interface identifiers a DLL
    # also exports, which mingw's import libraries may list like functions
    # (oleacc's IID_IAccessible), stay out: they are data, defined by libuuid.
    execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${implib}
        OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(prefix "_")
    else()
        set(prefix "")
    endif()
    string(REGEX MATCHALL " T ${prefix}[^\n]+" stubs "${symbols}")
    set(def "LIBRARY ${name}.dll\nEXPORTS\n")
    foreach(stub ${stubs})
        string(REGEX REPLACE "^ T ${prefix}" "" function "${stub}")
        if(symbols MATCHES " I __imp_${prefix}${function}\n" AND NOT function MATCHES "^(IID|CLSID|LIBID)_")
            string(APPEND def "${function}\n")
        endif()
    endforeach()
    file(WRITE ${folder}/${name}.def "${def}")
    # Run in the folder with a bare file name: dlltool names the library's
    # import descriptor after it (__DELAY_IMPORT_DESCRIPTOR_lib<name>_delay_a),
    # which ui/core/DelayImports.cpp binds by that name.
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${name}.def --dllname ${name}.dll
        --output-delaylib lib${name}_delay.a --kill-at
        WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
    # Constants the import library defines besides its imports (GDI+'s
    # GUIDs such as FrameDimensionTime) go into the delay library as they are.
    execute_process(COMMAND ${CMAKE_NM} -A -g --defined-only ${implib}
        OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL ":[^:\n]+:[0-9a-f]+ [BDR] " constants "${listing}")
    set(members "")
    foreach(constant ${constants})
        string(REGEX REPLACE "^:([^:]+):.*" "\\1" member "${constant}")
        list(APPEND members ${member})
    endforeach()
    list(REMOVE_DUPLICATES members)
    foreach(member ${members})
        execute_process(COMMAND ${CMAKE_AR} x ${implib} ${member} WORKING_DIRECTORY ${folder}
            COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND ${CMAKE_AR} rs ${archive} ${member} WORKING_DIRECTORY ${folder}
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${archive})
endfunction()
