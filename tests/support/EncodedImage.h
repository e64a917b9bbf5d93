// Encoded image files made in the test itself: a picture is painted pixel by
// pixel into a GDI+ bitmap and saved as PNG through GDI+'s own encoder, so a
// fixture states exactly which colour lies where.
#pragma once

#include "ui/core/GdiplusHandles.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qn::test {

// colourAt(x, y) answers the non-premultiplied ARGB of every pixel.
inline std::vector<std::uint8_t> encodePng(int width, int height, const std::function<ARGB(int, int)>& colourAt) {
    // {557CF406-1A04-11D3-9A73-0000F81EF32E}: GDI+'s built-in PNG encoder.
    static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    GpBitmap* raw = nullptr;
    GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &raw);
    ex::BitmapPtr bitmap(raw);
    if (!bitmap)
        return {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            GdipBitmapSetPixel(bitmap.get(), x, y, colourAt(x, y));
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return {};
    std::vector<std::uint8_t> bytes;
    if (GdipSaveImageToStream(bitmap.get(), stream, &kPngEncoder, nullptr) == Gdiplus::Ok) {
        HGLOBAL block = nullptr;
        GetHGlobalFromStream(stream, &block);
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        if (const auto* data = static_cast<const std::uint8_t*>(GlobalLock(block))) {
            bytes.assign(data, data + stat.cbSize.QuadPart);
            GlobalUnlock(block);
        }
    }
    stream->Release();
    return bytes;
}

// One colour all over.
inline std::vector<std::uint8_t> uniformPng(int width, int height, ARGB colour) {
    return encodePng(width, height, [colour](int, int) { return colour; });
}

}  // namespace qn::test
