// Images and fonts from memory: every embedded image decodes to its size in
// the form its users read it (sprite cells where the controls cut them), the
// two forms of a loaded image, partial drawing, and the font fallback.
#include "base/Text.h"
#include "resources/Artwork.h"
#include "tests/support/ImportHook.h"
#include "tests/support/Pixels.h"
#include "ui/core/Engine.h"
#include "ui/core/Font.h"
#include "ui/core/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

namespace res = quillnest::resources;
using ex::ImageBytes;
using qn::test::alphaOf;
using qn::test::bitmapPixel;
using qn::test::bitmapPixels;
using qn::test::pixelsAbove;

// A pixel counts as part of a glyph above this alpha.
constexpr int kVisibleAlpha = 40;
constexpr ex::ImageStart kWholeFile = ex::ImageStart::kWholeFile;
constexpr ex::ImageStart kHeaderChunk = ex::ImageStart::kPngHeaderChunk;

struct EmbeddedImage {
    const char* name;
    ImageBytes bytes;
    ex::ImageStart start;
    UINT width;
    UINT height;
};

std::vector<EmbeddedImage> embeddedImages() {
    return {
        {"skin image A", res::skinImageA(), kWholeFile, 450, 340},
        {"skin image B", res::skinImageB(), kWholeFile, 450, 340},
        {"logo", res::logo(), kWholeFile, 230, 60},
        {"folder icon", res::folderIcon(), kWholeFile, 32, 32},
        {"completion icon", res::completionIcon(), kWholeFile, 96, 96},
        {"caption-button sprite", res::captionButtonSprite(), kHeaderChunk, 729, 20},
        {"message-box icons", res::messageBoxIcons(), kWholeFile, 200, 40},
        {"message-box background", res::messageBoxBackground(), kWholeFile, 2, 160},
        {"push-button skin", res::pushButtonSkin(), kWholeFile, 55, 28},
        {"check mark", res::checkMark(), kWholeFile, 20, 20},
        {"check-box sprite", res::checkBoxSprite(), kHeaderChunk, 68, 17},
    };
}

TEST(EmbeddedImages, EveryImageDecodesToItsSizeInBothForms) {
    for (const EmbeddedImage& image : embeddedImages()) {
        SCOPED_TRACE(image.name);
        ex::BitmapPtr copied = ex::loadBitmap(image.bytes, image.start);
        ASSERT_TRUE(copied);
        EXPECT_EQ(ex::imageWidth(copied.get()), image.width);
        EXPECT_EQ(ex::imageHeight(copied.get()), image.height);
        Gdiplus::PixelFormat format = 0;
        GdipGetImagePixelFormat(copied.get(), &format);
        EXPECT_EQ(format, PixelFormat32bppPARGB);

        ex::KeptImage kept(image.bytes, image.start);
        ASSERT_TRUE(kept);
        EXPECT_EQ(ex::imageWidth(kept.get()), image.width);
        EXPECT_EQ(ex::imageHeight(kept.get()), image.height);
    }
}

TEST(EmbeddedImages, SignaturelessImagesLoadOnlyWithThePrependOption) {
    for (const EmbeddedImage& image : embeddedImages()) {
        SCOPED_TRACE(image.name);
        // Stored from the IHDR chunk on: length, then the chunk type.
        const bool startsAtIhdr =
            image.bytes.size() > 8 && std::equal(image.bytes.begin() + 4, image.bytes.begin() + 8, "IHDR");
        EXPECT_EQ(startsAtIhdr, image.start == kHeaderChunk);
        // The wrong choice fails both ways: no signature, or a doubled one.
        EXPECT_FALSE(ex::loadImageFromMemory(image.bytes, image.start == kHeaderChunk ? kWholeFile : kHeaderChunk));
        EXPECT_TRUE(ex::loadImageFromMemory(image.bytes, image.start));
    }
}

TEST(EmbeddedImages, SkinImagesAreOpaque) {
    // The window host derives its background colour from the skin's average
    // over black, so any transparency would darken it.
    for (ImageBytes bytes : {res::skinImageA(), res::skinImageB()}) {
        ex::BitmapPtr skin = ex::loadBitmap(bytes);
        ASSERT_TRUE(skin);
        int translucent = 0;
        for (ARGB p : bitmapPixels(skin.get(), 0, 0, 450, 340))
            translucent += alphaOf(p) != 255;
        EXPECT_EQ(translucent, 0);
    }
}

TEST(EmbeddedImages, CaptionSpriteCellsSitWhereTheButtonsReadThem) {
    ex::BitmapPtr sprite = ex::loadBitmap(res::captionButtonSprite(), kHeaderChunk);
    ASSERT_TRUE(sprite);
    // Normal, hover and pressed columns of every button type; cells are 19
    // high from y 2 (the sheet ends at row 19), close cells 39 wide, others 28.
    const std::vector<std::vector<int>> columns = {
        {0, 40, 80},     {120, 149, 178}, {207, 236, 265}, {294, 323, 352},
        {381, 410, 439}, {468, 497, 526}, {555, 584, 613}, {642, 671, 700},
    };
    std::set<int> gaps;
    for (std::size_t type = 0; type < columns.size(); ++type) {
        const int width = type == 0 ? 39 : 28;
        std::vector<std::vector<ARGB>> states;
        for (int x : columns[type]) {
            SCOPED_TRACE(testing::Message() << "cell at x " << x);
            states.push_back(bitmapPixels(sprite.get(), x, 2, width, 19));
            EXPECT_GT(pixelsAbove(states.back(), kVisibleAlpha), 20) << "the glyph must be in the cell";
            gaps.insert(x + width);
        }
        EXPECT_NE(states[0], states[1]) << "hover looks like normal, type index " << type;
        EXPECT_NE(states[1], states[2]) << "pressed looks like hover, type index " << type;
    }
    // Nothing may bleed into the columns between cells or the rows above them,
    // or a stretched cell would show a sliver of its neighbour.
    for (int x : gaps) {
        if (x >= 729)
            continue;
        EXPECT_EQ(pixelsAbove(bitmapPixels(sprite.get(), x, 0, 1, 20), kVisibleAlpha), 0) << "gap column " << x;
    }
    EXPECT_EQ(pixelsAbove(bitmapPixels(sprite.get(), 0, 0, 729, 2), kVisibleAlpha), 0);
}

TEST(EmbeddedImages, StripCellsAreDistinctAndFilled) {
    struct Strip {
        const char* name;
        ImageBytes bytes;
        ex::ImageStart start;
        std::vector<int> xs;
        int width;
        int height;
    };
    const std::vector<Strip> strips = {
        {"check-box sprite", res::checkBoxSprite(), kHeaderChunk, {0, 17, 34, 51}, 17, 17},
        {"push-button skin", res::pushButtonSkin(), kWholeFile, {0, 14, 28}, 13, 28},
        {"message-box icons", res::messageBoxIcons(), kWholeFile, {0, 40, 80, 120, 160}, 40, 40},
    };
    for (const Strip& strip : strips) {
        SCOPED_TRACE(strip.name);
        ex::BitmapPtr image = ex::loadBitmap(strip.bytes, strip.start);
        ASSERT_TRUE(image);
        std::set<std::vector<ARGB>> distinct;
        for (int x : strip.xs) {
            const std::vector<ARGB> pixels = bitmapPixels(image.get(), x, 0, strip.width, strip.height);
            EXPECT_GT(pixelsAbove(pixels, kVisibleAlpha), strip.width * strip.height / 8) << "cell at x " << x;
            distinct.insert(pixels);
        }
        EXPECT_EQ(distinct.size(), strip.xs.size());
    }
}

TEST(EmbeddedImages, EngineStartupDecodesTheCaptionSprite) {
    GpBitmap* sprite = ex::engine().captionSprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(ex::imageWidth(sprite), 729u);
    EXPECT_EQ(ex::imageHeight(sprite), 20u);
}

// Three 4 x 4 frames, red, green and blue, shown for 10, 25 and 40 hundredths
// of a second.
constexpr std::uint8_t kAnimatedGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0x81, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45,
    0x32, 0x2E, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00,
    0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x08, 0x09, 0x00, 0x01, 0x08, 0x1C, 0x48, 0xB0, 0x20, 0x80,
    0x80, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x19, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04,
    0x00, 0x81, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x09, 0x00, 0x01,
    0x08, 0x1C, 0x48, 0xB0, 0x20, 0x80, 0x80, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x28, 0x00, 0x00, 0x00, 0x2C, 0x00,
    0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x81, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x08, 0x09, 0x00, 0x01, 0x08, 0x1C, 0x48, 0xB0, 0x20, 0x80, 0x80, 0x00, 0x3B,
};

UINT frameCount(GpImage* image) {
    UINT count = 0;
    GdipImageGetFrameCount(image, &Gdiplus::FrameDimensionTime, &count);
    return count;
}

TEST(LoadImageFromMemory, KeptFormKeepsEveryFrameOfAnAnimatedGif) {
    ex::KeptImage kept(kAnimatedGif);
    ASSERT_TRUE(kept);
    GpImage* image = kept.get();
    EXPECT_NE(kept.memoryBlock(), nullptr);
    EXPECT_NE(kept.stream(), nullptr);
    EXPECT_EQ(frameCount(image), 3u);

    UINT size = 0;
    ASSERT_EQ(GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size), Gdiplus::Ok);
    std::vector<std::uint8_t> storage(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(storage.data());
    ASSERT_EQ(GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item), Gdiplus::Ok);
    ASSERT_EQ(item->length, 3 * sizeof(UINT));
    const auto* delays = static_cast<const UINT*>(item->value);
    EXPECT_EQ(std::vector<UINT>(delays, delays + 3), (std::vector<UINT>{10, 25, 40}));

    // Frames decode on selection, from the stream the kept form holds on to.
    const ARGB expected[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (UINT frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(GdipImageSelectActiveFrame(image, &Gdiplus::FrameDimensionTime, frame), Gdiplus::Ok);
        EXPECT_EQ(bitmapPixel(static_cast<GpBitmap*>(image), 1, 1), expected[frame]) << "frame " << frame;
    }
}

// What the engine hands to GDI+'s and the kernel's release functions while a
// Releases is alive, in call order.
struct Releases {
    Releases()
        : dispose("gdiplus.dll", "GdipDisposeImage", reinterpret_cast<void*>(&recordDispose)),
          globalFree("kernel32.dll", "GlobalFree", reinterpret_cast<void*>(&recordGlobalFree)) {
        active = this;
    }
    ~Releases() { active = nullptr; }

    static GpStatus WINGDIPAPI recordDispose(GpImage* image) {
        active->log.push_back({"image", image});
        return active->dispose.original<decltype(&GdipDisposeImage)>()(image);
    }
    static HGLOBAL WINAPI recordGlobalFree(HGLOBAL block) {
        active->log.push_back({"block", block});
        return active->globalFree.original<decltype(&GlobalFree)>()(block);
    }

    static inline Releases* active = nullptr;
    qn::test::ImportHook dispose;
    qn::test::ImportHook globalFree;
    std::vector<std::pair<std::string, const void*>> log;
};

TEST(LoadImageFromMemory, ReleasingAKeptImageDisposesItThenLetsGoOfItsStreamAndFreesItsBlock) {
    ex::KeptImage kept(kAnimatedGif);
    ASSERT_TRUE(kept);
    GpImage* image = kept.get();
    IStream* stream = kept.stream();
    HGLOBAL block = kept.memoryBlock();
    // Hold a reference of our own to watch the count: the owner holds one,
    // and the decoded image others, which only disposing it gives back.
    const ULONG before = stream->AddRef() - 1;
    ASSERT_GE(before, 2u) << "the image holds the stream it decodes from";

    Releases releases;
    ASSERT_TRUE(releases.dispose.hooked() && releases.globalFree.hooked());
    kept.reset();
    EXPECT_FALSE(kept);
    using Call = std::pair<std::string, const void*>;
    EXPECT_EQ(releases.log, (std::vector<Call>{{"image", image}, {"block", block}}));
    EXPECT_EQ(stream->Release(), 0u) << "ours was the last reference";
}

TEST(LoadImageFromMemory, ACopiedImageLeavesNothingBehindButTheBitmap) {
    Releases releases;
    ASSERT_TRUE(releases.dispose.hooked() && releases.globalFree.hooked());
    GpImage* kept = nullptr;
    {
        ex::BitmapPtr copied = ex::loadImageFromMemory(res::logo());
        ASSERT_TRUE(copied);
        kept = copied.get();
        // The decoded image and its block went during the load.
        ASSERT_EQ(releases.log.size(), 2u);
        EXPECT_EQ(releases.log[0].first, "image");
        EXPECT_NE(releases.log[0].second, kept);
        EXPECT_EQ(releases.log[1].first, "block");
        releases.log.clear();
    }
    using Call = std::pair<std::string, const void*>;
    EXPECT_EQ(releases.log, (std::vector<Call>{{"image", kept}}));
}

TEST(LoadImageFromMemory, CopiedFormIsOneFramePremultipliedBitmap) {
    ex::BitmapPtr copied = ex::loadBitmap(kAnimatedGif);
    ASSERT_TRUE(copied);
    EXPECT_EQ(frameCount(copied.get()), 1u);
    Gdiplus::PixelFormat format = 0;
    GdipGetImagePixelFormat(copied.get(), &format);
    EXPECT_EQ(format, PixelFormat32bppPARGB);
    EXPECT_EQ(bitmapPixel(copied.get(), 2, 2), 0xFFFF0000u);
}

TEST(LoadImageFromMemory, FailuresAnswerNothing) {
    const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<std::pair<const char*, ImageBytes>> cases = {
        {"empty", {}},
        {"not an image", garbage},
        {"truncated PNG", ImageBytes(res::logo()).first(40)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(ex::loadImageFromMemory(bytes));
        ex::KeptImage kept(bytes);
        EXPECT_FALSE(kept);
        EXPECT_EQ(kept.memoryBlock(), nullptr);
        EXPECT_EQ(kept.stream(), nullptr);
    }
}

// The largest difference of any channel of any pixel.
int largestDifference(const std::vector<ARGB>& a, const std::vector<ARGB>& b) {
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            largest = std::max(
                largest, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)));
    return largest;
}

ex::BitmapPtr blankBitmap(int width, int height) {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &bitmap);
    return ex::BitmapPtr(bitmap);
}

TEST(DrawImagePart, DrawsTheWholeImageOrOneCell) {
    ex::BitmapPtr sprite = ex::loadBitmap(res::checkBoxSprite(), kHeaderChunk);
    ASSERT_TRUE(sprite);
    struct Case {
        const char* what;
        std::optional<RectF> source;
        int fromX;
        int width;
    };
    const std::vector<Case> cases = {
        {"no source: the whole sheet", std::nullopt, 0, 68},
        {"the checked cell", RectF(34, 0, 17, 17), 34, 17},
        {"the hot unchecked cell", RectF(17, 0, 17, 17), 17, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ex::BitmapPtr target = blankBitmap(c.width, 17);
        GpGraphics* raw = nullptr;
        GdipGetImageGraphicsContext(target.get(), &raw);
        ex::GraphicsPtr graphics(raw);
        ex::drawImagePart(graphics.get(), sprite.get(), RectF(0, 0, static_cast<REAL>(c.width), 17), c.source);
        graphics.reset();
        const std::vector<ARGB> drawn = bitmapPixels(target.get(), 0, 0, c.width, 17);
        // Premultiplied round trips may move a faint edge pixel by a step or two.
        EXPECT_LE(largestDifference(drawn, bitmapPixels(sprite.get(), c.fromX, 0, c.width, 17)), 3);
        if (c.width == 17) {
            const int other = c.fromX == 34 ? 0 : 51;
            EXPECT_GT(largestDifference(drawn, bitmapPixels(sprite.get(), other, 0, 17, 17)), 60)
                << "drew the wrong cell";
        }
    }
}

std::string familyNameOf(const std::string& family) {
    GpFontFamily* raw = nullptr;
    if (GdipCreateFontFamilyFromName(ex::toWide(family).c_str(), nullptr, &raw) != Gdiplus::Ok)
        return {};
    ex::FontFamilyPtr owned(raw);
    WCHAR name[LF_FACESIZE] = {};
    GdipGetFamilyName(raw, name, LANG_NEUTRAL);
    return ex::toAnsi(name);
}

TEST(FontFromName, KeepsSizeAndStyleAndFallsBackToTheDefaultFamily) {
    const std::string defaultFamily = ex::fontFamilyName(ex::engine().defaultFont);
    ASSERT_FALSE(defaultFamily.empty());
    struct Case {
        std::string requested;
        float size;
        int style;
        std::string family;
    };
    const std::vector<Case> cases = {
        {"不存在的字体", 17.0f, Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic, defaultFamily},
        {"No Such Face QN", 9.5f, Gdiplus::FontStyleRegular, defaultFamily},
        {"", 26.0f, Gdiplus::FontStyleUnderline, defaultFamily},
        {"宋体", 12.0f, Gdiplus::FontStyleBold, familyNameOf("宋体")},
        {"微软雅黑", 14.0f, Gdiplus::FontStyleStrikeout, familyNameOf("微软雅黑")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        ASSERT_FALSE(c.family.empty());
        ex::FontPtr font = ex::createFont(c.requested, c.size, c.style);
        ASSERT_TRUE(font);
        EXPECT_EQ(ex::fontFamilyName(font.get()), c.family);
        REAL size = 0;
        GdipGetFontSize(font.get(), &size);
        EXPECT_FLOAT_EQ(size, c.size);
        INT style = -1;
        GdipGetFontStyle(font.get(), &style);
        EXPECT_EQ(style, c.style);
        Gdiplus::Unit unit = Gdiplus::UnitWorld;
        GdipGetFontUnit(font.get(), &unit);
        EXPECT_EQ(unit, Gdiplus::UnitPixel);
    }
    EXPECT_EQ(ex::fontFamilyName(nullptr), "");
}

// Counts the fonts and families GDI+ is asked to make while it is alive.
class FontsMade {
public:
    FontsMade()
        : fonts_("gdiplus.dll", "GdipCreateFont", reinterpret_cast<void*>(&makeFont)),
          families_("gdiplus.dll", "GdipCreateFontFamilyFromName", reinterpret_cast<void*>(&makeFamily)) {
        if (fonts_.hooked())
            originalFont_ = fonts_.original<MakeFont>();
        if (families_.hooked())
            originalFamily_ = families_.original<MakeFamily>();
        active_ = this;
    }
    ~FontsMade() { active_ = nullptr; }
    FontsMade(const FontsMade&) = delete;
    FontsMade& operator=(const FontsMade&) = delete;

    bool hooked() const { return fonts_.hooked() && families_.hooked(); }
    int fonts = 0;
    int families = 0;

private:
    using MakeFont = GpStatus(WINGDIPAPI*)(GDIPCONST GpFontFamily*, REAL, INT, Gdiplus::Unit, GpFont**);
    using MakeFamily = GpStatus(WINGDIPAPI*)(GDIPCONST WCHAR*, Gdiplus::GpFontCollection*, GpFontFamily**);
    static GpStatus WINGDIPAPI
    makeFont(GDIPCONST GpFontFamily* family, REAL size, INT style, Gdiplus::Unit unit, GpFont** font) {
        if (active_)
            ++active_->fonts;
        return originalFont_(family, size, style, unit, font);
    }
    static GpStatus WINGDIPAPI makeFamily(GDIPCONST WCHAR* name,
                                          Gdiplus::GpFontCollection* collection,
                                          GpFontFamily** family) {
        if (active_)
            ++active_->families;
        return originalFamily_(name, collection, family);
    }
    static inline FontsMade* active_ = nullptr;
    static inline MakeFont originalFont_ = nullptr;
    static inline MakeFamily originalFamily_ = nullptr;
    qn::test::ImportHook fonts_;
    qn::test::ImportHook families_;
};

TEST(FontFromName, EachFontIsMadeOnceAndEveryCallerOwnsItsOwnCopy) {
    // Sizes no other test of this program asks for.
    constexpr float kSize = 31.0f;
    FontsMade made;
    ASSERT_TRUE(made.hooked());
    ex::FontPtr first = ex::createFont("微软雅黑", kSize, Gdiplus::FontStyleBold);
    ex::FontPtr second = ex::createFont("微软雅黑", kSize, Gdiplus::FontStyleBold);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get()) << "each caller deletes its own";
    EXPECT_EQ(made.fonts, 1);
    ex::FontPtr other = ex::createFont("微软雅黑", kSize + 1, Gdiplus::FontStyleBold);
    ex::FontPtr regular = ex::createFont("微软雅黑", kSize, Gdiplus::FontStyleRegular);
    ex::FontPtr missing = ex::createFont("No Such Face QN 31", kSize, Gdiplus::FontStyleBold);
    ex::FontPtr missingAgain = ex::createFont("No Such Face QN 31", kSize, Gdiplus::FontStyleBold);
    EXPECT_EQ(made.fonts, 4) << "another size, another style, a missing family falling back";
    const int familiesBefore = made.families;
    ex::createFont("微软雅黑", kSize + 2, Gdiplus::FontStyleItalic);
    ex::createFont("No Such Face QN 31", kSize + 2, Gdiplus::FontStyleItalic);
    EXPECT_EQ(made.families, familiesBefore) << "a family asked for before is not looked up again";

    // A copy deleted leaves the others whole.
    first.reset();
    REAL size = 0;
    EXPECT_EQ(GdipGetFontSize(second.get(), &size), Gdiplus::Ok);
    EXPECT_FLOAT_EQ(size, kSize);
    EXPECT_EQ(ex::fontFamilyName(missingAgain.get()), ex::fontFamilyName(ex::engine().defaultFont));
    INT style = -1;
    GdipGetFontStyle(missingAgain.get(), &style);
    EXPECT_EQ(style, Gdiplus::FontStyleBold);
}

}  // namespace
