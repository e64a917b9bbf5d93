// Painting: how a control redraws its own surface (beginDraw/endDraw), how a
// window area is composed from the background and the element surfaces into
// the host's back buffer, how it reaches the screen, and the animated
// transitions between an element's old and new picture.
//
// Coordinate spaces: PaintContext::area is in surface coordinates (0, 0 = the
// element's top-left corner); every other rectangle here is in window-client
// layout coordinates (96 dpi), except where a comment says screen pixels. An
// element's surface and its window's buffers are in screen pixels: the
// surface's graphics maps layout units onto them, and composition places each
// surface on whole pixels of the back buffer (ui/core/DisplayScale.h).
#pragma once

#include "ui/core/Element.h"
#include "ui/core/Image.h"

namespace ex {

// What a redraw does with the element's surface: clears the area first and
// shows the result, or draws on top of what is there and shows nothing (a
// class adding to what its base class drew).
enum class Commit { kDrawOver, kClearAndShow };

// Whether a composed area also goes to the screen or stays in the back buffer.
enum class Presentation { kBufferOnly, kPresent };

// Where drawImageCentered puts an image of its natural size: centred on the
// rectangle (position rounded) or at its top-left corner (truncated).
enum class ImageAnchor { kCentre, kTopLeft };

struct PaintContext {
    HWND window = nullptr;
    GpGraphics* graphics = nullptr;  // the element's surfaceGraphics: draw here
    ElementRect area;                // surface coordinates
    Commit commit = Commit::kDrawOver;
    // The element between a successful beginDraw and its endDraw.
    ElementHandle drawing = nullptr;
    struct HostValues {
        Ex_HostRecord* host = nullptr;
        HDC windowDC = nullptr;
        HDC memDC = nullptr;
        GpGraphics* graphics = nullptr;
        GpBitmap* surface = nullptr;
    } hostValues;
};

// What a class that paints its own transition frames (event 0x2808, p2 points
// to one) gets to work with.
struct TransitionFrameInfo {
    HDC backBufferDC;
    GpGraphics* backBufferGraphics;
    HDC scratchDC;
    GpGraphics* scratchGraphics;
    GpBitmap* surface;             // the new picture
    GpBitmap* transitionSnapshot;  // the old picture
    ElementRect rect;              // where the surface goes, in the back buffer's pixels
    float clipX;
    float clipY;
};

// 1 when the context is ready; 0 when the element has no window or no host.
int beginDraw(ElementHandle element, PaintContext& context, std::optional<ElementRect> area, Commit commit);
void endDraw(ElementHandle element, PaintContext& context);

void composeArea(HWND window,
                 const ElementRect& area,
                 Ex_HostRecord& host,
                 GpGraphics* graphics,
                 Presentation presentation);
void drawList(Ex_HostRecord& host, ElementHandle first, const ElementRect& area, GpGraphics* graphics);
// Shows `area` of the back buffer. A layered window is given the whole buffer
// with `area` as the rectangle that changed (an empty area: all of it).
// A hidden layered window is not given the buffer: nobody would see it, and
// each present costs Wine milliseconds (a page built before the window shows
// would pay for every control). It is given the whole buffer once, by
// `presentDeferred`, as it is shown.
void present(HWND window, Ex_HostRecord& host, const ElementRect& area);
// Gives the window the whole buffer if a present was skipped while it was
// hidden; for the host to call as its window is about to show.
void presentDeferred(HWND window, Ex_HostRecord& host);
// The window pixels `area` touches (edges rounded outwards), within `size`.
RECT changedPixels(const ElementRect& area, SIZE size);

// Opacities below 255 go through a colour matrix; 255 draws plainly.
void drawImageAlpha(GpGraphics* graphics, GpImage* image, const ElementRect& rect, int alpha);
// At the image's natural size, placed on `rect` by `anchor`.
void drawImageCentered(GpGraphics* graphics, GpImage* image, const ElementRect& rect, ImageAnchor anchor);
// The same for a version of a picture: at the size of its 96-dpi image.
void drawImageCentered(GpGraphics* graphics, const ScaledBitmap& image, const ElementRect& rect, ImageAnchor anchor);

// The process-wide scratch surface that transitions compose through and
// opening effects draw their frames in, grown to cover the window of each
// as it starts.
DibSurface& scratchSurface();
void growScratchSurface(int width, int height);

// Whether the element is between the start and the last frame of a
// transition, i.e. holds an old picture to move away from.
bool transitionRunning(const Ex_Element& element);

}  // namespace ex
