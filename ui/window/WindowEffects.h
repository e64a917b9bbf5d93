// The frames of a window's opening effect (showWindowAnimated) and of its close
// effect (played on WM_CLOSE). Each frame is composed from the window's picture
// (`source`, premultiplied BGRA of the window's size) into a target surface of
// the same size that is then presented with UpdateLayeredWindow. Frames are
// numbered from 1; window coordinates throughout.
#pragma once

#include "ui/core/Gdiplus.h"

namespace ex {

inline constexpr int kOpeningFrames = 10;

// Opening effects: 1 fade in, 2 and 6 wipe from the bottom, 3 from the left,
// 4 from the right, 5 from the top, 7 grow from the centre. The target is
// cleared to transparent first; the last frame is the whole picture.
void drawOpeningFrame(HDC target, HDC source, SIZE size, int effect, int frame);

// Close kinds: 1 fade out (15 frames), 2 zoom out (20), 3 and 4 slide out
// sideways, 5 and 6 up and down, 7 shrink towards the centre (15 each).
int closingFrameCount(int kind);
int closingFrameWaitMs(int kind, int frame);
// Clears the target to transparent and draws frame `frame` of kind `kind`.
void drawClosingFrame(HDC target, HDC source, SIZE size, int kind, int frame);

}  // namespace ex
