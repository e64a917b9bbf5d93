#include "resources/Artwork.h"

#include "resources/Embed.h"

// The pictures are in units of their own (Artwork*.cpp): a program links the
// data of the units whose accessors it calls, and only those.
QN_GENERATED(agreement, "agreement.gbk")

namespace quillnest::resources {

std::string_view agreementText() {
    // The stored file already ends with its NUL; the view stops before it.
    const Bytes stored = between(qn_res_agreement_begin, qn_res_agreement_end);
    const auto* text = reinterpret_cast<const char*>(stored.data());
    return {text, stored.empty() ? 0 : stored.size() - 1};
}

}  // namespace quillnest::resources
