#include "ui/core/Paint.h"

#include "base/Assert.h"
#include "ui/core/Contrast.h"
#include "ui/core/Dispatch.h"
#include "ui/core/Image.h"
#include "ui/core/MessageRecords.h"
#include "ui/core/SurfaceBlend.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace ex {
namespace {

void CALLBACK transitionTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time) {
    // The id names an element of this window only while that element lives;
    // a stale timer stops here instead of reaching into a destroyed element.
    auto element = reinterpret_cast<ElementHandle>(timerId - 1);
    if (!isLiveElement(window, element)) {
        KillTimer(window, timerId);
        return;
    }
    element->transitionTick(window, message, timerId, time);
}

bool overlaps(const ElementRect& a, const ElementRect& b) {
    constexpr double kEpsilon = 1e-7;
    const double width = std::min<double>(a.x + a.width, b.x + b.width) - std::max<double>(a.x, b.x);
    const double height = std::min<double>(a.y + a.height, b.y + b.height) - std::max<double>(a.y, b.y);
    return width > kEpsilon && height > kEpsilon;
}

ElementRect offset(const ElementRect& r, float dx, float dy) {
    return {r.x + dx, r.y + dy, r.width, r.height};
}

// Where a composition may blend element surfaces itself instead of asking
// GDI+ (see SurfaceBlend.h): the back buffer, when the graphics drawn with
// is the back buffer's own, and the pixels its current clip lets through.
struct DirectTarget {
    const DibSurface* buffer = nullptr;
    std::vector<RECT> clip;
    bool pendingDrawing = false;  // GDI or GDI+ drew since the last direct blend

    DirectTarget(Ex_HostRecord& host, GpGraphics* graphics) {
        if (graphics != host.graphics() || !host.backBuffer.bits())
            return;
        buffer = &host.backBuffer;
        clip = clipRectangles(graphics, {0, 0, buffer->width(), buffer->height()});
        pendingDrawing = true;  // at least the background's BitBlt
    }
    // The same, when what the clip lets through is already known: the parts
    // of `area` that `region` (none: everything) covers.
    DirectTarget(Ex_HostRecord& host, GpGraphics* graphics, const RECT& area, const std::vector<RECT>* region) {
        if (graphics != host.graphics() || !host.backBuffer.bits())
            return;
        buffer = &host.backBuffer;
        const RECT bounds{0, 0, buffer->width(), buffer->height()};
        RECT visible{};
        if (!IntersectRect(&visible, &area, &bounds))
            return;
        if (!region) {
            clip.push_back(visible);
        } else {
            for (const RECT& part : *region) {
                RECT r{};
                if (IntersectRect(&r, &part, &visible))
                    clip.push_back(r);
            }
        }
        pendingDrawing = true;
    }
    // The same buffer under the clip `graphics` has now (a parent's children).
    DirectTarget(const DirectTarget& outer, GpGraphics* graphics) : buffer(outer.buffer) {
        if (buffer)
            clip = clipRectangles(graphics, {0, 0, buffer->width(), buffer->height()});
    }

    // Draws the element's surface at 1:1 on whole pixels itself; false when
    // the element needs GDI+ (scaled, off the pixel grid, not opaque as a
    // whole, another pixel format). `r` is where the surface goes, in the
    // buffer's pixels.
    bool draw(const ElementFields& f, const ElementRect& r, GpGraphics* graphics) {
        if (!buffer || f.alpha != 255 || !f.surface)
            return false;
        constexpr float kLimit = 1 << 24;
        if (std::abs(r.x) > kLimit || std::abs(r.y) > kLimit || r.x != std::trunc(r.x) || r.y != std::trunc(r.y))
            return false;
        UINT width = 0;
        UINT height = 0;
        GdipGetImageWidth(f.surface.get(), &width);
        GdipGetImageHeight(f.surface.get(), &height);
        if (static_cast<float>(width) != r.width || static_cast<float>(height) != r.height)
            return false;
        if (pendingDrawing) {
            // What GDI and GDI+ drew must be in the pixels before they are read.
            GdipFlush(graphics, Gdiplus::FlushIntentionSync);
            GdiFlush();
            pendingDrawing = false;
        }
        return blendBitmap(*buffer, f.surface.get(), static_cast<int>(r.x), static_cast<int>(r.y), clip);
    }
};

void drawElements(Ex_HostRecord& host,
                  ElementHandle first,
                  const ElementRect& area,
                  GpGraphics* graphics,
                  DirectTarget& direct);

// A panel's 1 x 1 surface stays transparent unless something paints into
// it. Stretched over the panel it would still cost Wine's GDI+ milliseconds
// (a whole page's area interpolated) on every composition that touches the
// page, for no visible pixel.
bool drawsNothing(const ElementFields& f) {
    if (f.kind != kind::kPanel || !f.surface)
        return false;
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(f.surface.get(), &width);
    GdipGetImageHeight(f.surface.get(), &height);
    ARGB pixel = 0;
    return width == 1 && height == 1 && GdipBitmapGetPixel(f.surface.get(), 0, 0, &pixel) == Gdiplus::Ok &&
           (pixel >> 24) == 0;
}

// `placed` is where the element's surface goes in the back buffer's pixels.
void paintCrossFade(Ex_HostRecord& host,
                    Ex_Element& element,
                    const ElementRect& placed,
                    const RectF& clip,
                    GpGraphics* graphics) {
    const ElementFields& f = element.fields;
    DibSurface& scratch = scratchSurface();
    const int x = static_cast<int>(clip.X);
    const int y = static_cast<int>(clip.Y);
    const int width = static_cast<int>(clip.Width);
    const int height = static_cast<int>(clip.Height);
    // GDI reads the back buffer next: whatever GDI+ queued must be in it.
    GdipFlush(graphics, Gdiplus::FlushIntentionSync);
    BitBlt(scratch.dc(), x, y, width, height, host.memDC(), x, y, SRCCOPY);
    drawImageAlpha(graphics, f.transitionSnapshot.get(), placed, f.alpha);
    drawImageAlpha(scratch.graphics(), f.surface.get(), placed, f.alpha);
    GdipFlush(graphics, Gdiplus::FlushIntentionSync);
    GdipFlush(scratch.graphics(), Gdiplus::FlushIntentionSync);
    // The element's alpha is not range-checked (300 is a valid setting), but
    // the blend takes a byte: clamp rather than wrap around.
    const int step = static_cast<int>(f.alpha * static_cast<double>(f.transitionFrame) / f.transitionFrames);
    const auto constantAlpha = static_cast<BYTE>(std::clamp(step, 0, 255));
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, 0};
    GdiAlphaBlend(host.memDC(), x, y, width, height, scratch.dc(), x, y, width, height, blend);
}

void paintSlide(Ex_Element& element, const ElementRect& r, GpGraphics* graphics) {
    const ElementFields& f = element.fields;
    const int frame = f.transitionFrame;
    const bool vertical = f.transitionKind == transition::kSlideDown || f.transitionKind == transition::kSlideUp;
    const float step = std::trunc((vertical ? r.height : r.width) / f.transitionFrames);
    const float travelled = step * static_cast<float>(frame);
    ElementRect old;
    ElementRect fresh;
    switch (f.transitionKind) {
        case transition::kSlideDown:
            old = offset(r, 0, travelled);
            fresh = offset(old, 0, -r.height);
            break;
        case transition::kSlideUp:
            old = offset(r, 0, -travelled);
            fresh = offset(old, 0, r.height);
            break;
        case transition::kSlideRight:
            old = offset(r, travelled, 0);
            fresh = offset(old, -r.width, 0);
            break;
        default:
            old = offset(r, -travelled, 0);
            fresh = offset(old, r.width, 0);
            break;
    }
    drawImageCentered(graphics, f.transitionSnapshot.get(), old, ImageAnchor::kCentre);
    drawImageCentered(graphics, f.surface.get(), fresh, ImageAnchor::kCentre);
}

void paintDefaultTransition(Ex_HostRecord& host,
                            Ex_Element& element,
                            const ElementRect& placed,
                            const RectF& clip,
                            GpGraphics* graphics) {
    switch (element.fields.transitionKind) {
        case transition::kCrossFade:
            paintCrossFade(host, element, placed, clip, graphics);
            break;
        case transition::kSlideDown:
        case transition::kSlideUp:
        case transition::kSlideRight:
        case transition::kSlideLeft:
            paintSlide(element, placed, graphics);
            break;
        default:
            break;
    }
}

// The pixels of `area` when it lies on whole pixels; nothing otherwise.
std::optional<RECT> wholePixels(const ElementRect& area) {
    constexpr float kLimit = 1 << 24;
    for (const float value : {area.x, area.y, area.width, area.height}) {
        if (std::abs(value) > kLimit || value != std::trunc(value))
            return std::nullopt;
    }
    if (area.width < 0 || area.height < 0)
        return std::nullopt;
    const auto left = static_cast<LONG>(area.x);
    const auto top = static_cast<LONG>(area.y);
    return RECT{left, top, left + static_cast<LONG>(area.width), top + static_cast<LONG>(area.height)};
}

}  // namespace

bool transitionRunning(const Ex_Element& element) {
    const ElementFields& f = element.fields;
    // The last tick resets the frame to 0, which by frame numbers alone looks
    // like a transition about to start; without its snapshot it is over, and
    // the element must be drawn plainly or it would vanish on every later
    // composition.
    return f.transitionPeriod != 0 && f.transitionFrames != 0 && f.transitionFrame != f.transitionFrames &&
           f.transitionSnapshot != nullptr;
}

int beginDraw(ElementHandle element, PaintContext& context, std::optional<ElementRect> area, Commit commit) {
    // One bracket at a time: a context still open belongs to a draw whose
    // endDraw never came.
    QN_ASSERT(context.drawing == nullptr, "beginDraw while an earlier bracket is still open");
    if (!element)
        return 0;
    ElementFields& f = element->fields;
    const ElementRect drawn = area.value_or(ElementRect{0, 0, f.rect.width, f.rect.height});
    context.window = f.window;
    context.graphics = f.surfaceGraphics.get();
    context.area = drawn;
    if (!f.window || !f.host)
        return 0;
    Ex_HostRecord& host = *f.host;
    context.hostValues = {&host, host.windowDC.get(), host.memDC(), host.graphics(), f.surface.get()};
    context.commit = commit;

    if (commit == Commit::kClearAndShow) {
        f.transitionSnapshot.reset();
        if (!host.paintSuspended && f.transitionFrames != 0 && f.transitionPeriod != 0) {
            // Show the end state of whatever was running, then start over from
            // the picture as it is now.
            KillTimer(f.window, transitionTimerId(element));
            f.transitionFrame = f.transitionFrames;
            composeArea(f.window, f.rect, host, host.graphics(), Presentation::kPresent);
            GpBitmap* snapshot = nullptr;
            if (f.surface) {
                const ElementRect pixels = host.scale.area(drawn);
                GdipCloneBitmapArea(pixels.x, pixels.y, pixels.width, pixels.height, PixelFormat32bppARGB,
                                    f.surface.get(), &snapshot);
            }
            f.transitionSnapshot.reset(snapshot);
        }
        if (GpGraphics* graphics = context.graphics) {
            // Most redraws are of the whole element, which needs no clip:
            // Wine's GDI+ clears several times slower under one.
            const bool wholeSurface = drawn.x <= 0 && drawn.y <= 0 && drawn.x + drawn.width >= f.rect.width &&
                                      drawn.y + drawn.height >= f.rect.height;
            if (wholeSurface) {
                if (!clearBitmap(f.surface.get(), graphics))
                    GdipGraphicsClear(graphics, 0);
            } else if (const std::optional<RECT> part = wholePixels(host.scale.area(drawn));
                       !part || !clearBitmap(f.surface.get(), graphics, part)) {
                GdipSetClipRect(graphics, drawn.x, drawn.y, drawn.width, drawn.height, Gdiplus::CombineModeReplace);
                GdipGraphicsClear(graphics, 0);
                GdipResetClip(graphics);
            }
        }
    }
    context.drawing = element;
    element->afterBeginDraw(context);
    return 1;
}

void endDraw(ElementHandle element, PaintContext& context) {
    QN_ASSERT(element && context.drawing == element, "endDraw without the beginDraw of this element");
    context.drawing = nullptr;
    if (!element)
        return;
    element->beforeEndDraw(context);
    ElementFields& f = element->fields;
    if (context.commit == Commit::kDrawOver || f.updatesEnabled == 0 || f.visible == 0 || !f.window)
        return;
    if (context.graphics)
        GdipFlush(context.graphics, Gdiplus::FlushIntentionSync);
    if (f.transitionPeriod != 0 && f.transitionFrames != 0) {
        f.transitionFrame = 0;
        dispatchEvent(element, event::kTransitionStarted, 0, 0);
        SetTimer(f.window, transitionTimerId(element), static_cast<UINT>(f.transitionPeriod), &transitionTimerProc);
    } else {
        // Only what was drawn changed on the screen.
        const ElementRect& drawn = context.area;
        const float left = std::max(drawn.x, 0.0f);
        const float top = std::max(drawn.y, 0.0f);
        const float right = std::min(drawn.x + drawn.width, f.rect.width);
        const float bottom = std::min(drawn.y + drawn.height, f.rect.height);
        const ElementRect shown{f.rect.x + left, f.rect.y + top, std::max(right - left, 0.0f),
                                std::max(bottom - top, 0.0f)};
        sendRectRecord(f.window, msg::kQueueRepaint, repaint::kAppend, shown);
    }
}

void composeArea(HWND window,
                 const ElementRect& area,
                 Ex_HostRecord& host,
                 GpGraphics* graphics,
                 Presentation presentation) {
    if (host.paintSuspended || !graphics)
        return;
    // The buffers are in screen pixels; elements are found by their layout
    // rectangles.
    const ElementRect pixels = host.scale.area(area);
    // An area on whole pixels of a graphics without a clip of its own is
    // clipped to exactly its pixels that the host's region covers, which
    // are known without asking GDI+.
    const std::optional<RECT> knownArea = isUnclipped(graphics) ? wholePixels(pixels) : std::nullopt;
    if (host.clipRegion)
        GdipSetClipRegion(graphics, host.clipRegion.get(), Gdiplus::CombineModeReplace);
    // An area covering the whole buffer clips nothing the buffer's own edges
    // do not; Wine's GDI+ blends several times slower under any clip, and the
    // whole window is what every skin change and resize recomposes.
    const bool wholeBuffer = pixels.x <= 0 && pixels.y <= 0 && pixels.x + pixels.width >= host.backBuffer.width() &&
                             pixels.y + pixels.height >= host.backBuffer.height();
    if (host.clipRegion || !wholeBuffer) {
        GdipSetClipRect(graphics, pixels.x, pixels.y, pixels.width, pixels.height, Gdiplus::CombineModeIntersect);
    }
    BitBlt(host.memDC(), static_cast<int>(pixels.x), static_cast<int>(pixels.y), static_cast<int>(pixels.width),
           static_cast<int>(pixels.height), host.bgDC(), static_cast<int>(pixels.x), static_cast<int>(pixels.y),
           SRCCOPY);
    if (knownArea) {
        DirectTarget direct(host, graphics, *knownArea, host.clipRegion ? &host.clipRegion.pixels() : nullptr);
        drawElements(host, host.firstElement, area, graphics, direct);
    } else {
        drawList(host, host.firstElement, area, graphics);
    }
    GdipResetClip(graphics);
    if (presentation == Presentation::kPresent)
        present(window, host, area);
}

void drawList(Ex_HostRecord& host, ElementHandle first, const ElementRect& area, GpGraphics* graphics) {
    DirectTarget direct(host, graphics);
    drawElements(host, first, area, graphics, direct);
}

namespace {

// Where the element's surface goes in the back buffer: its rectangle at the
// identity, else its origin on the window's pixels with the surface's own size.
ElementRect placementOf(const Ex_HostRecord& host, const ElementFields& f) {
    if (host.scale.isIdentity() || !f.surface)
        return f.rect;
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(f.surface.get(), &width);
    GdipGetImageHeight(f.surface.get(), &height);
    // A panel's one transparent pixel stands for its whole area.
    if (f.kind == kind::kPanel)
        return host.scale.area(f.rect);
    return host.scale.placement(f.rect, static_cast<int>(width), static_cast<int>(height));
}

void drawElements(Ex_HostRecord& host,
                  ElementHandle first,
                  const ElementRect& area,
                  GpGraphics* graphics,
                  DirectTarget& direct) {
    for (ElementHandle e = first; e;) {
        ElementFields& f = e->fields;
        // Read before the element's class is asked anything: a class may
        // destroy its own element while it is drawn.
        const ElementHandle next = f.nextSibling;
        if (f.visible != 1 || !overlaps(f.rect, area)) {
            e = next;
            continue;
        }
        // Asking GDI+ for the clip costs about as much as drawing a small
        // element, so only elements that need it (transitions) ask.
        const bool running = f.disabled == 0 && transitionRunning(*e);
        RectF clip{};
        if (running)
            GdipGetVisibleClipBounds(graphics, &clip);
        const ElementRect placed = placementOf(host, f);

        if (f.disabled != 0) {
            // High contrast says it with the grey-text colour instead.
            const bool dim = !highContrast() && dispatchEvent(e, event::kDimmedWhenDisabled, 0, 1) == kNotHandled;
            if (!drawsNothing(f)) {
                drawImageAlpha(graphics, f.surface.get(), placed, static_cast<int>(f.alpha * (dim ? 0.5 : 1.0)));
                direct.pendingDrawing = true;
            }
        } else if (!running) {
            if (!drawsNothing(f) && !direct.draw(f, placed, graphics)) {
                drawImageAlpha(graphics, f.surface.get(), placed, f.alpha);
                direct.pendingDrawing = true;
            }
        } else {
            direct.pendingDrawing = true;
            // Made with the first transition a window shows, not with every
            // window: most never run one.
            growScratchSurface(host.pixelSize.cx, host.pixelSize.cy);
            DibSurface& scratch = scratchSurface();
            TransitionFrameInfo info{
                host.memDC(), graphics, scratch.dc(), scratch.graphics(), f.surface.get(), f.transitionSnapshot.get(),
                placed,       clip.X,   clip.Y};
            if (dispatchEvent(e, event::kTransitionFrame, 0, reinterpret_cast<intptr_t>(&info)) < 1) {
                paintDefaultTransition(host, *e, placed, clip, graphics);
            }
        }
        if (!host.isLive(e)) {
            // Destroyed by its class while drawn: go on with the sibling that
            // followed it, if that one still lives.
            e = host.isLive(next) ? next : nullptr;
            continue;
        }

        if (f.firstChild) {
            // The whole clip comes back afterwards, not just its bounds: a
            // rounded window's clip is no rectangle.
            GpRegion* saved = nullptr;
            GdipCreateRegion(&saved);
            RegionPtr savedClip(saved);
            if (savedClip)
                GdipGetClip(graphics, savedClip.get());
            const ElementRect inside = host.scale.area(f.rect);
            GdipSetClipRect(graphics, inside.x, inside.y, inside.width, inside.height, Gdiplus::CombineModeIntersect);
            DirectTarget inner(direct, graphics);
            drawElements(host, f.firstChild, area, graphics, inner);
            direct.pendingDrawing = direct.pendingDrawing || inner.pendingDrawing;
            if (savedClip) {
                GdipSetClipRegion(graphics, savedClip.get(), Gdiplus::CombineModeReplace);
            } else {
                GdipResetClip(graphics);
            }
            if (!host.isLive(e)) {
                e = host.isLive(next) ? next : nullptr;
                continue;
            }
        }
        e = f.nextSibling;
    }
}

}  // namespace

RECT changedPixels(const ElementRect& area, SIZE size) {
    RECT r{static_cast<LONG>(std::floor(area.x)), static_cast<LONG>(std::floor(area.y)),
           static_cast<LONG>(std::ceil(area.x + area.width)), static_cast<LONG>(std::ceil(area.y + area.height))};
    r.left = std::clamp<LONG>(r.left, 0, size.cx);
    r.top = std::clamp<LONG>(r.top, 0, size.cy);
    r.right = std::clamp<LONG>(r.right, r.left, size.cx);
    r.bottom = std::clamp<LONG>(r.bottom, r.top, size.cy);
    return r;
}

namespace {

void presentNow(HWND window, Ex_HostRecord& host, const ElementRect& area) {
    host.presentPending = false;
    if (host.graphics())
        GdipFlush(host.graphics(), Gdiplus::FlushIntentionSync);
    GdiFlush();
    if (host.layered()) {
        // A layered window is always given the whole buffer; the dirty
        // rectangle only tells the system which pixels changed, which saves
        // it most of the work of taking the picture over.
        SIZE size = host.pixelSize;
        POINT source{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        const RECT dirty = changedPixels(area, size);
        const bool whole = IsRectEmpty(&dirty) ||
                           (dirty.left == 0 && dirty.top == 0 && dirty.right == size.cx && dirty.bottom == size.cy);
        UPDATELAYEREDWINDOWINFO info{sizeof(info), nullptr, nullptr, &size,     host.memDC(),
                                     &source,      0,       &blend,  ULW_ALPHA, whole ? nullptr : &dirty};
        // Windows refuses a dirty rectangle in a call that also changes the
        // window's size (the first present after a resize): then all of it.
        if (!UpdateLayeredWindowIndirect(window, &info) && !whole) {
            info.prcDirty = nullptr;
            UpdateLayeredWindowIndirect(window, &info);
        }
    } else {
        const int x = static_cast<int>(area.x);
        const int y = static_cast<int>(area.y);
        BitBlt(host.windowDC.get(), x, y, static_cast<int>(area.width), static_cast<int>(area.height), host.memDC(), x,
               y, SRCCOPY);
    }
}

// The same for an area in layout pixels.
void presentLayout(HWND window, Ex_HostRecord& host, const ElementRect& area) {
    presentNow(window, host, host.scale.area(area));
}

}  // namespace

void present(HWND window, Ex_HostRecord& host, const ElementRect& area) {
    if (host.paintSuspended || !host.memDC())
        return;
    if (host.layered() && !IsWindowVisible(window)) {
        host.presentPending = true;
        return;
    }
    presentLayout(window, host, area);
}

void presentDeferred(HWND window, Ex_HostRecord& host) {
    if (host.presentPending && !host.paintSuspended && host.memDC())
        presentNow(window, host, {});
}

void drawImageAlpha(GpGraphics* graphics, GpImage* image, const ElementRect& rect, int alpha) {
    if (!graphics || !image)
        return;
    if (alpha == 255) {
        GdipDrawImageRect(graphics, image, rect.x, rect.y, rect.width, rect.height);
        return;
    }
    Gdiplus::ColorMatrix matrix{};
    for (int i = 0; i < 5; ++i)
        matrix.m[i][i] = 1.0f;
    matrix.m[3][3] = static_cast<float>(alpha) / 255.0f;
    GpImageAttributes* attributes = nullptr;
    GdipCreateImageAttributes(&attributes);
    ImageAttributesPtr owned(attributes);
    GdipSetImageAttributesColorMatrix(attributes, Gdiplus::ColorAdjustTypeBitmap, TRUE, &matrix, nullptr,
                                      Gdiplus::ColorMatrixFlagsDefault);
    GdipDrawImageRectRect(graphics, image, rect.x, rect.y, rect.width, rect.height, 0, 0, rect.width, rect.height,
                          Gdiplus::UnitPixel, attributes, nullptr, nullptr);
}

void drawImageCentered(GpGraphics* graphics, GpImage* image, const ElementRect& rect, ImageAnchor anchor) {
    if (!graphics || !image)
        return;
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const bool centered = anchor == ImageAnchor::kCentre;
    const float x = centered ? std::round(rect.x - (w - rect.width) / 2) : std::trunc(rect.x);
    const float y = centered ? std::round(rect.y - (h - rect.height) / 2) : std::trunc(rect.y);
    GdipDrawImageRect(graphics, image, x, y, w, h);
}

void drawImageCentered(GpGraphics* graphics, const ScaledBitmap& image, const ElementRect& rect, ImageAnchor anchor) {
    if (image.density == 1.0f) {
        drawImageCentered(graphics, image.image, rect, anchor);
        return;
    }
    if (!graphics || !image)
        return;
    const float w = layoutWidth(image);
    const float h = layoutHeight(image);
    const bool centered = anchor == ImageAnchor::kCentre;
    const float x = centered ? std::round(rect.x - (w - rect.width) / 2) : std::trunc(rect.x);
    const float y = centered ? std::round(rect.y - (h - rect.height) / 2) : std::trunc(rect.y);
    drawImagePart(graphics, image, RectF(x, y, w, h));
}

DibSurface& scratchSurface() {
    static DibSurface scratch;
    return scratch;
}

void growScratchSurface(int width, int height) {
    DibSurface& scratch = scratchSurface();
    if (scratch && width <= scratch.width() && height <= scratch.height())
        return;
    scratch = DibSurface(std::max(width, scratch.width()), std::max(height, scratch.height()));
}

}  // namespace ex
