#include "ui/core/GdiplusHandles.h"

#include <cstddef>

namespace ex {

DibSurface::DibSurface(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: bottom-up rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_.reset(CreateCompatibleDC(nullptr));
    bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (!dc_ || !bitmap_)
        return;
    previousBitmap_ = SelectObject(dc_.get(), bitmap_.get());
    // Bottom-up rows: the view starts at the last row and walks backwards.
    const INT stride = width * 4;
    auto* top = static_cast<BYTE*>(bits_) + static_cast<std::ptrdiff_t>(height - 1) * stride;
    GpBitmap* pixels = nullptr;
    GdipCreateBitmapFromScan0(width, height, -stride, PixelFormat32bppPARGB, top, &pixels);
    pixels_.reset(pixels);
    GpGraphics* graphics = nullptr;
    if (pixels)
        GdipGetImageGraphicsContext(pixels, &graphics);
    graphics_.reset(graphics);
    if (graphics) {
        GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
        GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
    }
}

DibSurface& DibSurface::operator=(DibSurface&& other) noexcept {
    if (this != &other) {
        releaseAll();
        dc_ = std::move(other.dc_);
        bitmap_ = std::move(other.bitmap_);
        previousBitmap_ = std::exchange(other.previousBitmap_, nullptr);
        bits_ = std::exchange(other.bits_, nullptr);
        pixels_ = std::move(other.pixels_);
        graphics_ = std::move(other.graphics_);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

DibSurface::~DibSurface() {
    releaseAll();
}

void DibSurface::releaseAll() {
    // The graphics must go before the DC, and the bitmap must be deselected
    // before DeleteObject can free it.
    graphics_.reset();
    pixels_.reset();
    if (dc_ && previousBitmap_)
        SelectObject(dc_.get(), previousBitmap_);
    previousBitmap_ = nullptr;
    bitmap_.reset();
    dc_.reset();
    bits_ = nullptr;
    width_ = height_ = 0;
}

DWORD DibSurface::pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    GdiFlush();
    const auto* rows = static_cast<const DWORD*>(bits_);
    return rows[(height_ - 1 - y) * width_ + x];
}

}  // namespace ex
