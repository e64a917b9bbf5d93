#include "resources/Artwork.h"

#include "resources/Embed.h"

QN_GENERATED(agreement, "agreement.gbk")
QN_IMAGE(skinA, "skin-a.png")
QN_IMAGE(skinB, "skin-b.png")
QN_IMAGE(logo, "logo.png")
QN_IMAGE(folderIcon, "folder-icon.png")
QN_IMAGE(completionIcon, "completion-icon.png")

namespace quillnest::resources {

QN_ACCESSOR(skinImageA, skinA)
QN_ACCESSOR(skinImageB, skinB)
QN_ACCESSOR(logo, logo)
QN_ACCESSOR(folderIcon, folderIcon)
QN_ACCESSOR(completionIcon, completionIcon)

std::string_view agreementText() {
    // The stored file already ends with its NUL; the view stops before it.
    const Bytes stored = between(qn_res_agreement_begin, qn_res_agreement_end);
    const auto* text = reinterpret_cast<const char*>(stored.data());
    return {text, stored.empty() ? 0 : stored.size() - 1};
}

}  // namespace quillnest::resources
