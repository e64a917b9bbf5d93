#include "ui/core/Contrast.h"

#include "ui/core/Color.h"

#include <array>
#include <cstddef>

namespace ex {
namespace {

constexpr std::array<int, 8> kSystemColourIndex{
    COLOR_WINDOW,        COLOR_WINDOWTEXT, COLOR_GRAYTEXT, COLOR_HIGHLIGHT,
    COLOR_HIGHLIGHTTEXT, COLOR_HOTLIGHT,   COLOR_BTNFACE,  COLOR_BTNTEXT,
};

// What the engine last read of the system's setting; read at first use.
struct ContrastState {
    bool read = false;
    bool on = false;
    std::array<ARGB, kSystemColourIndex.size()> colours{};
    int generation = 0;
};

ContrastState& state() {
    static ContrastState contrast;
    return contrast;
}

ContrastState readNow() {
    ContrastState now;
    now.read = true;
    HIGHCONTRASTW setting{};
    setting.cbSize = sizeof(setting);
    now.on = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(setting), &setting, 0) &&
             (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
    for (std::size_t i = 0; i < kSystemColourIndex.size(); ++i)
        now.colours[i] = argbColor(GetSysColor(kSystemColourIndex[i]));
    return now;
}

const ContrastState& current() {
    if (!state().read)
        state() = readNow();
    return state();
}

}  // namespace

bool highContrast() {
    return current().on;
}

ARGB systemColour(SystemColour which) {
    return current().colours[static_cast<std::size_t>(which)];
}

void refreshContrast() {
    ContrastState now = readNow();
    ContrastState& kept = state();
    now.generation = kept.generation;
    if (kept.read && (now.on != kept.on || now.colours != kept.colours))
        ++now.generation;
    kept = now;
}

int contrastGeneration() {
    return current().generation;
}

}  // namespace ex
