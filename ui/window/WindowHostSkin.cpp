// Ex_Window: the skin behind the elements (background image or colour, edge
// fade, frame, drop shadow, window region), the caption buttons and their
// places, and the cross-fade from the previous picture when the skin changes.
//
// Everything is drawn into the back buffer (premultiplied BGRA shared between
// GDI and GDI+), copied into the background cache, and the elements are then
// composed on top. Window layout coordinates throughout (W and H are `size`),
// drawn through a world transform of the window's scale; the regions, made
// by GDI, are made in screen pixels.
#include "ui/window/WindowHost.h"

#include "base/Text.h"
#include "ui/core/CaptionButton.h"
#include "ui/core/Color.h"
#include "ui/core/Contrast.h"
#include "ui/core/Dispatch.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Engine.h"
#include "ui/core/Image.h"
#include "ui/core/Paint.h"
#include "ui/window/Label.h"
#include "ui/window/Picture.h"

#include <dwmapi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ex {
namespace {

constexpr COLORREF kPlainBackground = RGB(255, 255, 255);
constexpr UINT kCrossFadePeriodMs = 50;
constexpr int kCrossFadeStep = 51;

using Region = GdiObject<HRGN>;

RegionPtr gdiplusRegion(HRGN region) {
    GpRegion* out = nullptr;
    if (region)
        GdipCreateRegionHrgn(region, &out);
    return RegionPtr(out);
}

// CreateRoundRectRgn wants the ellipse size; a square frame asks for 0. The
// rectangle and the corner are layout pixels; the region is in screen pixels,
// its rounding made at the screen's resolution rather than enlarged.
HRGN roundPixelRegion(const DisplayScale& scale, int left, int top, int right, int bottom, int corner) {
    const int ellipse = scale.lengthToPixels(static_cast<float>(corner));
    return CreateRoundRectRgn(scale.toPixels(left), scale.toPixels(top), scale.toPixels(right), scale.toPixels(bottom),
                              ellipse, ellipse);
}

RegionPtr roundRegion(const DisplayScale& scale, int left, int top, int right, int bottom, int corner) {
    Region gdi(roundPixelRegion(scale, left, top, right, bottom, corner));
    return gdiplusRegion(gdi.get());
}

// Sets a clip of screen pixels, whatever the graphics' world transform: GDI+
// would take a region given under a transform as world coordinates.
void clipToPixels(GpGraphics* graphics, GpRegion* region) {
    Gdiplus::GpMatrix* saved = nullptr;
    GdipCreateMatrix(&saved);
    MatrixPtr owned(saved);
    if (owned)
        GdipGetWorldTransform(graphics, owned.get());
    GdipResetWorldTransform(graphics);
    GdipSetClipRegion(graphics, region, Gdiplus::CombineModeReplace);
    if (owned)
        GdipSetWorldTransform(graphics, owned.get());
}

// Which edges of the image fade into the background colour.
enum class FadedEdges { BottomRight, All };

void fillEdgeFade(GpGraphics* graphics, const ElementRect& r, COLORREF colour, FadedEdges edges) {
    const float dx = r.width <= 100 ? r.width / 2 : 100;
    const float dy = r.height <= 100 ? r.height / 2 : 100;
    const ARGB opaque = argbColor(colour);
    const ARGB clear = argbColor(colour, 0);
    if (edges == FadedEdges::All) {
        fillGradient(graphics, {r.x - 6, r.y - 6, r.width, dy}, opaque, clear, Gdiplus::LinearGradientModeVertical);
        fillGradient(graphics, {r.x - 6, r.y - 6, dx, r.height}, opaque, clear, Gdiplus::LinearGradientModeHorizontal);
    }
    fillGradient(graphics, {r.x, r.y + r.height - dy, r.width, dy + 1}, clear, opaque,
                 Gdiplus::LinearGradientModeVertical);
    fillGradient(graphics, {r.x + r.width - dx, r.y, dx + 1, r.height}, clear, opaque,
                 Gdiplus::LinearGradientModeHorizontal);
}

// The average colour of the image drawn over black, as a Windows RGB value.
// GDI+ converts through an HBITMAP so that partly transparent pixels count as
// darkened, exactly as the picture would look over a black window.
int derivedColour(GpImage* image) {
    HBITMAP converted = nullptr;
    GdipCreateHBITMAPFromBitmap(reinterpret_cast<GpBitmap*>(image), &converted, 0);
    GdiObject<HBITMAP> owned(converted);
    if (!owned)
        return -1;
    BITMAP info{};
    GetObjectW(owned.get(), sizeof(info), &info);
    const int w = info.bmWidth;
    const int h = info.bmHeight;
    if (w <= 0 || h <= 0)
        return -1;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = w;
    header.bmiHeader.biHeight = -h;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    MemoryDC dc(CreateCompatibleDC(nullptr));
    GetDIBits(dc.get(), owned.get(), 0, static_cast<UINT>(h), pixels.data(), &header, DIB_RGB_COLORS);
    std::uint64_t red = 0, green = 0, blue = 0;
    for (std::uint32_t p : pixels) {
        red += (p >> 16) & 0xFF;
        green += (p >> 8) & 0xFF;
        blue += p & 0xFF;
    }
    const std::uint64_t count = pixels.size();
    return static_cast<int>(RGB(red / count, green / count, blue / count));
}

// Redraws the picture drawn so far at the window's opacity: a layered window's
// translucency is baked into its pixels, since UpdateLayeredWindow presents
// with a constant alpha of 255. Pixel for pixel, under no transform.
void applyOpacity(DibSurface& buffer, int opacity) {
    if (opacity >= 255 || !buffer.graphics())
        return;
    GdipFlush(buffer.graphics(), Gdiplus::FlushIntentionSync);
    const INT stride = buffer.width() * 4;
    std::vector<BYTE> copy(static_cast<std::size_t>(stride) * buffer.height());
    GdiFlush();
    std::memcpy(copy.data(), buffer.bits(), copy.size());
    GpBitmap* picture = nullptr;
    GdipCreateBitmapFromScan0(buffer.width(), buffer.height(), -stride, PixelFormat32bppPARGB,
                              copy.data() + static_cast<std::ptrdiff_t>(buffer.height() - 1) * stride, &picture);
    BitmapPtr owned(picture);
    GdipResetClip(buffer.graphics());
    GdipGraphicsClear(buffer.graphics(), 0);
    Gdiplus::GpMatrix* saved = nullptr;
    GdipCreateMatrix(&saved);
    MatrixPtr transform(saved);
    if (transform)
        GdipGetWorldTransform(buffer.graphics(), transform.get());
    GdipResetWorldTransform(buffer.graphics());
    drawImageAlpha(buffer.graphics(), picture,
                   {0, 0, static_cast<float>(buffer.width()), static_cast<float>(buffer.height())},
                   std::max(opacity, 0));
    if (transform)
        GdipSetWorldTransform(buffer.graphics(), transform.get());
}

// A background without an image takes the window's opacity exactly (255 when
// plain), not the element colour rule that turns 255 into 254.
ARGB plainFill(COLORREF colour, int alpha) {
    const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
    return (a << 24) | (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

// The window's title as GBK text.
std::string windowTitle(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring title(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    title.resize(static_cast<std::size_t>(GetWindowTextW(window, title.data(), length + 1)));
    return toAnsi(title);
}

}  // namespace

DecodedSkin decodeSkin(const ImageSet& bytes) {
    DecodedSkin decoded{.image = ScaledImage(bytes)};
    if (decoded.image)
        decoded.colour = derivedColour(decoded.image.get());
    return decoded;
}

void Ex_Window::createCaption() {
    ownedCaptionButtons_.clear();
    captionButtons.clear();
    ownedIcon_.reset();
    ownedTitle_.reset();
    iconElement = titleElement = nullptr;
    if (captionFlags & caption::kIcon) {
        auto icon = std::make_unique<Element<Ex_Picture>>();
        // Not focusable: Tab and clicks belong to the controls, and a click on
        // the icon drags the window like one on the caption.
        // Above 96 dpi the large icon, drawn down to the caption's 16 x 16
        // layout pixels, instead of the small one enlarged.
        const IconSize size = scale.factor() > 1.0f ? IconSize::kBig : IconSize::kSmall;
        if (icon->createFromIcon(window, 11, 11, 16, 16, getWindowIcon(window, size))) {
            icon->focusable(0);
            iconElement = icon.get();
            ownedIcon_ = std::move(icon);
        }
    }
    if (captionFlags & caption::kTitle) {
        auto title = std::make_unique<Element<Ex_Label>>();
        const int x = (captionFlags & caption::kIcon) ? 28 : 11;
        if (title->create(window, x, 10, std::max(static_cast<int>(size.cx) - x - 12, 1), 18, windowTitle(window),
                          {.textColour = argbColor(RGB(255, 255, 255), 250)})) {
            titleElement = title.get();
            ownedTitle_ = std::move(title);
        }
    }
    int x = size.cx - 12;
    for (int bit : {caption::kClose, caption::kMaximize, caption::kMinimize, caption::kExtra1, caption::kExtra2,
                    caption::kExtra3, caption::kExtra4}) {
        if (!(captionFlags & bit))
            continue;
        const int width = bit == caption::kClose ? 39 : 28;
        x -= width;
        auto button = std::make_unique<Element<Ex_CaptionButton>>();
        if (ElementHandle created = button->create(window, x, 7, width, 19, bit)) {
            captionButtons.push_back(created);
            ownedCaptionButtons_.push_back(std::move(button));
        }
    }
}

void Ex_Window::layoutCaption() {
    if (!(captionFlags & (caption::kIcon | caption::kTitle | caption::kAllButtons)))
        return;
    int x = size.cx - 5;
    if (captionFlags & caption::kClose)
        x -= 12;
    // A copy: moving sends events, whose handlers may destroy a button and
    // with it its entry in the list.
    const std::vector<ElementHandle> buttons = captionButtons;
    for (ElementHandle button : buttons) {
        x -= 28;
        if (isLive(button))
            button->move({.x = static_cast<float>(x), .y = 7.0f});
    }
    if (isLive(titleElement)) {
        // The title runs up to the left-most caption button, so that a long
        // one is cut there instead of running under the buttons.
        const float titleX = (captionFlags & caption::kIcon) ? 28.0f : 11.0f;
        const float right = captionButtons.empty() ? static_cast<float>(size.cx - 12) : static_cast<float>(x);
        titleElement->move({.x = titleX, .y = 10.0f, .width = std::max(right - titleX, 1.0f), .height = 20.0f});
    }
}

HRGN Ex_Window::plainWindowRegion() const {
    if (frameStyle == frame::kNone)
        return nullptr;
    const int c = IsZoomed(window) ? 5 : 6;
    const int corner = frameStyle == frame::kSquare ? 0 : 5;
    return roundPixelRegion(scale, c, c, size.cx - c + 1, size.cy - c + 1, corner);
}

void Ex_Window::enableBlur(const RECT& rect, int corner) {
    if (engine().osMajorVersion != 6 || frameStyle == frame::kNone || !layered() || !window)
        return;
    BOOL composition = FALSE;
    if (FAILED(DwmIsCompositionEnabled(&composition)) || !composition)
        return;
    Region region(roundPixelRegion(scale, rect.left, rect.top, rect.right, rect.bottom, corner));
    DWM_BLURBEHIND blur{};
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blur.fEnable = TRUE;
    blur.hRgnBlur = region.get();
    DwmEnableBlurBehindWindow(window, &blur);
}

void Ex_Window::enableBlur() {
    enableBlur({6, 6, size.cx - 5, size.cy - 5}, 6);
}

bool Ex_Window::BackgroundKey::sameAs(const BackgroundKey& other) const {
    const bool sameImage = image == other.image && (!image || (!imageAlive.expired() && !other.imageAlive.expired()));
    return sameImage && colour == other.colour && dpi == other.dpi && size.cx == other.size.cx &&
           size.cy == other.size.cy && frameStyle == other.frameStyle && imageLayout == other.imageLayout &&
           innerBorder == other.innerBorder && opacity == other.opacity && layered == other.layered &&
           dropShadow == other.dropShadow && shadowColour == other.shadowColour &&
           EqualRect(&sliceRect, &other.sliceRect) != FALSE && contrast == other.contrast;
}

Ex_Window::BackgroundKey Ex_Window::backgroundKey() const {
    return {.image = backgroundImage.get(),
            .imageAlive = backgroundImage.watch(),
            .colour = backgroundColour,
            .dpi = scale.dpi(),
            .size = pixelSize,
            .frameStyle = frameStyle,
            .imageLayout = imageLayout,
            .innerBorder = innerBorder,
            .opacity = opacity,
            .layered = layered(),
            .dropShadow = (captionFlags & caption::kDropShadow) != 0,
            .shadowColour = shadowColour,
            .sliceRect = sliceRect,
            .contrast = contrastGeneration()};
}

bool Ex_Window::showKeptBackground(const BackgroundKey& key) {
    if (shownBackground_ && shownBackground_->sameAs(key))
        return true;
    const auto kept = std::find_if(keptBackgrounds_.begin(), keptBackgrounds_.end(),
                                   [&](const KeptBackground& k) { return k.key.sameAs(key); });
    if (kept == keptBackgrounds_.end())
        return false;
    KeptBackground taken = std::move(*kept);
    keptBackgrounds_.erase(kept);
    keepShownBackground();
    background = std::move(taken.pixels);
    shownBackground_ = std::move(taken.key);
    return true;
}

void Ex_Window::keepShownBackground() {
    if (!shownBackground_)
        return;
    keptBackgrounds_.insert(keptBackgrounds_.begin(), {std::move(*shownBackground_), std::move(background)});
    shownBackground_.reset();
}

DibSurface Ex_Window::surfaceToRender() {
    // Two skins take turns in a wizard: the one shown and one kept.
    constexpr std::size_t kKeptBackgrounds = 1;
    DibSurface surface;
    while (keptBackgrounds_.size() > kKeptBackgrounds) {
        surface = std::move(keptBackgrounds_.back().pixels);
        keptBackgrounds_.pop_back();
    }
    if (surface.width() == pixelSize.cx && surface.height() == pixelSize.cy)
        return surface;
    return DibSurface(pixelSize.cx, pixelSize.cy);
}

void Ex_Window::forgetBackgrounds() {
    shownBackground_.reset();
    keptBackgrounds_.clear();
}

void Ex_Window::renderSkinBackground() {
    // A background callback may draw anything at any time: nothing it drew
    // is kept, and nothing kept stands in for it.
    std::optional<BackgroundKey> key;
    if (!callbacks.onPaintBackground)
        key = backgroundKey();
    if (!key || !showKeptBackground(*key)) {
        if (key && shownBackground_) {
            keepShownBackground();
            background = surfaceToRender();
        } else if (!key) {
            shownBackground_.reset();
        }
        paintSkinBackground();
        shownBackground_ = std::move(key);
    }
    applyFrameShape();
}

void Ex_Window::paintSkinBackground() {
    GpGraphics* g = graphics();
    const int W = size.cx;
    const int H = size.cy;
    // The skin's version made for this window's scale; under high contrast
    // the window's colour alone, without the skin's picture.
    ScaledBitmap image = highContrast() ? ScaledBitmap{} : backgroundImage.at(scale.factor());
    COLORREF colour = backgroundColour == -1 ? kPlainBackground : static_cast<COLORREF>(backgroundColour);
    if (highContrast()) {
        const ARGB window = systemColour(SystemColour::kWindow);
        colour = RGB((window >> 16) & 0xFF, (window >> 8) & 0xFF, window & 0xFF);
    }

    GdipResetClip(g);
    GdipGraphicsClear(g, 0);
    {
        const LayoutTransform layoutUnits(g, scale);
        if (frameStyle != frame::kNone)
            paintFramedBody(g, image, colour);
        else
            paintFramelessBody(g, image, colour);

        if (callbacks.onPaintBackground)
            callbacks.onPaintBackground(window, g, W, H);

        if (frameStyle != frame::kNone)
            paintFrame(g);
    }
    GdipFlush(g, Gdiplus::FlushIntentionSync);
    GdiFlush();
    BitBlt(bgDC(), 0, 0, pixelSize.cx, pixelSize.cy, memDC(), 0, 0, SRCCOPY);
}

void Ex_Window::applyFrameShape() {
    if (frameStyle == frame::kNone)
        return;
    if (!layered())
        SetWindowRgn(window, plainWindowRegion(), TRUE);
    clipRegion = roundRegion(scale, 7, 7, size.cx - 6, size.cy - 6, frameStyle == frame::kSquare ? 0 : 3);
}

void Ex_Window::paintFramedBody(GpGraphics* g, const ScaledBitmap& image, COLORREF colour) {
    RegionPtr body = roundRegion(scale, 6, 6, size.cx - 5, size.cy - 5, frameStyle == frame::kSquare ? 0 : 4);
    if (body)
        clipToPixels(g, body.get());
    if (image) {
        GdipGraphicsClear(g, argbColor(colour));
        drawLaidOutImage(g, image, colour);
        if (layered())
            applyOpacity(backBuffer, opacity);
    } else {
        GdipGraphicsClear(g, plainFill(colour, layered() ? opacity : 255));
    }
    GdipResetClip(g);
}

void Ex_Window::drawLaidOutImage(GpGraphics* g, const ScaledBitmap& image, COLORREF colour) {
    const int W = size.cx;
    const int H = size.cy;
    const float iw = layoutWidth(image);
    const float ih = layoutHeight(image);
    switch (imageLayout) {
        case layout::kStretched:
            drawImagePart(g, image, {5, 5, static_cast<float>(W - 10), static_cast<float>(H - 10)});
            break;
        case layout::kCentred: {
            const float x = static_cast<float>(static_cast<int>((W - iw) / 2));
            const float y = static_cast<float>(static_cast<int>((H - ih) / 2));
            drawImagePart(g, image, {x, y, iw, ih});
            if (innerBorder == 1)
                fillEdgeFade(g, {x - 1, y - 1, iw + 1, ih + 1}, colour, FadedEdges::All);
            break;
        }
        default:
            drawImagePart(g, image, {5, 5, iw, ih});
            // A natural-size image sits in the top-left corner: only
            // the edges that meet the background fade.
            if (innerBorder == 1)
                fillEdgeFade(g, {0, 0, iw, ih}, colour, FadedEdges::BottomRight);
            break;
    }
}

void Ex_Window::paintFramelessBody(GpGraphics* g, const ScaledBitmap& image, COLORREF colour) {
    if (!image) {
        // A frameless window without an image still shows its colour rather
        // than leaving the whole window transparent (black when plain).
        GdipGraphicsClear(g, plainFill(colour, layered() ? opacity : 255));
    } else if (IsRectEmpty(&sliceRect)) {
        drawImagePart(g, image, {0, 0, layoutWidth(image), layoutHeight(image)});
    } else {
        drawNineGrid(
            g, image, {0, 0, static_cast<float>(size.cx), static_cast<float>(size.cy)},
            {sliceRect.left, sliceRect.top, sliceRect.right - sliceRect.left, sliceRect.bottom - sliceRect.top});
    }
}

void Ex_Window::paintFrame(GpGraphics* g) {
    const int W = size.cx;
    const int H = size.cy;
    const bool rounded = frameStyle != frame::kSquare;
    ElementRect frame{6, 6, static_cast<float>(W - 12), static_cast<float>(H - 12)};
    const auto outline = [&](const ElementRect& r, float d, ARGB c) {
        if (rounded) {
            drawRoundedRect(g, r, d, c, Gdiplus::DashStyleSolid);
        } else {
            drawFrame(g, r, c);
        }
    };
    outline(frame, 7, contrastColour(argbColor(0x606060, 204), SystemColour::kWindowText));
    adjustRect(frame, 1, 1, -2, -2);
    outline(frame, 6, contrastColour(argbColor(RGB(255, 255, 255), 102), SystemColour::kWindow));
    if (layered() && (captionFlags & caption::kDropShadow)) {
        const COLORREF shade = shadowColour == -1 ? RGB(0, 0, 0) : static_cast<COLORREF>(shadowColour);
        constexpr std::array<int, 4> kAlphas{45, 25, 10, 5};
        constexpr std::array<float, 4> kRounded{10, 12, 15, 18};
        constexpr std::array<float, 4> kSquare{1, 4, 7, 11};
        ElementRect ring{5, 5, static_cast<float>(W - 10), static_cast<float>(H - 10)};
        for (std::size_t i = 0; i < kAlphas.size(); ++i) {
            adjustRect(ring, -1, -1, 2, 2);
            drawRoundedRect(g, ring, rounded ? kRounded[i] : kSquare[i], argbColor(shade, kAlphas[i]),
                            Gdiplus::DashStyleSolid);
        }
    }
}

void Ex_Window::redrawSkin(const SkinRedraw& args) {
    if (!window || !graphics())
        return;
    if (crossFadeRunning_) {
        // A new skin during a cross-fade: the old fade ends here and hands
        // back the painting it suspended.
        KillTimer(window, reinterpret_cast<UINT_PTR>(this));
        crossFadeRunning_ = false;
        fade = {};
        if (fadeResumesPainting_)
            paintSuspended = 0;
    }
    const int outerSuspended = paintSuspended;
    paintSuspended = 1;

    Ex_Window* source = nullptr;
    if (skinSource && IsWindow(skinSource))
        source = dynamic_cast<Ex_Window*>(hostOf(skinSource));
    if (source) {
        // Shared with the source: our own image goes unless someone else
        // borrowed it, and the source may replace or drop its image without
        // leaving us a freed one.
        backgroundImage = source->backgroundImage;
        backgroundColour = source->backgroundColour;
    } else if (args.skin || !args.image.empty()) {
        DecodedSkin decoded = args.skin ? *args.skin : decodeSkin(args.image);
        backgroundImage = std::move(decoded.image);
        if (backgroundImage)
            backgroundColour = decoded.colour;
    }
    if (args.colour && *args.colour != -1)
        backgroundColour = *args.colour;

    const bool crossFade = args.mode == skin::kCrossFade;
    if (crossFade && layered()) {
        GdiFlush();
        fade = DibSurface(pixelSize.cx, pixelSize.cy);
        BitBlt(fade.dc(), 0, 0, pixelSize.cx, pixelSize.cy, memDC(), 0, 0, SRCCOPY);
    }

    renderSkinBackground();

    repaintQueue.init(window, this, graphics());
    layoutCaption();
    if (!args.quiet) {
        forEachLiveElement(*this, firstElement, [](ElementHandle e) {
            if (e->fields.visible == 1)
                dispatchEvent(e, event::kAboutToBeRendered, 0, 0);
        });
    }
    // Composing into the back buffer is part of rendering, even while an
    // effect keeps the screen frozen; only presenting waits.
    paintSuspended = 0;
    composeArea(window, wholeWindow(), *this, graphics(), Presentation::kBufferOnly);
    paintSuspended = outerSuspended;
    if (blurBehind == 1 && layered())
        enableBlur();

    if (args.mode == skin::kPresent) {
        present(window, *this, wholeWindow());
    } else if (crossFade) {
        paintSuspended = 1;
        fadeAlpha = 0;
        fadeResumesPainting_ = outerSuspended == 0;
        crossFadeRunning_ = true;
        SetTimer(window, reinterpret_cast<UINT_PTR>(this), kCrossFadePeriodMs, &Ex_Window::crossFadeTimerProc);
    }
}

void Ex_Window::onContrastChange() {
    refreshContrast();
    if (!window || drawnContrast_ == contrastGeneration())
        return;
    drawnContrast_ = contrastGeneration();
    // Every element paints its surface again in the colours now in force,
    // then the background is drawn again under them.
    forEachLiveElement(*this, firstElement, [](ElementHandle e) { dispatchEvent(e, event::kRedraw, 0, 0); });
    redrawSkin({.mode = skin::kPresent, .quiet = 1});
}

std::optional<HostSkin> Ex_Window::skin() const {
    return HostSkin{
        .frameStyle = frameStyle, .backgroundColour = backgroundColour, .backgroundImage = backgroundImage.get()};
}

void CALLBACK Ex_Window::crossFadeTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
    auto* host = dynamic_cast<Ex_Window*>(hostOf(window));
    if (host && reinterpret_cast<UINT_PTR>(host) == id) {
        host->crossFadeTick();
    } else {
        KillTimer(window, id);
    }
}

void Ex_Window::crossFadeTick() {
    if (!window)
        return;
    GdiFlush();
    SIZE windowSize = pixelSize;
    POINT origin{0, 0};
    if (layered() && fade) {
        BLENDFUNCTION whole{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(window, nullptr, nullptr, &windowSize, fade.dc(), &origin, 0, &whole, ULW_ALPHA);
    }
    fadeAlpha = std::min(fadeAlpha + kCrossFadeStep, 255);
    if (layered()) {
        if (fade) {
            BLENDFUNCTION step{AC_SRC_OVER, 0, static_cast<BYTE>(fadeAlpha), AC_SRC_ALPHA};
            GdiAlphaBlend(fade.dc(), 0, 0, pixelSize.cx, pixelSize.cy, memDC(), 0, 0, pixelSize.cx, pixelSize.cy, step);
        }
    } else if (windowDC) {
        BLENDFUNCTION step{AC_SRC_OVER, 0, static_cast<BYTE>(fadeAlpha), 0};
        GdiAlphaBlend(windowDC.get(), 0, 0, pixelSize.cx, pixelSize.cy, memDC(), 0, 0, pixelSize.cx, pixelSize.cy,
                      step);
    }
    if (fadeAlpha < 255)
        return;
    KillTimer(window, reinterpret_cast<UINT_PTR>(this));
    crossFadeRunning_ = false;
    fade = {};
    if (fadeResumesPainting_)
        paintSuspended = 0;
    if (layered())
        present(window, *this, wholeWindow());
}

}  // namespace ex
