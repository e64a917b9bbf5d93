// The names of what an installation writes are product data shared with the
// uninstaller and live in resources/InstalledItems.h; this include keeps code
// written against the old place building. New code includes the new place.
#pragma once

#include "resources/InstalledItems.h"
