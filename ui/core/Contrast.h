// High contrast: while the system's high-contrast setting is on
// (SPI_GETHIGHCONTRAST), the engine draws texts, frames, focus cues, buttons,
// menus and the progress bar in the system's colours over a plain background
// of the window colour, and leaves out the skin's images and translucent
// fills; at normal contrast nothing it draws changes.
//
// The setting and the colours are read once, and again whenever a window
// hears that the settings or the system colours changed (WM_SETTINGCHANGE,
// WM_SYSCOLORCHANGE: refreshContrast); every paint asks for the colour to draw
// with at that moment.
#pragma once

#include "ui/core/Gdiplus.h"

namespace ex {

// The system colours high contrast draws with, by what they colour.
enum class SystemColour {
    kWindow,         // backgrounds
    kWindowText,     // texts, frames, focus cues
    kGrayText,       // what cannot be used now
    kHighlight,      // the progress bar's fill, a highlighted menu entry, selected text
    kHighlightText,  // text over the highlight
    kHotLight,       // links
    kButtonFace,     // buttons
    kButtonText,     // their captions and frames
};

// Whether high contrast is on, as last read.
bool highContrast();

// A system colour as opaque GDI+ ARGB (its Windows RGB from GetSysColor, as
// last read).
ARGB systemColour(SystemColour which);

// What to draw with: `normal` at normal contrast, the system colour `role`
// in high contrast.
inline ARGB contrastColour(ARGB normal, SystemColour role) {
    return highContrast() ? systemColour(role) : normal;
}

// Reads the setting and the colours again.
void refreshContrast();

// A number that changes with every change refreshContrast found, so that a
// window can tell whether what it drew was drawn with the setting now in force.
int contrastGeneration();

}  // namespace ex
