#include "ui/core/Image.h"

#include <cstring>
#include <memory>
#include <utility>

namespace ex {
namespace {

using StreamPtr = ComPtr<IStream>;

// What a decode leaves behind: the decoded image and what it reads from.
// Members are destroyed in reverse order: the image before its stream, the
// stream before its block.
struct Decoded {
    GlobalMemory block;
    StreamPtr stream;
    ImagePtr image;
};

Decoded decode(ImageBytes bytes, ImageStart start) {
    const bool prependSignature = start == ImageStart::kPngHeaderChunk;
    Decoded out;
    if (bytes.empty())
        return out;
    const std::size_t prefix = prependSignature ? sizeof(kPngSignature) : 0;
    GlobalMemory block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size() + prefix));
    if (!block)
        return out;
    auto* data = static_cast<std::uint8_t*>(GlobalLock(block.get()));
    if (!data)
        return out;
    if (prependSignature)
        std::memcpy(data, kPngSignature, prefix);
    std::memcpy(data + prefix, bytes.data(), bytes.size());
    GlobalUnlock(block.get());

    // The stream must not free the block on release: the block has its own
    // owner, and freeing it twice would corrupt the heap.
    StreamPtr stream;
    if (FAILED(CreateStreamOnHGlobal(block.get(), FALSE, stream.put())))
        return out;
    GpImage* rawImage = nullptr;
    if (GdipLoadImageFromStream(stream.get(), &rawImage) != Gdiplus::Ok || !rawImage)
        return out;
    out.block = std::move(block);
    out.stream = std::move(stream);
    out.image.reset(rawImage);
    return out;
}

}  // namespace

BitmapPtr loadImageFromMemory(ImageBytes bytes, ImageStart start) {
    Decoded decoded = decode(bytes, start);
    if (!decoded.image)
        return nullptr;
    const UINT width = imageWidth(decoded.image.get());
    const UINT height = imageHeight(decoded.image.get());
    GpBitmap* rawBitmap = nullptr;
    GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, PixelFormat32bppPARGB, nullptr,
                              &rawBitmap);
    BitmapPtr bitmap(rawBitmap);
    if (!bitmap)
        return nullptr;
    GpGraphics* rawGraphics = nullptr;
    GdipGetImageGraphicsContext(bitmap.get(), &rawGraphics);
    GraphicsPtr graphics(rawGraphics);
    if (!graphics)
        return nullptr;
    GdipDrawImageRect(graphics.get(), decoded.image.get(), 0, 0, static_cast<REAL>(width), static_cast<REAL>(height));
    return bitmap;
}

UINT imageWidth(GpImage* image) {
    return gdiplusValue<UINT>(GdipGetImageWidth, image);
}

UINT imageHeight(GpImage* image) {
    return gdiplusValue<UINT>(GdipGetImageHeight, image);
}

void drawImagePart(GpGraphics* graphics,
                   GpImage* image,
                   const RectF& destination,
                   const std::optional<RectF>& source,
                   GpImageAttributes* attributes) {
    if (!graphics || !image)
        return;
    const RectF from =
        source.value_or(RectF(0, 0, static_cast<REAL>(imageWidth(image)), static_cast<REAL>(imageHeight(image))));
    GdipDrawImageRectRect(graphics, image, destination.X, destination.Y, destination.Width, destination.Height, from.X,
                          from.Y, from.Width, from.Height, Gdiplus::UnitPixel, attributes, nullptr, nullptr);
}

KeptImage::KeptImage(ImageBytes bytes, ImageStart start) {
    Decoded decoded = decode(bytes, start);
    if (!decoded.image)
        return;
    block_ = std::move(decoded.block);
    stream_ = std::move(decoded.stream);
    image_ = std::move(decoded.image);
}

KeptImage& KeptImage::operator=(KeptImage&& other) noexcept {
    if (this != &other) {
        reset();
        block_ = std::move(other.block_);
        stream_ = std::move(other.stream_);
        image_ = std::move(other.image_);
    }
    return *this;
}

void KeptImage::reset() {
    // The image goes first: GDI+ may still read the stream while disposing it.
    image_.reset();
    stream_.reset();
    block_.reset();
}

}  // namespace ex
