// Images decoded from bytes held in memory, and drawing all or part of one.
//
// Every image of the system is an encoded byte array (PNG, GIF) linked into the
// program; nothing is read from disk. An image is loaded in one of two forms:
//   copied - a GDI+ bitmap in 32 bpp premultiplied ARGB that owns its pixels;
//            the decoder and its input are gone once the load returns. Painting
//            from premultiplied pixels is the fast path, so the conversion is
//            paid once here and never while painting.
//   kept   - the decoded image together with the IStream and global memory
//            block it was decoded from. GDI+ decodes lazily and keeps reading
//            the stream for the image's whole life (frames of an animated GIF
//            are decoded when selected), so the three live and die together.
// Both forms come back as owners. Failures answer an empty owner and draw
// nothing; callers treat a 0 image as "not drawn".
// Source and destination rectangles are in pixels.
#pragma once

#include "base/ComPtr.h"
#include "ui/core/GdiplusHandles.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ex {

using ImageBytes = std::span<const std::uint8_t>;

// The eight bytes every PNG file starts with. Some stored images begin at the
// IHDR chunk instead; for those the signature is put back before decoding.
inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Where an image's bytes begin: a whole file (a PNG with its signature, or
// any other format GDI+ reads), or a PNG stored from its IHDR chunk on.
enum class ImageStart { kWholeFile, kPngHeaderChunk };

// The copied form, owned; empty when the bytes are empty or do not decode.
BitmapPtr loadImageFromMemory(ImageBytes bytes, ImageStart start = ImageStart::kWholeFile);

// The same as loadImageFromMemory, under the name most controls use.
inline BitmapPtr loadBitmap(ImageBytes bytes, ImageStart start = ImageStart::kWholeFile) {
    return loadImageFromMemory(bytes, start);
}

UINT imageWidth(GpImage* image);
UINT imageHeight(GpImage* image);

// Draws the source rectangle of the image (the whole image when absent) into
// the destination rectangle.
void drawImagePart(GpGraphics* graphics,
                   GpImage* image,
                   const RectF& destination,
                   const std::optional<RectF>& source = std::nullopt,
                   GpImageAttributes* attributes = nullptr);

// Owner of an image in the kept form: the decoded image, the stream it reads
// and the global memory block under the stream, released together (image
// first, since GDI+ may still read the stream while disposing it). Empty when
// the bytes are empty or do not decode; then it holds nothing at all.
class KeptImage {
public:
    KeptImage() = default;
    explicit KeptImage(ImageBytes bytes, ImageStart start = ImageStart::kWholeFile);
    KeptImage(KeptImage&& other) noexcept = default;
    // Not defaulted: a member-wise move would free this one's block before
    // its image, which may still read it.
    KeptImage& operator=(KeptImage&& other) noexcept;
    KeptImage(const KeptImage&) = delete;
    KeptImage& operator=(const KeptImage&) = delete;
    // Members go in reverse order: image, stream, block.
    ~KeptImage() = default;

    GpImage* get() const { return image_.get(); }
    // Borrowed views of what the image decodes from; never release them.
    IStream* stream() const { return stream_.get(); }
    HGLOBAL memoryBlock() const { return block_.get(); }
    explicit operator bool() const { return image_ != nullptr; }
    void reset();

private:
    GlobalMemory block_;
    ComPtr<IStream> stream_;
    ImagePtr image_;
};

}  // namespace ex
