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
//
// Display scales. A program may carry a picture at more than one size: its
// 96-dpi image and the same picture drawn at 1.5 and 2 times that size
// (ImageSet). A ScaledImage holds such a set and hands out the version made
// for the scale a window draws at (ScaledBitmap: the image and its density,
// the pixels it has per layout pixel). The drawing routines below that take a
// ScaledBitmap take their destinations and sources in layout pixels of the
// 96-dpi image, so that callers never see which version they draw.
#pragma once

#include "base/ComPtr.h"
#include "ui/core/GdiplusHandles.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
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

// The densities pictures are drawn at besides 96 dpi: 144 and 192 dpi.
inline constexpr std::array<float, 3> kImageDensities{1.0f, 1.5f, 2.0f};
// Where `density` stands in kImageDensities (the last place for any other).
constexpr std::size_t densityIndex(float density) {
    std::size_t index = 0;
    while (index + 1 < kImageDensities.size() && kImageDensities[index] != density)
        ++index;
    return index;
}

// One picture as a program carries it: the encoded bytes of each version,
// 96 dpi first; an empty view where the program has no version of that
// density. Made from the 96-dpi bytes alone where a picture has no others,
// and read as them where only one version is wanted.
struct ImageSet {
    std::array<ImageBytes, kImageDensities.size()> versions{};

    ImageSet() = default;
    // Implicit both ways: a picture without larger versions is its bytes
    // (a view of them or anything that gives one, such as a vector).
    template <typename Bytes>
    requires std::convertible_to<const Bytes&, ImageBytes> ImageSet(const Bytes& base) : versions{ImageBytes(base)} {}
    ImageSet(ImageBytes base, ImageBytes oneAndHalf, ImageBytes twice) : versions{base, oneAndHalf, twice} {}
    operator ImageBytes() const { return versions[0]; }

    bool empty() const { return versions[0].empty(); }
    // The version to draw at `scale` (a window's dpi / 96): the one made for
    // it, else the next larger one there is, else the largest. Its index in
    // kImageDensities.
    std::size_t pick(float scale) const;
};

// A version of a picture and the density it was drawn at.
struct ScaledBitmap {
    GpImage* image = nullptr;
    float density = 1.0f;
    explicit operator bool() const { return image != nullptr; }
};

// A picture for every scale: the 96-dpi image decoded once (copied form),
// each larger version decoded when it is first asked for. Copies share the
// decoded images, which go with the last copy; one thread only.
class ScaledImage {
public:
    ScaledImage() = default;
    // Decodes the 96-dpi bytes now, the other versions when first needed.
    explicit ScaledImage(const ImageSet& set, ImageStart start = ImageStart::kWholeFile);
    // An image decoded elsewhere, with no other versions. Implicit: an owner
    // converts.
    ScaledImage(BitmapPtr image);
    ScaledImage(ImagePtr image);

    // The 96-dpi image.
    GpImage* get() const;
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const ScaledImage& image, std::nullptr_t) { return !image; }
    // The version to draw at `scale`; the 96-dpi image when the set had no
    // larger one or it did not decode.
    ScaledBitmap at(float scale) const;
    // Lets go of this holder's share.
    void reset() { state_.reset(); }
    // Watches the picture without holding a share: expired once its last
    // holder let go.
    std::weak_ptr<GpImage> watch() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Draws the source rectangle of the image (the whole image when absent) into
// the destination rectangle.
void drawImagePart(GpGraphics* graphics,
                   GpImage* image,
                   const RectF& destination,
                   const std::optional<RectF>& source = std::nullopt,
                   GpImageAttributes* attributes = nullptr);
// The same for a version of a picture: the source in pixels of its 96-dpi
// image, scaled to the version's. A version drawn at another size than its
// own (a scale between two versions, or a stretch) is filtered down with high
// quality; at its own size it is copied pixel for pixel.
void drawImagePart(GpGraphics* graphics,
                   const ScaledBitmap& image,
                   const RectF& destination,
                   const std::optional<RectF>& source = std::nullopt,
                   GpImageAttributes* attributes = nullptr);
// The size of a version's 96-dpi image (its own size over its density).
float layoutWidth(const ScaledBitmap& image);
float layoutHeight(const ScaledBitmap& image);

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
