// Ex_TextBox: measuring, painting, hit testing, caret placement with the
// scrolling that keeps it visible, the scroll bars' places and ranges, and the
// caret drawn straight onto the window's back buffer.
//
// Everything is measured and drawn with the box's font and string format on
// its surface graphics, always on a line's display form (spaces as tabs, or
// mask characters), so that what is measured is what is drawn. Measuring
// uses GdipMeasureString for whole lines and GdipMeasureCharacterRanges for
// characters and ranges. Float-to-integer conversions truncate toward zero.
#include "ui/text/TextBox.h"

#include "base/Text.h"
#include "ui/core/Color.h"
#include "ui/core/Contrast.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/EventCodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ex {
namespace {

constexpr double kEpsilon = 1e-7;
const ARGB kSelectionColour = argbColor(RGB(51, 153, 255));
const ARGB kSelectedTextColour = 0xFFFFFFFF;
const ARGB kCaretColour = argbColor(RGB(0, 0, 0), 230);

RectF toRectF(const ElementRect& r) {
    return {r.x, r.y, r.width, r.height};
}

ElementRect toElementRect(const RectF& r) {
    return {r.X, r.Y, r.Width, r.Height};
}

float trunc(float value) {
    return std::trunc(value);
}

constexpr REAL kMeasuringRoom = 1.5f;

// The region GDI+ gives for one character range of `text` laid out in
// `layout`; null when the range lies outside the text or measuring fails.
RegionPtr measureRangeRegion(GpGraphics* graphics,
                             std::wstring_view text,
                             GpFont* font,
                             GpStringFormat* format,
                             int first,
                             int length,
                             const ElementRect& layout) {
    if (!graphics || !font || !format || first < 0 || length < 1 || first + length > static_cast<int>(text.size())) {
        return nullptr;
    }
    const Gdiplus::CharacterRange range{first, length};
    if (GdipSetStringFormatMeasurableCharacterRanges(format, 1, &range) != Gdiplus::Ok)
        return nullptr;
    GpRegion* raw = nullptr;
    if (GdipCreateRegion(&raw) != Gdiplus::Ok)
        return nullptr;
    RegionPtr region(raw);
    // Off 96 dpi the font's line, rounded at the screen's size, can be a pixel
    // taller than the 96-dpi line the box was laid out by; Wine's GDI+ then
    // answers the range cut to the box (a sliver at 150 %, nothing at 200 %),
    // so the selection, the caret and clicks lost their places. Half a line
    // more room holds the line; at 96 dpi, where the box is the line, it
    // changes nothing, and a box of no height stays unbounded.
    RectF box = toRectF(layout);
    box.Height *= kMeasuringRoom;
    if (GdipMeasureCharacterRanges(graphics, text.data(), static_cast<INT>(text.size()), font, box, format, 1, &raw) !=
        Gdiplus::Ok) {
        return nullptr;
    }
    return region;
}

std::optional<ElementRect> measureRangeBounds(GpGraphics* graphics,
                                              std::wstring_view text,
                                              GpFont* font,
                                              GpStringFormat* format,
                                              int first,
                                              int length,
                                              const ElementRect& layout) {
    RegionPtr region = measureRangeRegion(graphics, text, font, format, first, length, layout);
    if (!region)
        return std::nullopt;
    RectF bounds{};
    if (GdipGetRegionBounds(region.get(), graphics, &bounds) != Gdiplus::Ok)
        return std::nullopt;
    return toElementRect(bounds);
}

// The rectangles of a region: one per visual line of a measured range.
std::vector<ElementRect> regionRects(GpRegion* region) {
    std::vector<ElementRect> rects;
    if (!region)
        return rects;
    Gdiplus::GpMatrix* raw = nullptr;
    GdipCreateMatrix(&raw);
    MatrixPtr identity(raw);
    UINT available = 0;
    if (GdipGetRegionScansCount(region, &available, identity.get()) != Gdiplus::Ok || available < 1)
        return rects;
    std::vector<RectF> scans(available);
    INT count = static_cast<INT>(available);
    if (GdipGetRegionScans(region, scans.data(), &count, identity.get()) != Gdiplus::Ok)
        return rects;
    for (INT i = 0; i < count; ++i)
        rects.push_back(toElementRect(scans[static_cast<size_t>(i)]));
    return rects;
}

}  // namespace

void Ex_TextBox::layoutBuffer() {
    GpGraphics* graphics = fields.surfaceGraphics.get();
    GpFont* measuringFont = font;
    GpStringFormat* format = stringFormat.get();
    const LineMeasurer measure = [graphics, measuringFont, format](
                                     std::wstring_view text, const ElementRect& box) -> std::optional<MeasuredSize> {
        if (!graphics || !measuringFont)
            return std::nullopt;
        const RectF layout = toRectF(box);
        RectF bounds{};
        if (GdipMeasureString(graphics, std::wstring(text).c_str(), static_cast<INT>(text.size()), measuringFont,
                              &layout, format, &bounds, nullptr, nullptr) != Gdiplus::Ok) {
            return std::nullopt;
        }
        return MeasuredSize{bounds.Width, bounds.Height};
    };
    buffer.layout(measure, viewport, scrollBars);
}

int Ex_TextBox::measuredHeight(std::string_view text) {
    GpGraphics* graphics = fields.surfaceGraphics.get();
    if (!graphics || !font || text.empty())
        return 0;
    const std::wstring wide = toWide(text);
    // Laid out the way the buffer lays out a line of this box.
    RectF layout = toRectF(viewport);
    if (scrollBars & textscroll::kHorizontal) {
        layout.Width = 0;
        layout.Height = 0;
    } else if (scrollBars == textscroll::kVertical) {
        layout.Height = 0;
    }
    RectF bounds{};
    GdipMeasureString(graphics, wide.c_str(), static_cast<INT>(wide.size()), font, &layout, stringFormat.get(), &bounds,
                      nullptr, nullptr);
    return static_cast<int>(bounds.Height);
}

void Ex_TextBox::paint(ElementHandle element, TextLayout layout) {
    PaintContext context;
    if (!beginDraw(element, context, std::nullopt, Commit::kClearAndShow))
        return;
    GpGraphics* graphics = context.graphics;
    const float width = fields.rect.width;
    const float height = fields.rect.height;
    // High contrast: the system's colours, framed in the text's where the
    // box has a frame at all.
    const bool contrast = highContrast();
    if (graphics) {
        GpSolidFill* raw = nullptr;
        GdipCreateSolidFill(contrastColour(backColour, SystemColour::kWindow), &raw);
        BrushPtr brush = asBrush(raw);
        GdipFillRectangle(graphics, brush.get(), 0, 0, width - 1, height - 1);
    }
    drawFrame(graphics, {0, 0, width, height},
              contrast && borderColour != 0 ? systemColour(SystemColour::kWindowText) : borderColour);

    ElementRect area{2, 2, width - 4, height - 4};
    if (!multiLine) {
        // One line, centred vertically.
        REAL fontHeight = 0;
        if (font)
            GdipGetFontHeight(font, graphics, &fontHeight);
        const float lineHeight = trunc(fontHeight + 3);
        area.y += trunc((area.height - lineHeight) / 2);
        area.height = lineHeight;
    }
    textRect = {area.x, area.y + 1, area.width, multiLine ? area.height - 1 : area.height};
    viewport = textRect;

    paintHook(context, viewport, 1);
    updateScrollBars({.place = true});
    if (layout == TextLayout::kRedo) {
        layoutBuffer();
        updateScrollBars({.setRanges = true});
    }
    drawLines(context);
    if (fields.host && fields.host->caretOwner == this)
        drawFrame(graphics, area, kFrameDashed);
    endDraw(element, context);
}

void Ex_TextBox::drawLines(PaintContext& context) {
    const int first = std::max(1, lineAtY(static_cast<float>(-scrollY), firstVisibleLine));
    firstVisibleLine = first;
    lastDrawnLine = first;
    const double bottom = static_cast<double>(viewport.height) - scrollY;
    for (int line = first; line <= buffer.lineCount(); ++line) {
        const ElementRect r = buffer.lineRect(line);
        drawLine(line, r, context);
        lastDrawnLine = line;
        // The last line drawn is the first one that reaches below the view.
        if (static_cast<double>(r.y) + r.height - bottom > kEpsilon)
            break;
    }
}

void Ex_TextBox::drawLine(int line, const ElementRect& r, PaintContext& context) {
    GpGraphics* graphics = context.graphics;
    if (!graphics || !font)
        return;
    const ElementRect d{r.x + static_cast<float>(scrollX) + trunc(viewport.x),
                        r.y + static_cast<float>(scrollY) + trunc(viewport.y), r.width - static_cast<float>(scrollX),
                        r.height - static_cast<float>(scrollY)};
    std::wstring shown = toWide(buffer.lineText(line, std::nullopt, LineForm::kShown));
    if (shown.empty())
        shown = L" ";
    const RectF layout = toRectF(d);
    GdipSetClipRect(graphics, viewport.x, viewport.y, viewport.width, viewport.height, Gdiplus::CombineModeReplace);
    BrushPtr contrastText;
    if (highContrast()) {
        GpSolidFill* raw = nullptr;
        GdipCreateSolidFill(systemColour(SystemColour::kWindowText), &raw);
        contrastText = asBrush(raw);
    }
    GdipDrawString(graphics, shown.c_str(), static_cast<INT>(shown.size()), font, &layout, stringFormat.get(),
                   contrastText ? contrastText.get() : textBrush.get());

    // The part of the selection on this line, in columns.
    const int firstLine = std::min(anchorLine, caretLine);
    const int lastLine = std::max(anchorLine, caretLine);
    int from = 0;
    int count = 0;
    if (!selectionEmpty() && line >= firstLine && line <= lastLine) {
        const int length = buffer.lineLength(line);
        const bool anchorLater = anchorLine > caretLine;
        if (anchorLine == caretLine) {
            from = std::min(anchorColumn, caretColumn);
            count = std::abs(anchorColumn - caretColumn);
        } else if (line == anchorLine) {
            from = anchorLater ? 0 : anchorColumn;
            count = anchorLater ? anchorColumn : length - anchorColumn;
        } else if (line == caretLine) {
            from = anchorLater ? caretColumn : 0;
            count = anchorLater ? length - caretColumn : caretColumn;
        } else {
            count = length;
        }
    }
    RegionPtr selected;
    if (count > 0)
        selected = measureRangeRegion(graphics, shown, font, stringFormat.get(), from, count, d);
    if (selected) {
        GpRegion* rawUnion = nullptr;
        GdipCreateRegion(&rawUnion);
        RegionPtr painted(rawUnion);
        GdipSetEmpty(painted.get());
        GpSolidFill* rawFill = nullptr;
        const ARGB selection = contrastColour(kSelectionColour, SystemColour::kHighlight);
        GdipCreateSolidFill(selection, &rawFill);
        BrushPtr fill = asBrush(rawFill);
        const bool tallLine = r.height > static_cast<float>(buffer.lineHeight() + 3);
        for (ElementRect box : regionRects(selected.get())) {
            box.y -= multiLine ? 2.0f : 3.0f;
            box.height += tallLine ? 3.0f : 4.0f;
            GdipFillRectangle(graphics, fill.get(), box.x, box.y, box.width, box.height);
            drawFrame(graphics, box, selection);
            const RectF boxF = toRectF(box);
            GdipCombineRegionRect(painted.get(), &boxF, Gdiplus::CombineModeUnion);
        }
        // The selected characters again, white, inside the selection only
        // (and inside the viewport, which the selection may overhang).
        GdipSetClipRegion(graphics, painted.get(), Gdiplus::CombineModeIntersect);
        GpSolidFill* rawWhite = nullptr;
        GdipCreateSolidFill(contrastColour(kSelectedTextColour, SystemColour::kHighlightText), &rawWhite);
        BrushPtr white = asBrush(rawWhite);
        GdipDrawString(graphics, shown.c_str(), static_cast<INT>(shown.size()), font, &layout, stringFormat.get(),
                       white.get());
    }
    GdipResetClip(graphics);
}

int Ex_TextBox::lineAtY(float y, int start) const {
    if (!buffer.isValidLine(start))
        start = 1;
    const auto holds = [&](int line) {
        const ElementRect r = buffer.lineRect(line);
        return static_cast<double>(y) >= static_cast<double>(r.y) - kEpsilon &&
               static_cast<double>(y) <= static_cast<double>(r.y) + r.height + kEpsilon;
    };
    if (holds(start))
        return start;
    const int step = y > buffer.lineRect(start).y ? 1 : -1;
    for (int line = start + step; buffer.isValidLine(line); line += step) {
        if (holds(line))
            return line;
    }
    return y > 0 ? buffer.lineCount() : 0;
}

int Ex_TextBox::hitTest(int x, int y, int& line) {
    GpGraphics* graphics = fields.surfaceGraphics.get();
    float lx = trunc(static_cast<float>(x) - fields.rect.x - viewport.x);
    float ly = trunc(static_cast<float>(y) - fields.rect.y - viewport.y);
    line = std::max(1, lineAtY(ly - static_cast<float>(scrollY), firstVisibleLine));
    lx = std::max(lx, 0.0f);
    // Above or below the text: its first or last row.
    if (ly - static_cast<float>(scrollY) <= 0) {
        ly = static_cast<float>(scrollY);
    } else if (ly - static_cast<float>(scrollY) > static_cast<float>(buffer.contentHeight())) {
        ly = static_cast<float>(buffer.contentHeight() + scrollY);
    }

    const ElementRect r = buffer.lineRect(line);
    ElementRect layout{r.x + static_cast<float>(scrollX), r.y + static_cast<float>(scrollY),
                       r.width - static_cast<float>(scrollX), r.height - static_cast<float>(scrollY)};
    if (scrollBars == textscroll::kVertical)
        layout.height = 0;
    std::wstring shown = toWide(buffer.lineText(line, std::nullopt, LineForm::kShown));
    if (shown.empty())
        shown = L"\t";
    const int characters = static_cast<int>(shown.size());

    // A point beside a visual row of the line counts as its nearest end.
    RegionPtr whole = measureRangeRegion(graphics, shown, font, stringFormat.get(), 0, characters, layout);
    for (ElementRect row : regionRects(whole.get())) {
        row.y -= 2;
        row.height += 4;
        if (ly >= row.y && ly <= row.y + row.height) {
            lx = std::clamp(lx, row.x, row.x + row.width);
            break;
        }
    }

    int lo = 0;
    int hi = characters;
    int column = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        column = mid;
        const std::optional<ElementRect> found =
            measureRangeBounds(graphics, shown, font, stringFormat.get(), mid, 1, layout);
        if (!found)
            break;
        ElementRect b = *found;
        b.y -= 6;
        b.height += 11;
        const bool insideRows = ly >= b.y && ly <= b.y + b.height;
        if (insideRows && lx >= b.x && lx <= b.x + b.width) {
            // Right of the character's centre: the caret goes after it.
            column = lx > b.x + b.width / 2 ? mid + 1 : mid;
            break;
        }
        if (b.y > ly || (insideRows && b.x > lx)) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    // An empty line is measured as one tab, which is not a column of it.
    return std::clamp(column, 0, buffer.lineLength(line));
}

ElementRect Ex_TextBox::caretRectAt(int line, int index, CaretScroll scroll, int bottomMargin) {
    GpGraphics* graphics = fields.surfaceGraphics.get();
    const ElementRect lineBox = buffer.lineRect(line);
    const std::wstring shown = toWide(buffer.lineText(line, std::nullopt, LineForm::kShown));
    const int characters = static_cast<int>(shown.size());
    int character = index;
    if (character >= characters)
        character -= 1;

    ElementRect box{lineBox.x, lineBox.y, 1, lineBox.height};
    std::optional<ElementRect> measured;
    if (character >= 0)
        measured = measureRangeBounds(graphics, shown, font, stringFormat.get(), character, 1, lineBox);
    if (measured) {
        box = *measured;
        if (std::fabs(box.width) < kEpsilon && std::fabs(box.height) < kEpsilon) {
            // A character GDI+ gives no box (a trailing gap): measure it with
            // something after it and step back half a glyph.
            const std::optional<ElementRect> again =
                measureRangeBounds(graphics, shown + L" ", font, stringFormat.get(), character, 1, lineBox);
            if (again)
                box = *again;
            box.x -= static_cast<float>(buffer.glyphWidth()) / 2;
        }
    }

    ElementRect c;
    c.x = box.x + trunc(box.width + viewport.x) + static_cast<float>(scrollX);
    c.y = box.y + trunc(viewport.y - 2) + static_cast<float>(scrollY);
    c.width = 1;
    c.height = static_cast<float>(buffer.lineHeight() + (multiLine ? 1 : 0));
    if (scroll == CaretScroll::kNone)
        return c;

    if (c.y < viewport.y - 2) {
        scrollY = static_cast<int>(static_cast<float>(scrollY) - c.y + c.height);
    } else if (static_cast<double>(c.y) + c.height - (static_cast<double>(viewport.y) + viewport.height - 2) >
               kEpsilon) {
        // One caret height further (plus a just-inserted block), not
        // necessarily all the way to the caret.
        scrollY = static_cast<int>(static_cast<float>(scrollY) - c.height - static_cast<float>(bottomMargin));
    }
    if (static_cast<double>(c.x) - (static_cast<double>(viewport.x) + viewport.width) > kEpsilon) {
        scrollX = static_cast<int>(static_cast<float>(scrollX) - (c.x - viewport.width));
    } else if (c.x < viewport.x) {
        // Back to the left it jumps a fifth of the width further.
        scrollX = static_cast<int>(static_cast<float>(scrollX) + viewport.x - c.x + viewport.width / 5);
    }
    const int lowestY = buffer.contentHeight() - static_cast<int>(viewport.height);
    if (-scrollY > lowestY)
        scrollY = -lowestY;
    const int lowestX = buffer.contentWidth() - static_cast<int>(viewport.width);
    if (-scrollX > lowestX)
        scrollX = -lowestX;
    scrollX = std::min(scrollX, 0);
    scrollY = std::min(scrollY, 0);

    if (scrollBars & textscroll::kHorizontal)
        horizontalBar.positionOf(-scrollX);
    if (scrollBars & textscroll::kVertical)
        verticalBar.positionOf(-scrollY);
    return caretRectAt(line, index, CaretScroll::kNone);
}

void Ex_TextBox::updateScrollBars(const ScrollBarUpdate& update) {
    if (!multiLine)
        return;
    const ElementRect e = fields.rect;
    if (update.place) {
        if (scrollBars & textscroll::kVertical) {
            viewport.width -= scrollbar::kThickness;
            const float barHeight = viewport.height - ((scrollBars & textscroll::kHorizontal) ? 10.0f : 0.0f);
            verticalBar.move({.x = e.x + viewport.x + viewport.width,
                              .y = e.y + viewport.y,
                              .width = static_cast<float>(scrollbar::kThickness),
                              .height = barHeight});
        }
        if (scrollBars & textscroll::kHorizontal) {
            viewport.height -= scrollbar::kThickness;
            horizontalBar.move({.x = e.x + viewport.x,
                                .y = e.y + viewport.y + viewport.height,
                                .width = viewport.width,
                                .height = static_cast<float>(scrollbar::kThickness)});
        }
    }
    if (update.setRanges) {
        verticalBar.maximumOf(buffer.contentHeight() - static_cast<int>(viewport.height));
        verticalBar.smallStepOf(buffer.lineHeight());
        horizontalBar.maximumOf(buffer.contentWidth() - static_cast<int>(viewport.width));
    }
}

void Ex_TextBox::drawCaret(ElementHandle, const CaretDraw& caret) {
    Ex_HostRecord* host = liveHost();
    if (!host || host->paintSuspended)
        return;
    // Only a caret inside the viewport is drawn; one scrolled out of view
    // keeps its phase too.
    const float px = caretRect.x;
    const float py = caretRect.y + 2;
    const bool inside = px >= viewport.x && px <= viewport.x + viewport.width && py >= viewport.y &&
                        py <= viewport.y + viewport.height &&
                        caretRect.y + placedCaretRect.height <= viewport.y + viewport.height;
    if (!inside)
        return;
    const ElementRect e = fields.rect;
    const bool show = caret.shown;
    if (caret.place && show) {
        // The system caret, which draws nothing (ensureSystemCaret), tells
        // the input method where its window goes and screen readers where
        // the caret is.
        ensureSystemCaret();
        SetCaretPos(host->scale.toPixels(static_cast<int>(e.x + caretRect.x)),
                    host->scale.toPixels(static_cast<int>(e.y + caretRect.y)));
        showSystemCaret(SystemCaret::kShown);
        caretPhase = 1;
    }
    caretPhase += show ? 1 : -1;
    const ElementRect column{trunc(e.x + caretRect.x), trunc(e.y + caretRect.y), 1, caretRect.height};
    if (show) {
        // Drawn straight into the back buffer, in layout units at the
        // window's scale; off the identity the line is centred on its
        // column's pixels, which are all that composing the column back
        // covers.
        const LayoutTransform layoutUnits(host->graphics(), host->scale);
        const float x = host->scale.isIdentity() ? column.x : column.x + 0.5f;
        ex::drawLine(host->graphics(), contrastColour(kCaretColour, SystemColour::kWindowText), x,
                     trunc(e.y + caretRect.y + 1), x, trunc(e.y + caretRect.y + caretRect.height - 1));
        present(fields.window, *host, column);
    } else {
        composeArea(fields.window, column, *host, host->graphics(), Presentation::kPresent);
    }
}

}  // namespace ex
