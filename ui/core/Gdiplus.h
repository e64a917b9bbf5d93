// The one place that includes the GDI+ headers, for the code that draws.
//
// <gdiplus.h> needs what <windows.h> (base/Win32.h) and <objidl.h> declare,
// in that order. The GDI+ flat API lives in Gdiplus::DllExports in the mingw
// headers; the engine uses that API (not the C++ wrapper classes), so its names
// are pulled into the global namespace here.
#pragma once

// The order matters: gdiplus.h needs what windows.h and objidl.h declare.
// clang-format off
#include "base/Win32.h"
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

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

namespace ex {

// What a GDI+ getter of one value answers for `object` (GdipGetImageWidth,
// GdipGetFontSize, ...): the value, or zero for no object or a failed call.
template <typename Value, typename Object, typename Getter>
Value gdiplusValue(Getter get, Object* object) {
    Value value{};
    if (object)
        get(object, &value);
    return value;
}

}  // namespace ex
