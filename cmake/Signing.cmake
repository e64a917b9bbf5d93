# Authenticode signatures on the programs we ship, made by scripts/sign.sh
# with Debian's osslsigncode right after each is linked: uninst.exe before the
# payload archive packs it, then the installer, whose signature covers the
# payload in its image. The description and URL are the publisher's name and
# the product's site, as the product's description has them
# (cmake/ProductDescription.cmake).
find_program(QN_OSSLSIGNCODE osslsigncode REQUIRED)
find_program(QN_OPENSSL openssl REQUIRED)

set(QN_SIGN_DESCRIPTION "${QN_ITEM_kPublisherName}")
set(QN_SIGN_URL "${QN_ITEM_kProductSiteUrl}")

# trust.pem (what the signatures verify against) is left here; see
# scripts/sign.sh.
set(QN_SIGNING_DIR ${CMAKE_BINARY_DIR}/signing)

# A program we ship: its PE time stamp is the release date (QN_RELEASE_DATE,
# cmake/ProjectOptions.cmake), which the linker takes from SOURCE_DATE_EPOCH,
# and so is its signature's signing time. Both are on the link's command
# lines, so a new date links and signs the program again; so does a change to
# the signing script or the test certificate.
function(qn_sign target)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/sign.sh
        ${PROJECT_SOURCE_DIR}/tests/signing/test-certificate.p12)
    set_property(TARGET ${target} PROPERTY CXX_LINKER_LAUNCHER
        ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QN_RELEASE_DATE})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E env QN_OSSLSIGNCODE=${QN_OSSLSIGNCODE} QN_OPENSSL=${QN_OPENSSL}
            bash ${PROJECT_SOURCE_DIR}/scripts/sign.sh $<TARGET_FILE:${target}> ${QN_SIGNING_DIR}
            ${QN_SIGN_DESCRIPTION} ${QN_SIGN_URL} ${QN_RELEASE_DATE}
        COMMENT "Signing $<TARGET_FILE_NAME:${target}>" VERBATIM)
endfunction()
