/*
 * Turns encoded bytes into GDI+ images and draws them, choosing a version by display scale.
 * decode() is the shared first step: it copies the bytes into a global block, opens a stream on it
 * and loads the image. loadImageFromMemory() draws that result into a bitmap of its own and drops
 * the rest, while KeptImage holds on to the three parts. ScaledImage builds on the copied form and
 * decodes larger versions in at(), storing them in a state its copies share.
 */
#include "ui/core/Image.h"

#include "ui/core/DisplayScale.h"

#include <cmath>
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

// Example: 100 bytes starting at the IHDR chunk give a block of 108, with the signature in the
// first 8. The returns before the end leave `out` empty, and the locals then release the stream
// before the block.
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
    // Moving hands over the handles and leaves the block where it is, so the stream goes on
    // reading the same memory.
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
    // With no pixel pointer passed, GDI+ allocates the pixels itself, so the bitmap does not
    // depend on `decoded`, which goes at the return.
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
    // The size is given so that one image pixel lands on one bitmap pixel; without it GDI+ would
    // scale by the resolution stored in the image.
    GdipDrawImageRect(graphics.get(), decoded.image.get(), 0, 0, static_cast<REAL>(width), static_cast<REAL>(height));
    return bitmap;
}

UINT imageWidth(GpImage* image) {
    return gdiplusValue<UINT>(GdipGetImageWidth, image);
}

UINT imageHeight(GpImage* image) {
    return gdiplusValue<UINT>(GdipGetImageHeight, image);
}

// Takes the first version that is large enough. With no 1.5 version, a scale of 1.5 gives index 2
// if that one exists; a scale of 3 gives the largest there is. A set with no bytes gives 0.
std::size_t ImageSet::pick(float scale) const {
    // A little slack: 120 dpi (1.25) takes 1.5, 144 dpi takes exactly 1.5.
    constexpr float kSlack = 1e-3f;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        if (versions[i].empty())
            continue;
        largest = i;
        if (kImageDensities[i] + kSlack >= scale)
            return i;
    }
    return largest;
}

struct ScaledImage::State {
    ImageSet set;
    ImageStart start = ImageStart::kWholeFile;
    // Index as kImageDensities; [0] always decoded, the others on demand.
    std::array<std::shared_ptr<GpImage>, kImageDensities.size()> decoded;
    // Set before an attempt, whatever its outcome, so that bytes which do not decode are not tried
    // again at each paint.
    std::array<bool, kImageDensities.size()> tried{};
};

// The state is created after the base has decoded, so a non-null state_ means decoded[0] is there;
// get(), watch() and at() rely on this. `set` holds views, so the encoded bytes must stay valid
// for later decoding.
ScaledImage::ScaledImage(const ImageSet& set, ImageStart start) {
    BitmapPtr base = loadBitmap(set.versions[0], start);
    if (!base)
        return;
    state_ = std::make_shared<State>();
    state_->set = set;
    state_->start = start;
    state_->decoded[0] = std::move(base);
    state_->tried[0] = true;
}

// `set` stays empty, so pick() gives 0 and at() hands out this image with density 1 at whatever
// scale.
ScaledImage::ScaledImage(BitmapPtr image) {
    if (!image)
        return;
    state_ = std::make_shared<State>();
    state_->decoded[0] = std::move(image);
    state_->tried[0] = true;
}

ScaledImage::ScaledImage(ImagePtr image) {
    if (!image)
        return;
    state_ = std::make_shared<State>();
    state_->decoded[0] = std::move(image);
    state_->tried[0] = true;
}

std::weak_ptr<GpImage> ScaledImage::watch() const {
    return state_ ? state_->decoded[0] : std::weak_ptr<GpImage>();
}

GpImage* ScaledImage::get() const {
    return state_ ? state_->decoded[0].get() : nullptr;
}

ScaledBitmap ScaledImage::at(float scale) const {
    if (!state_)
        return {};
    const std::size_t wanted = state_->set.pick(scale);
    if (wanted != 0 && !state_->tried[wanted]) {
        state_->tried[wanted] = true;
        state_->decoded[wanted] = loadBitmap(state_->set.versions[wanted], state_->start);
    }
    // The density goes with the image actually returned: if the 1.5 version failed to decode, the
    // caller gets the 96-dpi image and 1, not 1.5.
    if (wanted != 0 && state_->decoded[wanted])
        return {state_->decoded[wanted].get(), kImageDensities[wanted]};
    return {state_->decoded[0].get(), 1.0f};
}

// A version 48 pixels wide at density 1.5 is 32 layout pixels wide.
float layoutWidth(const ScaledBitmap& image) {
    return static_cast<float>(imageWidth(image.image)) / image.density;
}

float layoutHeight(const ScaledBitmap& image) {
    return static_cast<float>(imageHeight(image.image)) / image.density;
}

void drawImagePart(GpGraphics* graphics,
                   const ScaledBitmap& image,
                   const RectF& destination,
                   const std::optional<RectF>& source,
                   GpImageAttributes* attributes) {
    if (!graphics || !image)
        return;
    // The source is scaled, not the destination: at density 1.5 a source of 16 by 16 becomes 24 by
    // 24.
    const float d = image.density;
    std::optional<RectF> from;
    if (source)
        from = RectF(source->X * d, source->Y * d, source->Width * d, source->Height * d);
    // A version made for another scale than the one drawn at (a scale between
    // two versions): filtered down with high quality. A version made for this
    // scale keeps the graphics' own setting, as the 96-dpi image at 96 dpi.
    const bool otherScale = std::abs(graphicsScale(graphics) - d) > 1e-3f;
    Gdiplus::InterpolationMode previous = Gdiplus::InterpolationModeDefault;
    if (otherScale) {
        GdipGetInterpolationMode(graphics, &previous);
        GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
    }
    drawImagePart(graphics, image.image, destination, from, attributes);
    if (otherScale)
        GdipSetInterpolationMode(graphics, previous);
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
    // Without this test a self-move would release the image in reset() and then move empty
    // members.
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
