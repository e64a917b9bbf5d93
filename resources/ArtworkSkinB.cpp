#include "resources/Artwork.h"

#include "resources/Embed.h"

// Skin B, in a unit of its own: every program on the engine shows it, not all show skin A.
QN_SCALED_IMAGE(skinB, "skin-b", ".png")

namespace quillnest::resources {

QN_IMAGES_ACCESSOR(skinImageB, skinB)

}  // namespace quillnest::resources
