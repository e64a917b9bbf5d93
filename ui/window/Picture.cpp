#include "ui/window/Picture.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Paint.h"
#include "ui/core/Property.h"

#include <algorithm>
#include <cstring>

namespace ex {
namespace {

constexpr int kDefaultDelay = 10;  // hundredths of a second

std::vector<int> frameDelaysOf(GpImage* image) {
    UINT size = 0;
    if (GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size) != Gdiplus::Ok ||
        size < sizeof(Gdiplus::PropertyItem))
        return {kDefaultDelay};
    std::vector<std::uint8_t> storage(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(storage.data());
    if (GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item) != Gdiplus::Ok || !item->value)
        return {kDefaultDelay};
    const std::size_t count = item->length / sizeof(std::uint32_t);
    std::vector<int> delays;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        std::memcpy(&value, static_cast<const std::uint8_t*>(item->value) + i * sizeof(value), sizeof(value));
        delays.push_back(static_cast<int>(value));
    }
    if (delays.empty())
        delays.push_back(kDefaultDelay);
    return delays;
}

}  // namespace

BitmapPtr bitmapFromIcon(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return nullptr;
    // GetIconInfo hands out copies of both bitmaps; they are ours to delete.
    GdiObject<HBITMAP> colour(info.hbmColor);
    GdiObject<HBITMAP> mask(info.hbmMask);

    BitmapPtr source;
    GdiObject<HBITMAP> dib;
    if (colour) {
        BITMAP bm{};
        GetObjectW(colour.get(), sizeof(bm), &bm);
        BITMAPINFO header{};
        header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        header.bmiHeader.biWidth = bm.bmWidth;
        header.bmiHeader.biHeight = -bm.bmHeight;  // top-down, so the stride is positive
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        header.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dib.reset(CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0));
        MemoryDC dc(CreateCompatibleDC(nullptr));
        DIBSECTION section{};
        if (dib && dc && bits &&
            GetDIBits(dc.get(), colour.get(), 0, static_cast<UINT>(bm.bmHeight), bits, &header, DIB_RGB_COLORS) &&
            GetObjectW(dib.get(), sizeof(section), &section) == sizeof(section) && bm.bmBitsPixel == 32) {
            const auto* pixels = static_cast<const std::uint32_t*>(bits);
            const std::size_t count = static_cast<std::size_t>(bm.bmWidth) * static_cast<std::size_t>(bm.bmHeight);
            // An icon with an alpha channel has straight ARGB pixels; one
            // without leaves every alpha byte 0 and relies on its mask.
            if (std::any_of(pixels, pixels + count, [](std::uint32_t p) { return (p >> 24) != 0; })) {
                GpBitmap* wrapped = nullptr;
                GdipCreateBitmapFromScan0(bm.bmWidth, bm.bmHeight, section.dsBm.bmWidthBytes, PixelFormat32bppARGB,
                                          static_cast<BYTE*>(bits), &wrapped);
                source.reset(wrapped);
            }
        }
    }
    if (!source) {
        GpBitmap* converted = nullptr;
        GdipCreateBitmapFromHICON(icon, &converted);
        source.reset(converted);
    }
    if (!source)
        return nullptr;

    // A copy that owns its pixels: the wrapped one points into the DIB, which
    // goes when this function returns.
    const UINT width = imageWidth(source.get());
    const UINT height = imageHeight(source.get());
    GpBitmap* raw = nullptr;
    GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, PixelFormat32bppARGB, nullptr,
                              &raw);
    BitmapPtr result(raw);
    GpGraphics* rawGraphics = nullptr;
    if (result)
        GdipGetImageGraphicsContext(result.get(), &rawGraphics);
    GraphicsPtr graphics(rawGraphics);
    if (!graphics)
        return nullptr;
    GdipSetInterpolationMode(graphics.get(), Gdiplus::InterpolationModeHighQualityBilinear);
    GdipDrawImageRectI(graphics.get(), source.get(), 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    return result;
}

GpImage* Ex_Picture::picture() const {
    if (kept_)
        return kept_.get();
    return bitmap_.get();
}

void Ex_Picture::applyOptions(const PictureOptions& options) {
    playing_ = options.playing;
    fillColour_ = options.fillColour;
    fixZeroDelays = options.fixZeroDelays;
    scaleMode = options.scaleMode.value_or(scale::kStretch);
    sliceRect = options.sliceRect;
    borderStyle = options.borderStyle;
    changeTransition = kNoChangeTransition;
}

void Ex_Picture::releaseImage() {
    kept_.reset();
    bitmap_.reset();
    frameCount = 0;
    currentFrame = 0;
}

void Ex_Picture::readImage(const ImageSet& bytes) {
    releaseImage();
    const ImageBytes base = bytes.versions[0];
    imageBytes_.assign(base.begin(), base.end());
    for (std::size_t i = 0; i < largerBytes_.size(); ++i)
        largerBytes_[i].assign(bytes.versions[i + 1].begin(), bytes.versions[i + 1].end());
    frameDelays.clear();
    KeptImage decoded(imageBytes_);
    if (decoded) {
        UINT count = 0;
        GdipImageGetFrameCount(decoded.get(), &Gdiplus::FrameDimensionTime, &count);
        frameCount = count == 0 ? 1 : static_cast<int>(count);
        frameDelays = frameDelaysOf(decoded.get());
        if (frameCount > 1) {
            kept_ = std::move(decoded);
        } else {
            // One frame: the copied form paints without going back to the
            // decoder every time.
            bitmap_ = ScaledImage(ImageSet(imageBytes_, largerBytes_[0], largerBytes_[1]));
            if (!bitmap_)
                kept_ = std::move(decoded);
        }
    }
    if (fixZeroDelays)
        std::replace(frameDelays.begin(), frameDelays.end(), 0, kDefaultDelay);
    currentFrame = frameCount >= 1 ? 1 : 0;
}

void Ex_Picture::take(const ImageSet& bytes, const PictureOptions& options) {
    applyOptions(options);
    readImage(bytes);
}

void Ex_Picture::take(HICON icon, const PictureOptions& options) {
    PictureOptions still = options;
    still.playing = 0;
    still.fixZeroDelays = 0;
    still.sliceRect = {};
    applyOptions(still);
    releaseImage();
    imageBytes_.clear();
    for (std::vector<std::uint8_t>& larger : largerBytes_)
        larger.clear();
    frameDelays.clear();
    bitmap_ = bitmapFromIcon(icon);
    frameCount = bitmap_ ? 1 : 0;
    currentFrame = frameCount;
}

template <typename Source>
ElementHandle Ex_Picture::createIn(ElementParent parent,
                                   int x,
                                   int y,
                                   int width,
                                   int height,
                                   Source source,
                                   const PictureOptions& options) {
    if (fields.self == this)
        return this;
    take(source, options);
    return Ex_Element::create(parent, rectFromInts(x, y, width, height), kind::kPicture,
                              {.visible = options.visible.value_or(1), .focusable = 1});
}

ElementHandle Ex_Picture::createFromImage(ElementParent parent,
                                          int x,
                                          int y,
                                          int width,
                                          int height,
                                          const ImageSet& bytes,
                                          const PictureOptions& options) {
    return createIn(parent, x, y, width, height, bytes, options);
}

ElementHandle Ex_Picture::createFromIcon(ElementParent parent,
                                         int x,
                                         int y,
                                         int width,
                                         int height,
                                         HICON icon,
                                         const PictureOptions& options) {
    return createIn(parent, x, y, width, height, icon, options);
}

int Ex_Picture::playing(std::optional<int> value) {
    if (value) {
        playing_ = *value;
        if (frameCount > 0)
            currentFrame = 1;
        redraw();
    }
    return playing_;
}

std::vector<std::uint8_t> Ex_Picture::image(std::optional<ImageSet> bytes, const ImageChange& change) {
    if (bytes) {
        const bool animated = change.redraw && change.transition != kNoChangeTransition;
        // Only a change that really runs a transition may hold the frame
        // timer's ticks back; otherwise the event ending it never comes.
        changeTransition = animated ? change.transition : kNoChangeTransition;
        if (change.transition != kNoChangeTransition)
            transitionKind(change.transition);
        // The old image's frame timer must not keep ticking for the new one;
        // the next draw starts whatever the new image needs.
        stopFrameTimer();
        readImage(*bytes);
        if (change.redraw) {
            if (animated)
                transitionFrames(change.frames, change.period);
            redraw();
        }
    }
    return imageBytes_;
}

ARGB Ex_Picture::fillColour(std::optional<ARGB> value) {
    return redrawProperty(*this, fillColour_, value);
}

void Ex_Picture::stopFrameTimer() {
    if (fields.window)
        KillTimer(fields.window, elementTimerId(this));
    frameTimerPeriod = 0;
}

void Ex_Picture::startFrameTimer(UINT period) {
    frameTimerPeriod = period;
    SetTimer(fields.window, elementTimerId(this), period, nullptr);
}

void Ex_Picture::paintImage(GpGraphics* graphics, const ScaledBitmap& image, float width, float height) {
    const ElementRect whole{0, 0, width, height};
    const float imageW = layoutWidth(image);
    const float imageH = layoutHeight(image);
    switch (scaleMode) {
        case scale::kNatural:
            drawImagePart(graphics, image, RectF(0, 0, imageW, imageH));
            break;
        case scale::kCentre:
            drawImageCentered(graphics, image, whole, ImageAnchor::kCentre);
            break;
        case scale::kNineSlice:
            if (IsRectEmpty(&sliceRect)) {
                drawImagePart(graphics, image, RectF(0, 0, imageW, imageH));
            } else {
                drawNineGrid(graphics, image, whole,
                             {sliceRect.left, sliceRect.top, sliceRect.right - sliceRect.left,
                              sliceRect.bottom - sliceRect.top});
            }
            break;
        default: {
            // Scaling samples beyond the image's edges; without mirrored
            // edges GDI+ blends them with transparency and the stretched
            // picture gets a soft, see-through rim.
            GpImageAttributes* raw = nullptr;
            GdipCreateImageAttributes(&raw);
            ImageAttributesPtr edges(raw);
            if (edges)
                GdipSetImageAttributesWrapMode(edges.get(), Gdiplus::WrapModeTileFlipXY, 0, FALSE);
            drawImagePart(graphics, image, RectF(0, 0, width, height), std::nullopt, edges.get());
            break;
        }
    }
}

void Ex_Picture::draw() {
    if (currentFrame == 0)
        return;
    // A disabled picture keeps its last picture (dimmed by the composition)
    // and only counts on.
    if (fields.disabled) {
        ++currentFrame;
        return;
    }
    PaintContext context;
    if (!beginDraw(this, context, std::nullopt, Commit::kClearAndShow))
        return;
    if (currentFrame > frameCount || !playing_)
        currentFrame = 1;
    GpGraphics* graphics = context.graphics;
    const float width = fields.rect.width;
    const float height = fields.rect.height;
    if (graphics) {
        if (fillColour_ != 0)
            GdipGraphicsClear(graphics, fillColour_);
        if (GpImage* image = picture()) {
            if (frameCount > 1)
                GdipImageSelectActiveFrame(image, &Gdiplus::FrameDimensionTime, static_cast<UINT>(currentFrame - 1));
            // A still image in the version made for the window's scale.
            const ScaledBitmap version = kept_ ? ScaledBitmap{image} : bitmap_.at(displayScale().factor());
            paintImage(graphics, version, width, height);
        }
        if (borderStyle != kFrameNone)
            drawFrame(graphics, {0, 0, width, height}, borderStyle);
        if (hasFocus())
            drawFrame(graphics, {0, 0, width, height}, kFrameDashed);
    }
    endDraw(this, context);

    if (frameCount < 2) {
        ++currentFrame;
        return;
    }
    // The frame just drawn stays for its own delay; then the next one comes.
    const int shown = currentFrame;
    stopFrameTimer();
    ++currentFrame;
    if (currentFrame > frameCount || !playing_)
        currentFrame = 1;
    int delay = kDefaultDelay;
    if (!frameDelays.empty())
        delay = frameDelays[std::min<std::size_t>(static_cast<std::size_t>(shown - 1), frameDelays.size() - 1)];
    startFrameTimer(static_cast<UINT>(std::max(delay, 0) * 10));
}

int Ex_Picture::eventProc(ElementHandle, int code, intptr_t, intptr_t) {
    switch (code) {
        case event::kDestroyed:
            if (playing_)
                stopFrameTimer();
            frameTimerPeriod = 0;
            playing_ = 0;
            releaseImage();
            frameDelays.clear();
            imageBytes_.clear();
            break;
        case event::kTimer:
            // While a new image fades in, its transition owns the picture.
            if (changeTransition != kNoChangeTransition)
                break;
            if (playing_ && frameCount > 0) {
                draw();
            } else {
                stopFrameTimer();
            }
            break;
        case event::kRedraw:
        case event::kShown:
            draw();
            break;
        case event::kTransitionFinished:
            transitionFrames(0);
            changeTransition = kNoChangeTransition;
            break;
        default:
            break;
    }
    return kNotHandled;
}

void Ex_Picture::describeAccessible(AccessibleDescription& description) {
    Ex_Element::describeAccessible(description);
    description.role = ROLE_SYSTEM_GRAPHIC;
    description.name = description.description;
}

}  // namespace ex
