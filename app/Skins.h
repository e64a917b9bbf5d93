// The wizard's two skin images, each decoded once per process, on first use,
// and shared by the windows and page switches that show it (the wizard, the
// agreement viewer). Decoding a skin and deriving its colour is most of what a
// page switch costs, so no switch pays it again.
#pragma once

#include "ui/window/WindowHost.h"

namespace quillnest {

// Pages 1 and 3.
const ex::DecodedSkin& skinA();
// Pages 2 and 4, and the agreement viewer.
const ex::DecodedSkin& skinB();

}  // namespace quillnest
