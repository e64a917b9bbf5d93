# Fails when a file of ours includes a header it must not see:
#   cmake -DQN_SOURCE_DIR=<the project's root> -P CheckLayers.cmake
#
# What may include what, folder by folder (a file may always include headers
# of its own folder and of the system):
#
#   base/        nothing of ours
#   ui/core/     base/
#   ui/window/   base/, ui/core/
#   ui/text/     base/, ui/core/, ui/window/
#   common/      base/, resources/
#   resources/   base/, ui/core/ (the artwork the engine is handed)
#   app/         base/, common/, resources/, ui/
#   uninst/      base/, common/, resources/, ui/
#
# No file includes by a path that climbs out of a folder (".."), and nothing
# of the above includes the tests, the benchmarks or the demo.
cmake_minimum_required(VERSION 3.25)
if(NOT QN_SOURCE_DIR)
    message(FATAL_ERROR "CheckLayers.cmake: QN_SOURCE_DIR not given")
endif()

# The folders whose headers the rule knows, and what each may include.
set(ours base ui/core ui/window ui/text common resources app uninst tests bench demo)
set(allowed_base "")
set(allowed_ui/core base)
set(allowed_ui/window base ui/core)
set(allowed_ui/text base ui/core ui/window)
set(allowed_common base resources)
set(allowed_resources base ui/core)
set(allowed_app base common resources ui/core ui/window ui/text)
set(allowed_uninst base common resources ui/core ui/window ui/text)

# The folder of ours a header belongs to ("ui/core/Element.h" -> ui/core), or
# empty for a system header.
function(qn_header_folder header out)
    set(folder "")
    if(header MATCHES "^ui/([^/]+)/")
        set(folder "ui/${CMAKE_MATCH_1}")
    elseif(header MATCHES "^([^/]+)/")
        if(CMAKE_MATCH_1 IN_LIST ours)
            set(folder "${CMAKE_MATCH_1}")
        endif()
    endif()
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(layer base ui/core ui/window ui/text common resources app uninst)
    file(GLOB files ${QN_SOURCE_DIR}/${layer}/*.h ${QN_SOURCE_DIR}/${layer}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
            set(wrong FALSE)
            if(header MATCHES "(^|/)\\.\\.(/|$)")
                set(wrong TRUE)
            else()
                qn_header_folder("${header}" folder)
                if(folder AND NOT folder STREQUAL layer AND NOT folder IN_LIST allowed_${layer})
                    set(wrong TRUE)
                endif()
            endif()
            if(wrong)
                file(RELATIVE_PATH name ${QN_SOURCE_DIR} ${file})
                string(APPEND faults "\n  ${name}: ${header}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "The code's layers depend one way (base <- ui/core <- ui/window <- ui/text; "
        "base <- common; both under the programs); these includes break that:${faults}")
endif()
