#include "app/Skins.h"

#include "resources/Artwork.h"

namespace quillnest {

// Held until the process ends, which only ever happens with GDI+ still up.
const ex::DecodedSkin& skinA() {
    static const ex::DecodedSkin skin = ex::decodeSkin(resources::skinImageA());
    return skin;
}

const ex::DecodedSkin& skinB() {
    static const ex::DecodedSkin skin = ex::decodeSkin(resources::skinImageB());
    return skin;
}

}  // namespace quillnest
