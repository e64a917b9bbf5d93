// The one place that includes the Windows and GDI+ headers.
//
// Everything in ui/ and app/ includes this header instead of <windows.h>, so the
// include order and the macros that change what those headers declare are fixed
// in one spot: NOMINMAX keeps std::min/std::max usable, and <windows.h> must come
// before <gdiplus.h>. The GDI+ flat API lives in Gdiplus::DllExports in the mingw
// headers; the engine uses that API (not the C++ wrapper classes), so its names
// are pulled into the global namespace here.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

// The order matters: gdiplus.h needs what windows.h and objidl.h declare.
// clang-format off
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

// <windows.h> turns these into empty macros, which breaks ordinary identifiers.
#undef near
#undef far

using namespace Gdiplus::DllExports;
using Gdiplus::ARGB;
using Gdiplus::GpBitmap;
using Gdiplus::GpBrush;
using Gdiplus::GpFont;
using Gdiplus::GpFontFamily;
using Gdiplus::GpGraphics;
using Gdiplus::GpImage;
using Gdiplus::GpImageAttributes;
using Gdiplus::GpLineGradient;
using Gdiplus::GpPath;
using Gdiplus::GpPathGradient;
using Gdiplus::GpPen;
using Gdiplus::GpRegion;
using Gdiplus::GpSolidFill;
using Gdiplus::GpStatus;
using Gdiplus::GpStringFormat;
using Gdiplus::GpTexture;
using Gdiplus::PointF;
using Gdiplus::REAL;
using Gdiplus::RectF;
