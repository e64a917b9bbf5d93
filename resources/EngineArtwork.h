// The product's artwork handed to the engine at start-up: every program on the
// engine passes engineArtwork() to ex::engineStartup().
#pragma once

#include "resources/Artwork.h"
#include "ui/core/Engine.h"

namespace quillnest::resources {

inline ex::EngineArtwork engineArtwork() {
    return {
        .captionSprite = captionButtonSprite(),
        .pushButtonSkin = pushButtonSkin(),
        .checkBoxSprite = checkBoxSprite(),
        .messageBoxIcons = messageBoxIcons(),
        .messageBoxBackground = messageBoxBackground(),
        .checkMark = checkMark(),
    };
}

}  // namespace quillnest::resources
