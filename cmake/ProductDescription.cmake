# The product as the build, the scripts and the tests see it, described once
# from the two places it is set: the name and the version (CMakeLists.txt) and
# what an installation leaves on a machine (resources/InstalledItems.h, the
# header both programs compile).
#
# For CMake: QN_DISPLAY_VERSION ("v" and the version, as the Uninstall key
# shows it), QN_MAIN_TITLE (the wizard's window title) and QN_ITEM_<constant>
# for every text constant of InstalledItems.h, its C escapes undone. The first
# two also reach the code through generated/resources/ProductInfo.h.
#
# For shell scripts: generated/product.sh in the build tree, to be sourced,
# sets the same variables plus QN_PRODUCT_NAME and QN_VERSION.
set(QN_DISPLAY_VERSION "v${PROJECT_VERSION}")
set(QN_MAIN_TITLE "${QN_PRODUCT_NAME} ${QN_DISPLAY_VERSION}")

set(qn_items_header ${PROJECT_SOURCE_DIR}/resources/InstalledItems.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qn_items_header})
# One constant a line: inline constexpr char kName[] = "text";
set(qn_item_line "^inline constexpr char (k[A-Za-z0-9]+)\\[\\] = \"(.*)\";")
file(STRINGS ${qn_items_header} qn_item_lines REGEX "${qn_item_line}" ENCODING UTF-8)
set(QN_ITEM_NAMES kProductName kProductVersion)
set(QN_ITEM_kProductName "${QN_PRODUCT_NAME}")
set(QN_ITEM_kProductVersion "${QN_DISPLAY_VERSION}")
foreach(line IN LISTS qn_item_lines)
    string(REGEX MATCH "${qn_item_line}" match "${line}")
    set(name ${CMAKE_MATCH_1})
    set(value "${CMAKE_MATCH_2}")
    # The texts use one C escape, "\\"; any other would need undoing here.
    string(REPLACE "\\\\" "" rest "${value}")
    if(rest MATCHES "[\\\"]")
        message(FATAL_ERROR "${name} in resources/InstalledItems.h: an escape other than \\\\ in \"${value}\"")
    endif()
    string(REPLACE "\\\\" "\\" value "${value}")
    list(APPEND QN_ITEM_NAMES ${name})
    set(QN_ITEM_${name} "${value}")
endforeach()
foreach(name kPublisherName kProductSiteUrl kUninstallKey kRunKey kStartMenuGroup)
    if(NOT DEFINED QN_ITEM_${name})
        message(FATAL_ERROR "${name} not found in resources/InstalledItems.h")
    endif()
endforeach()

# Single quotes keep every character but the quote itself, which closes,
# escapes and reopens them.
function(qn_shell_assignment out name value)
    string(REPLACE "'" "'\\''" quoted "${value}")
    set(${out} "${${out}}${name}='${quoted}'\n" PARENT_SCOPE)
endfunction()
set(qn_product_sh "# Written by the build from CMakeLists.txt and resources/InstalledItems.h\n")
string(APPEND qn_product_sh "# (cmake/ProductDescription.cmake); source it, do not edit it.\n")
qn_shell_assignment(qn_product_sh QN_PRODUCT_NAME "${QN_PRODUCT_NAME}")
qn_shell_assignment(qn_product_sh QN_VERSION "${PROJECT_VERSION}")
qn_shell_assignment(qn_product_sh QN_DISPLAY_VERSION "${QN_DISPLAY_VERSION}")
qn_shell_assignment(qn_product_sh QN_MAIN_TITLE "${QN_MAIN_TITLE}")
foreach(name IN LISTS QN_ITEM_NAMES)
    qn_shell_assignment(qn_product_sh QN_ITEM_${name} "${QN_ITEM_${name}}")
endforeach()
# Copied only when it changed, so that nothing that depends on it runs again.
file(WRITE ${PROJECT_BINARY_DIR}/CMakeFiles/product.sh "${qn_product_sh}")
configure_file(${PROJECT_BINARY_DIR}/CMakeFiles/product.sh ${QN_GENERATED_DIR}/product.sh COPYONLY)
