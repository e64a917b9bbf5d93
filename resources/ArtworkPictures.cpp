#include "resources/Artwork.h"

#include "resources/Embed.h"

// The logo and the installer's icons.
QN_SCALED_IMAGE(logo, "logo", ".png")
QN_SCALED_IMAGE(folderIcon, "folder-icon", ".png")
QN_SCALED_IMAGE(completionIcon, "completion-icon", ".png")

namespace quillnest::resources {

QN_IMAGES_ACCESSOR(logo, logo)
QN_IMAGES_ACCESSOR(folderIcon, folderIcon)
QN_IMAGES_ACCESSOR(completionIcon, completionIcon)

}  // namespace quillnest::resources
