#include "resources/Artwork.h"

#include "resources/Embed.h"

QN_SCALED_IMAGE(messageBoxIcons, "message-box-icons", ".png")
QN_SCALED_IMAGE(messageBoxBackground, "message-box-background", ".png")
QN_SCALED_IMAGE(pushButtonSkin, "push-button", ".png")
QN_SCALED_IMAGE(checkMark, "check-mark", ".png")
QN_SCALED_IMAGE(captionSprite, "caption-buttons", ".ihdr")
QN_SCALED_IMAGE(checkBoxSprite, "check-box", ".ihdr")

namespace quillnest::resources {

QN_IMAGES_ACCESSOR(messageBoxIcons, messageBoxIcons)
QN_IMAGES_ACCESSOR(messageBoxBackground, messageBoxBackground)
QN_IMAGES_ACCESSOR(pushButtonSkin, pushButtonSkin)
QN_IMAGES_ACCESSOR(checkMark, checkMark)
QN_IMAGES_ACCESSOR(captionButtonSprite, captionSprite)
QN_IMAGES_ACCESSOR(checkBoxSprite, checkBoxSprite)

}  // namespace quillnest::resources
