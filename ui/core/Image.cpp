#include "ui/core/Image.h"

#include <cstring>
#include <utility>

namespace ex {
namespace {

// A global memory block from GlobalAlloc, freed unless released to a new owner.
class GlobalBlock {
public:
    explicit GlobalBlock(SIZE_T size) : block_(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size)) {}
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    ~GlobalBlock() {
        if (block_)
            GlobalFree(block_);
    }
    HGLOBAL get() const { return block_; }
    HGLOBAL release() { return std::exchange(block_, nullptr); }

private:
    HGLOBAL block_;
};

struct StreamRelease {
    void operator()(IStream* stream) const noexcept {
        if (stream)
            stream->Release();
    }
};
using StreamPtr = std::unique_ptr<IStream, StreamRelease>;

}  // namespace

GpImage* loadImageFromMemory(ImageBytes bytes, bool prependSignature, HGLOBAL* memoryBlock, IStream** stream) {
    const bool kept = memoryBlock && stream;
    if (kept) {
        *memoryBlock = nullptr;
        *stream = nullptr;
    }
    if (bytes.empty())
        return nullptr;

    const std::size_t prefix = prependSignature ? sizeof(kPngSignature) : 0;
    GlobalBlock block(bytes.size() + prefix);
    if (!block.get())
        return nullptr;
    auto* data = static_cast<std::uint8_t*>(GlobalLock(block.get()));
    if (!data)
        return nullptr;
    if (prependSignature)
        std::memcpy(data, kPngSignature, prefix);
    std::memcpy(data + prefix, bytes.data(), bytes.size());
    GlobalUnlock(block.get());

    // The stream must not free the block on release: the block is ours (or the
    // kept image's owner's), and freeing it twice would corrupt the heap.
    IStream* rawStream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block.get(), FALSE, &rawStream)))
        return nullptr;
    StreamPtr ownedStream(rawStream);
    GpImage* rawImage = nullptr;
    if (GdipLoadImageFromStream(rawStream, &rawImage) != Gdiplus::Ok || !rawImage)
        return nullptr;
    ImagePtr decoded(rawImage);

    if (kept) {
        *memoryBlock = block.release();
        *stream = ownedStream.release();
        return decoded.release();
    }

    const UINT width = imageWidth(decoded.get());
    const UINT height = imageHeight(decoded.get());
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
    GdipDrawImageRect(graphics.get(), decoded.get(), 0, 0, static_cast<REAL>(width), static_cast<REAL>(height));
    return bitmap.release();
}

void releaseImage(GpImage* image, HGLOBAL memoryBlock, IStream* stream) {
    // The image goes first: GDI+ may still read the stream while disposing it.
    if (image)
        GdipDisposeImage(image);
    if (stream)
        stream->Release();
    if (memoryBlock)
        GlobalFree(memoryBlock);
}

UINT imageWidth(GpImage* image) {
    UINT width = 0;
    if (image)
        GdipGetImageWidth(image, &width);
    return width;
}

UINT imageHeight(GpImage* image) {
    UINT height = 0;
    if (image)
        GdipGetImageHeight(image, &height);
    return height;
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

KeptImage::KeptImage(ImageBytes bytes, bool prependSignature)
    : image_(loadImageFromMemory(bytes, prependSignature, &block_, &stream_)) {}

KeptImage::KeptImage(KeptImage&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)),
      block_(std::exchange(other.block_, nullptr)),
      stream_(std::exchange(other.stream_, nullptr)) {}

KeptImage& KeptImage::operator=(KeptImage&& other) noexcept {
    if (this != &other) {
        reset();
        image_ = std::exchange(other.image_, nullptr);
        block_ = std::exchange(other.block_, nullptr);
        stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
}

void KeptImage::reset() {
    releaseImage(std::exchange(image_, nullptr), std::exchange(block_, nullptr), std::exchange(stream_, nullptr));
}

BitmapPtr loadBitmap(ImageBytes bytes, bool prependSignature) {
    // The copied form is always a bitmap created by loadImageFromMemory.
    return BitmapPtr(static_cast<GpBitmap*>(loadImageFromMemory(bytes, prependSignature)));
}

}  // namespace ex
