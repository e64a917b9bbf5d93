#include "resources/Artwork.h"

#include "resources/Embed.h"

// Skin A, in a unit of its own: the uninstaller and the demo never show it.
QN_SCALED_IMAGE(skinA, "skin-a", ".png")

namespace quillnest::resources {

QN_IMAGES_ACCESSOR(skinImageA, skinA)

}  // namespace quillnest::resources
