// The one place that includes <windows.h>.
//
// Everything includes this header instead of <windows.h>, so the include
// order and the macros that change what the Windows headers declare are fixed
// in one spot: NOMINMAX keeps std::min/std::max usable, WIN32_LEAN_AND_MEAN
// leaves out what nothing here uses, and the empty macros `near` and `far`
// are undone so that they cannot break ordinary identifiers. The engine adds
// GDI+ on top (ui/core/Gdiplus.h).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

#undef near
#undef far
