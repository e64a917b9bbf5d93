// Linked into test builds of the installer (setup-captions.exe) and of the
// uninstaller (uninst-captions.exe), never into the shipped programs: checks
// that every text the program's windows show is drawn whole. A thread timer,
// which every message loop of both programs dispatches (the wizard's, the
// agreement viewer's, each message box's, the uninstaller's pumps), walks the
// element tree of every shown window of the thread and measures each text
// with the element's own font and string format, laid out where the
// element's paint lays it out:
//   - a label in its box (the element inset by kLabelTextInset), one line
//     placed by its vertical alignment, or wrapped lines from the box's top;
//   - a push button, skin button or check box in its content (inset by one
//     pixel), from where its layout and content hook put the caption;
//   - a text box line by line in its viewport; wider lines are fine only in
//     a box that scrolls sideways.
// A text is drawn whole when GDI+ lays out as many of its characters in that
// layout as in an unbounded one (Wine leaves out a character that does not
// fit whole), and when the ink of the text, drawn once more without a clip
// into a scratch bitmap with the element's own font, format and rendering
// hint, lies inside the clip the paint sets. Ink, not the line box: a face's
// line spacing reaches above and below its glyphs, and a box one pixel lower
// than a line still shows the whole line. A text box scrolls: only its lines'
// widths are checked against its view.
//
// Each element seen with a new text or place adds one line to the file named
// by QN_CAPTION_LOG (UTF-8, flushed at once):
//   VERDICT<TAB>WINDOW<TAB>CLASS #SERIAL<TAB>"TEXT"<TAB>MEASURES
// with VERDICT "fits", "clipped", "scrolls" (a text box's line wider than
// its view, which scrolls) or "unmeasured" (an element with text of a class
// this check does not know, which the e2e script treats as a failure), and
// MEASURES the ink's and the clip's extent in surface pixels (left-right x
// top-bottom), or a text box's widest line against its view.
#include "base/Text.h"
#include "tests/e2e/probes/ProbeLog.h"
#include "ui/core/ButtonBase.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/HostRecord.h"
#include "ui/core/Image.h"
#include "ui/core/Paint.h"
#include "ui/text/TextBox.h"
#include "ui/window/CheckBox.h"
#include "ui/window/Label.h"
#include "ui/window/Panel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using ex::ElementHandle;
using ex::ElementRect;

constexpr UINT kTickMs = 100;
// Measured widths are fractional; a line within this of its view fits.
constexpr float kTolerance = 0.5f;

void log(const std::wstring& line) {
    qn::probe::appendLine(L"QN_CAPTION_LOG", line);
}

// Line breaks shown as \r and \n, so that one element stays one log line.
std::wstring oneLine(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\r')
            out += L"\\r";
        else if (c == L'\n')
            out += L"\\n";
        else
            out += c;
    }
    return out;
}

// Long texts (a typed path) are shown by their start.
constexpr size_t kShownCharacters = 80;
std::wstring shortened(const std::wstring& text) {
    return text.size() <= kShownCharacters ? text : text.substr(0, kShownCharacters) + L"...";
}

std::wstring number(float value) {
    wchar_t text[32];
    swprintf(text, 32, L"%.1f", static_cast<double>(value));
    return text;
}

// One text as an element's paint lays it out, in surface coordinates.
struct Run {
    std::wstring text;
    GpFont* font = nullptr;
    GpStringFormat* format = nullptr;
    RectF layout;  // the rectangle the paint hands to GdipDrawString
    RectF clip;    // the clip the paint sets around it
    bool wraps = false;
};

struct Measure {
    RectF natural;     // one line unbounded, or wrapped in the layout's width
    INT laidOut = 0;   // characters GDI+ fits into the layout
    INT wholeRun = 0;  // characters it fits with no bounds
};

Measure measure(GpGraphics* graphics, const Run& run) {
    Measure out;
    const INT length = static_cast<INT>(run.text.size());
    const RectF unbounded(run.layout.X, run.layout.Y, run.wraps ? run.layout.Width : 0, 0);
    GdipMeasureString(graphics, run.text.c_str(), length, run.font, &unbounded, run.format, &out.natural, &out.wholeRun,
                      nullptr);
    RectF placed;
    GdipMeasureString(graphics, run.text.c_str(), length, run.font, &run.layout, run.format, &placed, &out.laidOut,
                      nullptr);
    return out;
}

// Pixels, right and bottom exclusive.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// A pixel whose coverage is below a quarter is antialiasing fringe, not a
// stroke a reader would miss.
constexpr BYTE kInkAlpha = 64;
// The scratch bitmap reaches this far round the text's natural extent.
constexpr int kInkMargin = 48;

// Where the text's glyphs land when drawn with no clip, as the element draws
// them (same graphics settings, scale, layout and format): surface pixels.
PixelBox inkOf(GpGraphics* reference, const Run& run, const Measure& m) {
    // A surface at another display scale than 96 dpi is drawn through a world
    // transform of that scale: the ink is looked for in its pixels.
    const float k = ex::graphicsScale(reference);
    const int width = static_cast<int>(k * std::max(run.layout.X + run.layout.Width, run.layout.X + m.natural.Width)) +
                      2 * kInkMargin;
    const int height =
        static_cast<int>(k * std::max(run.layout.Y + run.layout.Height, run.layout.Y + m.natural.Height)) +
        2 * kInkMargin;
    GpBitmap* rawBitmap = nullptr;
    GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &rawBitmap);
    const ex::BitmapPtr bitmap(rawBitmap);
    GpGraphics* rawGraphics = nullptr;
    if (bitmap)
        GdipGetImageGraphicsContext(bitmap.get(), &rawGraphics);
    const ex::GraphicsPtr graphics(rawGraphics);
    GpSolidFill* rawBrush = nullptr;
    GdipCreateSolidFill(0xFF000000u, &rawBrush);
    const ex::BrushPtr brush = ex::asBrush(rawBrush);
    if (!graphics || !brush)
        return {};
    Gdiplus::TextRenderingHint hint{};
    GdipGetTextRenderingHint(reference, &hint);
    GdipSetTextRenderingHint(graphics.get(), hint);
    Gdiplus::SmoothingMode smoothing{};
    GdipGetSmoothingMode(reference, &smoothing);
    GdipSetSmoothingMode(graphics.get(), smoothing);
    if (k != 1.0f)
        GdipScaleWorldTransform(graphics.get(), k, k, Gdiplus::MatrixOrderPrepend);
    const RectF layout(run.layout.X + kInkMargin / k, run.layout.Y + kInkMargin / k, run.layout.Width,
                       run.layout.Height);
    GdipDrawString(graphics.get(), run.text.c_str(), static_cast<INT>(run.text.size()), run.font, &layout, run.format,
                   brush.get());
    GdipFlush(graphics.get(), Gdiplus::FlushIntentionSync);

    const Gdiplus::Rect whole(0, 0, width, height);
    Gdiplus::BitmapData locked{};
    if (GdipBitmapLockBits(bitmap.get(), &whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &locked) !=
        Gdiplus::Ok)
        return {};
    PixelBox ink{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const BYTE*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride;
        for (int x = 0; x < width; ++x) {
            if (row[4 * x + 3] < kInkAlpha)
                continue;
            ink.left = std::min(ink.left, x - kInkMargin);
            ink.top = std::min(ink.top, y - kInkMargin);
            ink.right = std::max(ink.right, x - kInkMargin + 1);
            ink.bottom = std::max(ink.bottom, y - kInkMargin + 1);
        }
    }
    GdipBitmapUnlockBits(bitmap.get(), &locked);
    return ink;
}

// The pixels a clip rectangle (layout units of a surface drawn `k` times
// larger) lets through: those it covers at least half.
PixelBox pixelsOf(const RectF& clip, float k) {
    return {static_cast<int>(std::lround(clip.X * k)), static_cast<int>(std::lround(clip.Y * k)),
            static_cast<int>(std::lround((clip.X + clip.Width) * k)),
            static_cast<int>(std::lround((clip.Y + clip.Height) * k))};
}

bool inside(const PixelBox& ink, const PixelBox& clip) {
    return ink.left >= clip.left && ink.top >= clip.top && ink.right <= clip.right && ink.bottom <= clip.bottom;
}

std::wstring extent(const PixelBox& box) {
    return std::to_wstring(box.left) + L"-" + std::to_wstring(box.right) + L" x " + std::to_wstring(box.top) + L"-" +
           std::to_wstring(box.bottom);
}

RectF toRectF(const ElementRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The toolkit's drawText hands GDI+ its rectangle in whole pixels.
RectF truncated(const RectF& r) {
    return {std::trunc(r.X), std::trunc(r.Y), std::trunc(r.Width), std::trunc(r.Height)};
}

float fontHeight(GpFont* font, GpGraphics* graphics) {
    REAL height = 0;
    GdipGetFontHeight(font, graphics, &height);
    return height;
}

std::optional<Run> labelRun(ex::Ex_Label& label, GpGraphics* graphics) {
    Run run{label.textW(), label.font(), label.stringFormat()};
    if (run.text.empty() || !run.font)
        return std::nullopt;
    const ElementRect& rect = label.fields.rect;
    constexpr float inset = ex::kLabelTextInset;
    const RectF box(inset, inset, rect.width - 2 * inset, rect.height - 2 * inset);
    run.clip = toRectF(label.textClip());
    run.layout = box;
    run.wraps = label.wordWrap() != 0;
    if (run.wraps) {
        run.layout.Height = rect.height + fontHeight(run.font, graphics) + 3;
        run.layout = truncated(run.layout);
        return run;
    }
    const auto measured = static_cast<float>(label.measuredHeight);
    run.layout.Height = label.lineBoxHeight();
    switch (label.verticalAlign()) {
        case ex::valign::kCentre:
            run.layout.Y = box.Y + (box.Height - measured) / 2;
            break;
        case ex::valign::kBottom:
            run.layout.Y = box.Y + box.Height - measured - 2;
            break;
        default:
            run.layout.Y = box.Y + 2;
            break;
    }
    run.layout = truncated(run.layout);
    return run;
}

// A 1 x 1 surface for the content hook, which may draw (a check box its
// glyph): the element's own surface stays as its paint left it.
struct Scratch {
    ex::BitmapPtr bitmap;
    ex::GraphicsPtr graphics;
    Scratch() {
        GpBitmap* raw = nullptr;
        GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &raw);
        bitmap.reset(raw);
        GpGraphics* rawGraphics = nullptr;
        if (raw)
            GdipGetImageGraphicsContext(raw, &rawGraphics);
        graphics.reset(rawGraphics);
    }
};

std::optional<Run> buttonRun(ex::Ex_ButtonBase& button, GpGraphics* graphics) {
    Run run{button.captionWide(), button.font(), button.stringFormat()};
    if (run.text.empty() || !run.font)
        return std::nullopt;
    const ElementRect& rect = button.fields.rect;
    ElementRect content{0, 0, rect.width, rect.height};
    ex::adjustRect(content, 1, 1, -2, -2);
    float iconWidth = 0;
    float iconHeight = 0;
    if (const std::vector<std::uint8_t> icon = button.iconData(); !icon.empty()) {
        if (const ex::BitmapPtr decoded = ex::loadBitmap(ex::ImageBytes(icon.data(), icon.size()))) {
            iconWidth = static_cast<float>(ex::imageWidth(decoded.get()));
            iconHeight = static_cast<float>(ex::imageHeight(decoded.get()));
        }
    }
    const ElementRect measured = ex::measureText(graphics, std::wstring_view(run.text), run.font, run.format, 0,
                                                 static_cast<int>(run.text.size()), content);
    ex::ButtonContent placed =
        ex::layoutButtonContent(button.layoutMode(), content, iconWidth, iconHeight, measured.width, measured.height,
                                button.offsetX(), button.offsetY(), button.gap());
    Scratch scratch;
    ex::PaintContext context;
    context.window = button.fields.window;
    context.graphics = scratch.graphics.get();
    context.area = {0, 0, rect.width, rect.height};
    if (context.graphics)
        button.adjustContentHook(context, ex::ButtonState::kNormal, placed.caption, placed.icon);
    // As the paint draws it: from the caption's place to the content's right
    // edge, inside the content.
    ElementRect text = placed.caption;
    text.width = std::max(text.width, content.x + content.width - text.x);
    run.layout = truncated(toRectF(text));
    run.clip = toRectF(content);
    return run;
}

struct TextBoxVerdict {
    std::wstring verdict;
    float widest = 0;
    int lines = 0;
};

// Every line as the box draws it, in its own line rectangle; each must be as
// narrow as the view unless the box scrolls sideways. Lines below the view
// scroll into it.
TextBoxVerdict textBoxVerdict(ex::Ex_TextBox& box, GpGraphics* graphics) {
    TextBoxVerdict out;
    bool cut = false;
    for (int line = 1; line <= box.buffer.lineCount(); ++line) {
        std::wstring shown = ex::toWide(box.buffer.lineText(line, std::nullopt, ex::LineForm::kShown));
        if (shown.empty())
            shown = L" ";
        const ElementRect r = box.buffer.lineRect(line);
        Run run{shown, box.font, box.stringFormat.get()};
        run.layout = RectF(box.viewport.x + r.x, box.viewport.y + r.y, r.width, r.height);
        run.wraps = box.multiLine && box.scrollBars == ex::textscroll::kVertical;
        const Measure m = measure(graphics, run);
        out.widest = std::max(out.widest, m.natural.Width);
        ++out.lines;
        cut = cut || m.laidOut < m.wholeRun || m.natural.Width > box.viewport.width + kTolerance;
    }
    const bool sideways = !box.multiLine || (box.scrollBars & ex::textscroll::kHorizontal);
    out.verdict = !cut ? L"fits" : sideways ? L"scrolls" : L"clipped";
    return out;
}

std::wstring windowTitle(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

std::wstring className(ex::Ex_Element& element) {
    switch (element.fields.kind) {
        case ex::kind::kLabel:
            return L"label";
        case ex::kind::kLinkLabel:
            return L"link label";
        case ex::kind::kPushButton:
            return L"button";
        case ex::kind::kSkinButton:
            return L"skin button";
        case ex::kind::kCheckBox:
            return L"check box";
        case ex::kind::kTextBox:
            return L"text box";
        case ex::kind::kGroupBox:
            return L"group box";
        default:
            return L"kind " + std::to_wstring(element.fields.kind);
    }
}

class CaptionCheck {
public:
    CaptionCheck() { SetTimer(nullptr, 0, kTickMs, &CaptionCheck::tick); }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
    static BOOL CALLBACK visitWindow(HWND window, LPARAM self);
    void walk(HWND window, ElementHandle first);
    void check(HWND window, ex::Ex_Element& element);
    // Logs the line unless this element showed this text at this place before.
    void report(HWND window,
                ex::Ex_Element& element,
                const std::wstring& text,
                const std::wstring& verdict,
                const std::wstring& sizes);

    std::set<std::wstring> seen_;
};

CaptionCheck* running = nullptr;

void CALLBACK CaptionCheck::tick(HWND, UINT, UINT_PTR, DWORD) {
    if (running)
        EnumThreadWindows(GetCurrentThreadId(), &CaptionCheck::visitWindow, reinterpret_cast<LPARAM>(running));
}

BOOL CALLBACK CaptionCheck::visitWindow(HWND window, LPARAM self) {
    if (!IsWindowVisible(window))
        return TRUE;
    if (ex::Ex_HostRecord* host = ex::hostOf(window))
        reinterpret_cast<CaptionCheck*>(self)->walk(window, host->firstElement);
    return TRUE;
}

// Shown elements only: an element is drawn when it and every element it
// sits in are visible.
void CaptionCheck::walk(HWND window, ElementHandle first) {
    for (ElementHandle element = first; element; element = element->fields.nextSibling) {
        if (element->fields.visible != 1)
            continue;
        check(window, *element);
        walk(window, element->fields.firstChild);
    }
}

void CaptionCheck::check(HWND window, ex::Ex_Element& element) {
    GpGraphics* graphics = element.fields.surfaceGraphics.get();
    if (!graphics)
        return;
    std::optional<Run> run;
    if (auto* label = dynamic_cast<ex::Ex_Label*>(&element)) {
        run = labelRun(*label, graphics);
    } else if (auto* button = dynamic_cast<ex::Ex_ButtonBase*>(&element)) {
        run = buttonRun(*button, graphics);
    } else if (auto* box = dynamic_cast<ex::Ex_TextBox*>(&element)) {
        if (box->buffer.byteLength() == 0)
            return;
        const TextBoxVerdict v = textBoxVerdict(*box, graphics);
        const std::wstring sizes = L"widest line " + number(v.widest) + L" in a view of " +
                                   number(box->viewport.width) + L", " + std::to_wstring(v.lines) + L" lines";
        report(window, element, ex::toWide(box->buffer.lineText(1)), v.verdict, sizes);
        return;
    } else if (auto* group = dynamic_cast<ex::Ex_GroupBox*>(&element); group && !group->captionW().empty()) {
        report(window, element, group->captionW(), L"unmeasured", L"");
        return;
    }
    if (!run)
        return;
    const Measure m = measure(graphics, *run);
    const PixelBox ink = inkOf(graphics, *run, m);
    const PixelBox clip = pixelsOf(run->clip, ex::graphicsScale(graphics));
    const bool whole = m.laidOut >= m.wholeRun && !ink.empty() && inside(ink, clip);
    std::wstring sizes = L"ink " + extent(ink) + L" in " + extent(clip);
    if (m.laidOut < m.wholeRun)
        sizes += L", " + std::to_wstring(m.laidOut) + L" of " + std::to_wstring(m.wholeRun) + L" characters laid out";
    report(window, element, run->text, whole ? L"fits" : L"clipped", sizes);
}

void CaptionCheck::report(HWND window,
                          ex::Ex_Element& element,
                          const std::wstring& text,
                          const std::wstring& verdict,
                          const std::wstring& sizes) {
    const ElementRect& r = element.fields.rect;
    const std::wstring where = oneLine(windowTitle(window)) + L"\t" + className(element) + L" #" +
                               std::to_wstring(element.fields.serial) + L"\t\"" + oneLine(shortened(text)) + L"\"";
    const std::wstring key =
        where + L"@" + number(r.x) + L"," + number(r.y) + L"," + number(r.width) + L"," + number(r.height);
    if (!seen_.insert(key).second)
        return;
    log(verdict + L"\t" + where + L"\t" + sizes);
}

// Started before WinMain, on the thread that runs the program's loops.
const bool started = [] {
    static CaptionCheck instance;
    running = &instance;
    return true;
}();

}  // namespace
