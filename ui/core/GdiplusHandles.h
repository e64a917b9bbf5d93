// RAII owners for GDI+ flat-API objects, and the DIB surface that joins GDI
// and GDI+ over one block of pixels.
//
// Each GDI+ type gets a std::unique_ptr with its own delete call, so a routine
// that creates brushes, pens, paths or attributes releases them on every return
// path. The plain GDI owners are in ui/core/GdiHandles.h. None of them can be
// copied: a copy would release twice.
#pragma once

#include "ui/core/GdiHandles.h"
#include "ui/core/Gdiplus.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace ex {

template <auto Release>
struct GdipDeleter {
    template <typename T>
    void operator()(T* p) const noexcept {
        if (p)
            Release(p);
    }
};

inline void disposeImage(GpImage* image) {
    GdipDisposeImage(image);
}

using BitmapPtr = std::unique_ptr<GpBitmap, GdipDeleter<&disposeImage>>;
using ImagePtr = std::unique_ptr<GpImage, GdipDeleter<&disposeImage>>;
using GraphicsPtr = std::unique_ptr<GpGraphics, GdipDeleter<&GdipDeleteGraphics>>;
using BrushPtr = std::unique_ptr<GpBrush, GdipDeleter<&GdipDeleteBrush>>;
using PenPtr = std::unique_ptr<GpPen, GdipDeleter<&GdipDeletePen>>;
using PathPtr = std::unique_ptr<GpPath, GdipDeleter<&GdipDeletePath>>;
using RegionPtr = std::unique_ptr<GpRegion, GdipDeleter<&GdipDeleteRegion>>;
using MatrixPtr = std::unique_ptr<Gdiplus::GpMatrix, GdipDeleter<&GdipDeleteMatrix>>;
using ImageAttributesPtr = std::unique_ptr<GpImageAttributes, GdipDeleter<&GdipDisposeImageAttributes>>;
using StringFormatPtr = std::unique_ptr<GpStringFormat, GdipDeleter<&GdipDeleteStringFormat>>;
using FontPtr = std::unique_ptr<GpFont, GdipDeleter<&GdipDeleteFont>>;
using FontFamilyPtr = std::unique_ptr<GpFontFamily, GdipDeleter<&GdipDeleteFontFamily>>;

// An image several owners hold at once (a window's skin image and the windows
// that borrow it); the last to let go disposes it. Only owners go in, never a
// raw pointer, so the disposal is always GDI+'s own.
class SharedImage {
public:
    SharedImage() = default;
    // Implicit: an owner converts.
    SharedImage(BitmapPtr image) : image_(std::move(image)) {}
    SharedImage(ImagePtr image) : image_(std::move(image)) {}

    GpImage* get() const { return image_.get(); }
    explicit operator bool() const { return image_ != nullptr; }
    // Watches the image without holding a share: expired once it is disposed.
    std::weak_ptr<GpImage> watch() const { return image_; }
    friend bool operator==(const SharedImage& image, std::nullptr_t) { return !image; }
    // Lets go of this holder's share.
    void reset() { image_.reset(); }

private:
    std::shared_ptr<GpImage> image_;
};

// Brushes come back from GDI+ as their concrete types; the deleter takes the base.
template <typename T>
BrushPtr asBrush(T* brush) {
    return BrushPtr(reinterpret_cast<GpBrush*>(brush));
}

// A 32-bpp DIB section selected into its own memory DC, with a GDI+ graphics on
// top: the shape of every back buffer, background cache and scratch surface.
// Rows are bottom-up (positive height), as GDI expects for such buffers.
//
// The graphics draws into a GDI+ bitmap that shares the DIB's pixels as
// premultiplied ARGB, not through the DC: GDI+ then writes real alpha values
// (which UpdateLayeredWindow needs), and under Wine drawing into a bitmap is
// several times faster than drawing through a DC. GDI and GDI+ share the same
// memory, so call GdiFlush before reading pixels that GDI wrote.
class DibSurface {
public:
    DibSurface() = default;
    DibSurface(int width, int height);
    // Not defaulted: the moved-from surface must not keep its pixel pointer.
    DibSurface(DibSurface&& other) noexcept { *this = std::move(other); }
    DibSurface& operator=(DibSurface&& other) noexcept;
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;
    ~DibSurface();

    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_.get(); }
    void* bits() const { return bits_; }
    GpGraphics* graphics() const { return graphics_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    explicit operator bool() const { return dc_ && bitmap_; }

    // The pixel at (x, y) in top-down coordinates, as premultiplied BGRA.
    DWORD pixel(int x, int y) const;

private:
    void releaseAll();

    MemoryDC dc_;
    GdiObject<HBITMAP> bitmap_;
    HGDIOBJ previousBitmap_ = nullptr;
    void* bits_ = nullptr;
    BitmapPtr pixels_;  // GDI+ view of bits_
    GraphicsPtr graphics_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ex
