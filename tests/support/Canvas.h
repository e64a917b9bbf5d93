// A GDI+ bitmap with a graphics on it, set up like every element surface, for
// tests that draw and read pixels back without any window.
#pragma once

#include "ui/core/GdiplusHandles.h"

#include <vector>

namespace qn::test {

struct Canvas {
    Canvas(int width, int height) : width(width), height(height) {
        GpBitmap* raw = nullptr;
        GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &raw);
        bitmap.reset(raw);
        GpGraphics* g = nullptr;
        GdipGetImageGraphicsContext(raw, &g);
        graphics.reset(g);
        GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
        GdipSetTextRenderingHint(g, Gdiplus::TextRenderingHintAntiAliasGridFit);
    }
    GpGraphics* g() const { return graphics.get(); }
    ARGB at(int x, int y) const {
        GdipFlush(graphics.get(), Gdiplus::FlushIntentionSync);
        ARGB pixel = 0xDEADBEEF;
        GdipBitmapGetPixel(bitmap.get(), x, y, &pixel);
        return pixel;
    }
    void set(int x, int y, ARGB colour) { GdipBitmapSetPixel(bitmap.get(), x, y, colour); }
    void fill(ARGB colour) { GdipGraphicsClear(graphics.get(), colour); }
    std::vector<ARGB> pixels() const {
        std::vector<ARGB> all;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                all.push_back(at(x, y));
        return all;
    }
    int width;
    int height;
    ex::BitmapPtr bitmap;
    ex::GraphicsPtr graphics;
};

}  // namespace qn::test
