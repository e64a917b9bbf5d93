#include "resources/Artwork.h"

#include "resources/Embed.h"

QN_IMAGE(messageBoxIcons, "message-box-icons.png")
QN_IMAGE(messageBoxBackground, "message-box-background.png")
QN_IMAGE(pushButtonSkin, "push-button.png")
QN_IMAGE(checkMark, "check-mark.png")
QN_IMAGE(captionSprite, "caption-buttons.ihdr")
QN_IMAGE(checkBoxSprite, "check-box.ihdr")

namespace quillnest::resources {

QN_ACCESSOR(messageBoxIcons, messageBoxIcons)
QN_ACCESSOR(messageBoxBackground, messageBoxBackground)
QN_ACCESSOR(pushButtonSkin, pushButtonSkin)
QN_ACCESSOR(checkMark, checkMark)
QN_ACCESSOR(captionButtonSprite, captionSprite)
QN_ACCESSOR(checkBoxSprite, checkBoxSprite)

}  // namespace quillnest::resources
