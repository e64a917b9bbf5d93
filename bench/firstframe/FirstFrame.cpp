// The floor of the wizard's start-up: its first page drawn without the engine.
// It starts GDI+, decodes skin A, the push button, the check box and the
// caption buttons from the bytes the installer carries, as the installer
// decodes them (ex::loadBitmap: a premultiplied copy), makes the page's three
// fonts once each, draws the skin, its frame, the footer, the check box with
// the focus frame the page starts with, the link, the button and the two
// caption buttons into one 32-bit DIB in a single pass, presents that once
// with UpdateLayeredWindow and shows the window.
// Nothing else: no element tree, no surfaces, no composition, no single-
// instance check, no opening effect. scripts/bench.sh times it, and reads its
// peak memory, as it does the installer's; its picture is the wizard's first
// page.
//
// The three texts draw in the faces the wizard asks for: the check box's
// caption in the engine's default family ("宋体" on the machines that run the
// benchmarks, whose caption face is "Tahoma") 12 px bold, the link in
// "微软雅黑" 12 px bold and the button's caption in "微软雅黑" 11 px.
//
// With --all-pages it goes on, once the window shows, to what the wizard does
// next: the three hidden pages' texts and images (the logo, the options,
// the progress bar, the finish page) drawn once each into the same DIB, the
// fonts they need made once each, never shown. That variant pays what this
// platform asks for the pages that are built but not shown (the faces'
// glyphs, the icons decoded), so the wizard's memory once its hidden pages
// are built can be told apart from what any program showing them pays.
//
// At another scale it draws what the wizard draws there: each picture's
// version for that scale (ex::ImageSet::pick: at 200 % the 2x artwork),
// decoded as the engine decodes it, the sprite sheets' cells cut on the
// pixels the engine cuts them on, the window's outline and clip made in
// screen pixels, and the texts at the fonts' pixel size for the scale.
//
// Built as first-frame-mapped.exe it is linked as the installer is: its
// sections page-aligned in the file, so that Wine maps the image instead of
// reading it whole into fresh memory, and the payload archive carried in its
// constant data beside the same artwork. With --unpack that variant reads
// every byte of the archive once, after the hidden pages, as unpacking reads
// them from the installer's image. Those two pay what the platform asks of
// an image that is mapped: the pages of the file the loader and the reads
// bring in, however much of them a program uses.
//
//   first-frame.exe [--all-pages] [scale]   scale in percent (100 or 200):
//                                           the same picture at 96 or 192 dpi
//   first-frame-mapped.exe [--all-pages] [--unpack] [scale]
#include "bench/floor/FloorCanvas.h"
#include "bench/floor/FloorWindow.h"
#include "resources/Artwork.h"
#include "ui/core/DisplayScale.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/GdiHandles.h"
#include "ui/core/Image.h"
#ifdef QN_FLOOR_CARRIES_PAYLOAD
#include "resources/Payload.h"

#include <cstdint>
#endif

#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

using qn::bench::Canvas;
using qn::bench::kWindowHeight;
using qn::bench::kWindowWidth;

// A picture's version for the drawing's scale, decoded once: the one the
// engine picks (ex::ImageSet::pick) and decodes the way it does (ex::loadBitmap:
// a premultiplied copy).
struct Version {
    ex::BitmapPtr bitmap;
    float density = 1.0f;

    Version(const ex::ImageSet& set, float scale, ex::ImageStart start = ex::ImageStart::kWholeFile) {
        const std::size_t index = set.pick(scale);
        bitmap = ex::loadBitmap(set.versions[index], start);
        density = ex::kImageDensities[index];
    }
    ex::ScaledBitmap scaled() const { return {bitmap.get(), density}; }
};

// The first cell of a sprite sheet's version, cut by the engine's own rule
// (ex::cutSpriteCell).
ex::ScaledBitmap firstCell(const Version& sheet, ex::BitmapPtr& cell, int width, int height) {
    cell = ex::cutSpriteCell(sheet.scaled(), {.pitch = width, .width = width, .height = height}, 0);
    return {cell.get(), sheet.density};
}

// The decoded artwork of the first page, each image decoded once.
struct Artwork {
    explicit Artwork(float scale)
        : skin(quillnest::resources::skinImageA(), scale),
          pushButton(quillnest::resources::pushButtonSkin(), scale),
          // Both sprite sheets are stored from their IHDR chunk on.
          checkBox(quillnest::resources::checkBoxSprite(), scale, ex::ImageStart::kPngHeaderChunk),
          caption(quillnest::resources::captionButtonSprite(), scale, ex::ImageStart::kPngHeaderChunk) {
        // The normal face, the sheet's first 13 x 28 cell, which the nine-grid
        // stretches; the unticked box, the first 17 x 17 cell.
        buttonFace = firstCell(pushButton, buttonCell, 13, 28);
        boxFace = firstCell(checkBox, boxCell, 17, 17);
    }
    Version skin;
    Version pushButton;
    Version checkBox;
    Version caption;
    ex::BitmapPtr buttonCell;
    ex::BitmapPtr boxCell;
    ex::ScaledBitmap buttonFace;
    ex::ScaledBitmap boxFace;
};

ex::FontPtr makeFont(const wchar_t* family, float size, int style) {
    GpFontFamily* raw = nullptr;
    if (GdipCreateFontFamilyFromName(family, nullptr, &raw) != Gdiplus::Ok)
        return nullptr;
    const ex::FontFamilyPtr owned(raw);
    GpFont* font = nullptr;
    GdipCreateFont(raw, size, style, Gdiplus::UnitPixel, &font);
    return ex::FontPtr(font);
}

// The page's three fonts at the drawing's scale, each made once.
struct Fonts {
    explicit Fonts(float scale)
        : option(makeFont(L"宋体", 12 * scale, Gdiplus::FontStyleBold)),
          link(makeFont(L"微软雅黑", 12 * scale, Gdiplus::FontStyleBold)),
          button(makeFont(L"微软雅黑", 11 * scale, Gdiplus::FontStyleRegular)) {}
    ex::FontPtr option;
    ex::FontPtr link;
    ex::FontPtr button;
};

// A format that never wraps, aligned as given in both directions.
ex::StringFormatPtr makeFormat(Gdiplus::StringAlignment horizontal) {
    GpStringFormat* raw = nullptr;
    GdipCreateStringFormat(Gdiplus::StringFormatFlagsNoWrap, LANG_NEUTRAL, &raw);
    ex::StringFormatPtr format(raw);
    GdipSetStringFormatAlign(raw, horizontal);
    GdipSetStringFormatLineAlign(raw, Gdiplus::StringAlignmentCenter);
    GdipSetStringFormatTrimming(raw, Gdiplus::StringTrimmingNone);
    return format;
}

// The fonts are made at the drawing's pixel size, as the wizard makes them,
// so a text is drawn without the world transform, in a box scaled by hand.
void fillText(GpGraphics* g, const wchar_t* text, GpFont* font, ARGB colour, const RectF& box, GpStringFormat* format) {
    GpSolidFill* raw = nullptr;
    GdipCreateSolidFill(colour, &raw);
    const ex::BrushPtr brush = ex::asBrush(raw);
    Gdiplus::GpMatrix* matrix = nullptr;
    GdipCreateMatrix(&matrix);
    const ex::MatrixPtr transform(matrix);
    GdipGetWorldTransform(g, matrix);
    REAL m[6] = {1, 0, 0, 1, 0, 0};
    GdipGetMatrixElements(matrix, m);
    if (m[0] == 1 && m[3] == 1) {
        GdipDrawString(g, text, -1, font, &box, format, raw);
        return;
    }
    const RectF scaled(box.X * m[0], box.Y * m[3], box.Width * m[0], box.Height * m[3]);
    GdipResetWorldTransform(g);
    GdipDrawString(g, text, -1, font, &scaled, format, raw);
    GdipSetWorldTransform(g, matrix);
}

// A rounded rectangle of layout pixels as a region of screen pixels, its
// rounding made at the screen's resolution, as the window host makes it.
ex::RegionPtr roundedRegion(const ex::DisplayScale& scale, int left, int top, int right, int bottom, int corner) {
    const int ellipse = scale.lengthToPixels(static_cast<float>(corner));
    ex::GdiObject<HRGN> gdi(CreateRoundRectRgn(scale.toPixels(left), scale.toPixels(top), scale.toPixels(right),
                                               scale.toPixels(bottom), ellipse, ellipse));
    GpRegion* region = nullptr;
    GdipCreateRegionHrgn(gdi.get(), &region);
    return ex::RegionPtr(region);
}

// Clips to a region of screen pixels whatever the world transform.
void clipToPixels(GpGraphics* g, GpRegion* region, float scale) {
    GdipResetWorldTransform(g);
    GdipSetClipRegion(g, region, Gdiplus::CombineModeReplace);
    GdipScaleWorldTransform(g, scale, scale, Gdiplus::MatrixOrderPrepend);
}

// The whole first page in one pass, in the wizard's coordinates (a world
// transform scales them); every colour and rectangle is the wizard's.
void drawFirstPage(GpGraphics* g, const Artwork& art, const Fonts& fonts, const ex::DisplayScale& displayScale) {
    const float W = kWindowWidth;
    const float H = kWindowHeight;
    const float scale = displayScale.factor();
    GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
    GdipSetTextRenderingHint(g, Gdiplus::TextRenderingHintAntiAliasGridFit);
    GdipScaleWorldTransform(g, scale, scale, Gdiplus::MatrixOrderPrepend);

    // The skin, stretched into the rounded body, and the two outlines of the frame.
    const ex::RegionPtr body = roundedRegion(displayScale, 6, 6, kWindowWidth - 5, kWindowHeight - 5, 4);
    clipToPixels(g, body.get(), scale);
    ex::drawImagePart(g, art.skin.scaled(), {5, 5, W - 10, H - 10});
    GdipResetClip(g);
    ex::drawRoundedRect(g, {6, 6, W - 12, H - 12}, 7, 0xCC606060, Gdiplus::DashStyleSolid);
    ex::drawRoundedRect(g, {7, 7, W - 14, H - 14}, 6, 0x66FFFFFF, Gdiplus::DashStyleSolid);

    // The controls stay inside the frame.
    const ex::RegionPtr inside = roundedRegion(displayScale, 7, 7, kWindowWidth - 6, kWindowHeight - 6, 3);
    clipToPixels(g, inside.get(), scale);
    // The footer: a translucent white rounded box along the bottom.
    ex::fillRoundedRect(g, {1, 271, 448, 68}, 6, 0x96FFFFFF);
    ex::drawRoundedRect(g, {1, 271, 448, 68}, 6, 0x96FFFFFF, Gdiplus::DashStyleSolid);
    // The check box, unticked, and its caption.
    // Its first 17 x 17 cell centred on the glyph's place (19, 289, 20, 24).
    ex::drawImagePart(g, art.boxFace, {21, 293, 17, 17});
    const ex::StringFormatPtr near = makeFormat(Gdiplus::StringAlignmentNear);
    const ex::StringFormatPtr centred = makeFormat(Gdiplus::StringAlignmentCenter);
    fillText(g, L"同意用户协议", fonts.option.get(), 0xFE808080, RectF(15 + 24, 284, 115 - 25, 32), near.get());
    // The wizard starts with the focus on the check box: the dashed frame
    // around its caption's box as the wizard measures it (72 x 17 pixels).
    ex::drawFrame(g, {37, 290, 77, 22}, ex::kFrameDashed);
    // The link.
    fillText(g, L"用户协议", fonts.link.get(), 0xFE287AC9, RectF(118 + 2, 284, 70 - 4, 32), near.get());
    // "下一步", disabled, so at half its alpha: the button's first cell
    // stretched by its nine-grid, and its caption. Halved one by one rather
    // than together, the caption's pixels differ from the wizard's by a few
    // levels (85 pixels, at most 43 of 255); every other pixel is the same.
    ex::drawNineGrid(g, art.buttonFace, {335, 287, 100, 32}, {5, 5, 3, 15}, 128);
    fillText(g, L"下一步", fonts.button.get(), 0x64808080, RectF(335 + 1, 287 - 1, 100 - 2, 32 - 2), centred.get());
    // Minimise and close.
    ex::drawImagePart(g, art.caption.scaled(), {377, 7, 28, 19}, RectF(294, 2, 28, 19));
    ex::drawImagePart(g, art.caption.scaled(), {405, 7, 39, 19}, RectF(0, 2, 39, 19));
    GdipResetClip(g);
}

// The hidden pages' pictures, in the wizard's coordinates, one after another
// over the same pixels: what they cost is the glyphs and images, not where
// they go.
void drawHiddenPages(GpGraphics* g, const Fonts& fonts, float scale) {
    const Version logo(quillnest::resources::logo(), scale);
    const Version folderIcon(quillnest::resources::folderIcon(), scale);
    const Version completionIcon(quillnest::resources::completionIcon(), scale);
    const ex::FontPtr title = makeFont(L"微软雅黑", 26 * scale, Gdiplus::FontStyleBold);
    const ex::FontPtr launch = makeFont(L"微软雅黑", 14 * scale, Gdiplus::FontStyleRegular);
    const ex::StringFormatPtr near = makeFormat(Gdiplus::StringAlignmentNear);
    const ex::StringFormatPtr centred = makeFormat(Gdiplus::StringAlignmentCenter);
    ex::drawImagePart(g, logo.scaled(), {15, 20, 230, 60});
    // The options page.
    ex::fillRoundedRect(g, {15, 92, 420, 180}, 6, 0x50FFFFFF);
    ex::drawRoundedRect(g, {15, 92, 420, 180}, 6, 0x96C0C0C0, Gdiplus::DashStyleSolid);
    ex::drawImagePart(g, folderIcon.scaled(), {40, 120, 26, 26});
    fillText(g, L"D:\\墨舟", fonts.link.get(), 0xFE808080, RectF(77, 120, 271, 26), near.get());
    const struct {
        const wchar_t* text;
        RectF box;
    } options[] = {
        {L"桌面快捷方式", RectF(94, 160, 106, 28)}, {L"开始菜单组件", RectF(239, 160, 106, 28)},
        {L"程序注册表", RectF(94, 190, 106, 28)},   {L"开机启动项", RectF(239, 190, 106, 28)},
        {L"访问软件官网", RectF(84, 210, 81, 28)},  {L"关注新浪微博", RectF(194, 210, 81, 28)},
        {L"加入QQ交流群", RectF(304, 210, 81, 28)},
    };
    for (const auto& option : options)
        fillText(g, option.text, fonts.option.get(), 0xFE808080, option.box, near.get());
    fillText(g, L"至少需要大约8M以上的可用磁盘空间！", fonts.link.get(), 0x640060C0, RectF(75, 225, 236, 28),
             near.get());
    for (const auto& [text, box] :
         {std::pair{L"上一步", RectF(226, 286, 98, 30)}, std::pair{L"开始安装", RectF(336, 286, 98, 30)},
          std::pair{L"选择", RectF(361, 119, 48, 28)}}) {
        fillText(g, text, fonts.button.get(), 0xC8808080, box, centred.get());
    }
    // The progress page's bar, empty.
    ex::fillRoundedRect(g, {15, 285, 420, 30}, 6, 0xC8FFFFFF);
    ex::drawRoundedRect(g, {15, 285, 420, 30}, 6, 0x96C0C0C0, Gdiplus::DashStyleSolid);
    // The finish page.
    ex::drawImagePart(g, completionIcon.scaled(), {177, 50, 96, 96});
    fillText(g, L"安装完成", title.get(), 0x640060C0, RectF(0, 160, 450, 34), centred.get());
    fillText(g, L"立即体验软件", launch.get(), 0xC8808080, RectF(76, 259, 298, 48), centred.get());
    GdipFlush(g, Gdiplus::FlushIntentionSync);
}

#ifdef QN_FLOOR_CARRIES_PAYLOAD
// Reads the payload archive's bytes once, the least an unpacking does with
// them; the sum goes where the compiler cannot drop the reads.
std::uint32_t readPayload() {
    std::uint32_t sum = 0;
    for (const std::uint8_t byte : quillnest::resources::payloadArchive())
        sum += byte;
    return sum;
}
#endif

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR line, int) {
    const std::string_view arguments = line ? line : "";
    const bool allPages = arguments.find("--all-pages") != std::string_view::npos;
    const std::size_t digits = arguments.find_first_of("0123456789");
    const int percent = digits == std::string_view::npos ? 100 : std::atoi(line + digits);
    const ex::DisplayScale displayScale(ex::DisplayScale::kLayoutDpi * (percent > 0 ? percent : 100) / 100);
    const float scale = displayScale.factor();
    const qn::bench::GdiplusSession gdiplus;
    HWND window = qn::bench::createFloorWindow(instance, L"first frame", WS_EX_LAYERED);
    if (!window)
        return 0;
    const Artwork art(scale);
    const Fonts fonts(scale);
    const Canvas canvas(displayScale.lengthToPixels(kWindowWidth), displayScale.lengthToPixels(kWindowHeight));
    GpGraphics* raw = nullptr;
    GdipCreateFromHDC(canvas.dc.get(), &raw);
    const ex::GraphicsPtr graphics(raw);
    drawFirstPage(graphics.get(), art, fonts, displayScale);
    GdipFlush(graphics.get(), Gdiplus::FlushIntentionSync);
    qn::bench::present(window, canvas,
                       {displayScale.toPixels(qn::bench::kWindowX), displayScale.toPixels(qn::bench::kWindowY)});
    ShowWindow(window, SW_SHOWNORMAL);
    if (allPages) {
        GdipResetWorldTransform(graphics.get());
        GdipScaleWorldTransform(graphics.get(), scale, scale, Gdiplus::MatrixOrderPrepend);
        drawHiddenPages(graphics.get(), fonts, scale);
    }
#ifdef QN_FLOOR_CARRIES_PAYLOAD
    if (arguments.find("--unpack") != std::string_view::npos) {
        volatile const std::uint32_t sum = readPayload();
        static_cast<void>(sum);
    }
#endif
    return qn::bench::runMessageLoop();
}
