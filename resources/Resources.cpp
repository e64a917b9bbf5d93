#include "resources/Resources.h"

// Each resource is a pair of labels around an .incbin in .rdata. The labels are
// given assembler names explicitly so that the same spelling works on i686 (where
// C symbols get a leading underscore) and on x86_64. The build passes the two
// folders the files come from and makes this object depend on every file.
#define QN_STR2(x) #x
#define QN_STR(x) QN_STR2(x)
#define QN_EMBED(name, path)                              \
    __asm__(".section .rdata,\"dr\"\n"                    \
            ".balign 16\n"                                \
            "qn_res_" #name "_begin:\n"                   \
            ".incbin \"" path "\"\n"                      \
            "qn_res_" #name "_end:\n"                     \
            ".byte 0\n"                                   \
            ".text\n");                                   \
    extern "C" const std::uint8_t qn_res_##name##_begin[] \
        __asm__("qn_res_" #name "_begin");                \
    extern "C" const std::uint8_t qn_res_##name##_end[] __asm__("qn_res_" #name "_end");

#define QN_IMAGE(name, file) QN_EMBED(name, QN_STR(QN_RESOURCE_SOURCE_DIR) "/images/" file)
#define QN_GENERATED(name, file) QN_EMBED(name, QN_STR(QN_RESOURCE_BINARY_DIR) "/" file)

QN_GENERATED(payload, "payload.zip")
QN_GENERATED(agreement, "agreement.gbk")
QN_IMAGE(skinA, "skin-a.png")
QN_IMAGE(skinB, "skin-b.png")
QN_IMAGE(logo, "logo.png")
QN_IMAGE(folderIcon, "folder-icon.png")
QN_IMAGE(completionIcon, "completion-icon.png")
QN_IMAGE(messageBoxIcons, "message-box-icons.png")
QN_IMAGE(messageBoxBackground, "message-box-background.png")
QN_IMAGE(pushButtonSkin, "push-button.png")
QN_IMAGE(checkMark, "check-mark.png")
QN_IMAGE(captionSprite, "caption-buttons.ihdr")
QN_IMAGE(checkBoxSprite, "check-box.ihdr")

namespace quillnest::resources {
namespace {

Bytes between(const std::uint8_t* begin, const std::uint8_t* end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

#define QN_ACCESSOR(function, name) \
    Bytes function() { return between(qn_res_##name##_begin, qn_res_##name##_end); }

QN_ACCESSOR(payloadArchive, payload)
QN_ACCESSOR(skinImageA, skinA)
QN_ACCESSOR(skinImageB, skinB)
QN_ACCESSOR(logo, logo)
QN_ACCESSOR(folderIcon, folderIcon)
QN_ACCESSOR(completionIcon, completionIcon)
QN_ACCESSOR(messageBoxIcons, messageBoxIcons)
QN_ACCESSOR(messageBoxBackground, messageBoxBackground)
QN_ACCESSOR(pushButtonSkin, pushButtonSkin)
QN_ACCESSOR(checkMark, checkMark)
QN_ACCESSOR(captionButtonSprite, captionSprite)
QN_ACCESSOR(checkBoxSprite, checkBoxSprite)

std::string_view agreementText() {
    // The stored file already ends with its NUL; the view stops before it.
    const Bytes stored = between(qn_res_agreement_begin, qn_res_agreement_end);
    const auto* text = reinterpret_cast<const char*>(stored.data());
    return {text, stored.empty() ? 0 : stored.size() - 1};
}

}  // namespace quillnest::resources
