// Ex_StringFormat: who deletes the format, and the accessors reaching GDI+.
#include "tests/support/ImportHook.h"
#include "ui/core/Engine.h"
#include "ui/core/GdiplusHandles.h"
#include "ui/core/StringFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ex::Ex_StringFormat;

constexpr int kNoWrap = 0x1000;
constexpr int kLineLimit = 0x2000;

// Records every format handed to destroyFormat, then deletes it as usual.
class RecordingFormat : public Ex_StringFormat {
public:
    void destroyFormat() override {
        if (handle())
            destroyed.push_back(handle());
        Ex_StringFormat::destroyFormat();
    }
    std::vector<GpStringFormat*> destroyed;
};

// A format that can still lay out text proves it was not deleted.
bool formatUsable(GpStringFormat* format, int expectedFlags) {
    INT flags = -1;
    if (GdipGetStringFormatFlags(format, &flags) != Gdiplus::Ok || flags != expectedFlags)
        return false;
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(40, 20, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    ex::BitmapPtr owner(bitmap);
    GpGraphics* raw = nullptr;
    GdipGetImageGraphicsContext(bitmap, &raw);
    ex::GraphicsPtr graphics(raw);
    const RectF layout(0, 0, 40, 20);
    RectF box;
    const GpStatus status =
        GdipMeasureString(raw, L"ab", -1, ex::engine().defaultFont, &layout, format, &box, nullptr, nullptr);
    return status == Gdiplus::Ok && box.Width > 0;
}

TEST(StringFormat, ReleasingANonOwningHolderLeavesTheFormatUsable) {
    qn::test::DeletedStringFormats deleted;
    ASSERT_TRUE(deleted.hooked());
    GpStringFormat* kept = nullptr;
    {
        Ex_StringFormat holder;
        ASSERT_TRUE(holder.createFormat(kNoWrap, 0, ex::FormatOwner::kCaller));
        EXPECT_FALSE(holder.ownsFormat());
        kept = holder.handle();
        ASSERT_NE(kept, nullptr);
    }
    EXPECT_EQ(deleted.count(kept), 0);
    ex::StringFormatPtr control(kept);  // the control deletes it, as controls do
    EXPECT_TRUE(formatUsable(kept, kNoWrap));
}

TEST(StringFormat, OwningHolderDeletesItsFormatOnRelease) {
    qn::test::DeletedStringFormats deleted;
    ASSERT_TRUE(deleted.hooked());
    GpStringFormat* format = nullptr;
    {
        Ex_StringFormat holder;
        ASSERT_TRUE(holder.createFormat(kNoWrap, 0));  // owns by default
        EXPECT_TRUE(holder.ownsFormat());
        format = holder.handle();
        EXPECT_TRUE(deleted.objects.empty());
    }
    EXPECT_EQ(deleted.objects, std::vector<const void*>{format});
}

TEST(StringFormat, CreatingTwiceWithOwnershipDeletesTheFirstFormat) {
    qn::test::DeletedStringFormats deleted;
    ASSERT_TRUE(deleted.hooked());
    RecordingFormat holder;
    ASSERT_TRUE(holder.createFormat(0, 0, ex::FormatOwner::kHolder));
    GpStringFormat* first = holder.handle();
    ASSERT_TRUE(holder.createFormat(kNoWrap, 0, ex::FormatOwner::kHolder));
    GpStringFormat* second = holder.handle();
    EXPECT_EQ(holder.destroyed, std::vector<GpStringFormat*>{first});
    EXPECT_EQ(deleted.objects, std::vector<const void*>{first}) << "GDI+ deleted the first, and only it";
    EXPECT_TRUE(formatUsable(second, kNoWrap));
}

TEST(StringFormat, CreatingAgainNeverDeletesAFormatTheHolderDidNotOwn) {
    for (ex::FormatOwner second : {ex::FormatOwner::kCaller, ex::FormatOwner::kHolder}) {
        const bool secondOwns = second == ex::FormatOwner::kHolder;
        RecordingFormat holder;
        ASSERT_TRUE(holder.createFormat(kNoWrap, 0, ex::FormatOwner::kCaller));
        ex::StringFormatPtr control(holder.handle());
        ASSERT_TRUE(holder.createFormat(kLineLimit, 0, second));
        EXPECT_TRUE(holder.destroyed.empty()) << "second owns " << secondOwns;
        EXPECT_TRUE(formatUsable(control.get(), kNoWrap)) << "second owns " << secondOwns;
        EXPECT_NE(holder.handle(), control.get());
        if (!secondOwns)
            ex::StringFormatPtr alsoControl(holder.handle());
    }
}

TEST(StringFormat, DestroyFormatForgetsTheHandleSoReleaseDoesNotDeleteTwice) {
    qn::test::DeletedStringFormats deleted;
    ASSERT_TRUE(deleted.hooked());
    GpStringFormat* format = nullptr;
    {
        RecordingFormat holder;
        ASSERT_TRUE(holder.createFormat(0, 0));
        format = holder.handle();
        holder.destroyFormat();
        EXPECT_EQ(holder.handle(), nullptr);
        EXPECT_EQ(deleted.count(format), 1);
        holder.destroyFormat();
        EXPECT_EQ(holder.destroyed.size(), 1u);
    }
    EXPECT_EQ(deleted.objects, std::vector<const void*>{format}) << "nothing deleted again on release";
}

TEST(StringFormat, CopiesOfAnOwnerOwnTheirOwnFormatAndCopiesOfANonOwnerShare) {
    Ex_StringFormat owner;
    ASSERT_TRUE(owner.createFormat(kNoWrap, 0));
    owner.alignment(Gdiplus::StringAlignmentCenter);
    GpStringFormat* copiedHandle = nullptr;
    {
        Ex_StringFormat copy(owner);
        copiedHandle = copy.handle();
        EXPECT_TRUE(copy.ownsFormat());
        ASSERT_NE(copiedHandle, nullptr);
        EXPECT_NE(copiedHandle, owner.handle());
        EXPECT_EQ(copy.alignment(), Gdiplus::StringAlignmentCenter);
        EXPECT_EQ(copy.formatFlags(), kNoWrap);
    }
    EXPECT_TRUE(formatUsable(owner.handle(), kNoWrap));

    Ex_StringFormat lender;
    ASSERT_TRUE(lender.createFormat(kLineLimit, 0, ex::FormatOwner::kCaller));
    ex::StringFormatPtr control(lender.handle());
    Ex_StringFormat assigned;
    assigned = lender;
    EXPECT_EQ(assigned.handle(), lender.handle());
    EXPECT_FALSE(assigned.ownsFormat());
    assigned = Ex_StringFormat();
    EXPECT_TRUE(formatUsable(control.get(), kLineLimit));
}

TEST(StringFormat, AccessorsSetAndReadBackThroughGdiplus) {
    Ex_StringFormat holder;
    ASSERT_TRUE(holder.createFormat(0, 0));
    EXPECT_EQ(holder.alignment(Gdiplus::StringAlignmentFar), Gdiplus::StringAlignmentFar);
    EXPECT_EQ(holder.trimming(Gdiplus::StringTrimmingEllipsisCharacter), Gdiplus::StringTrimmingEllipsisCharacter);
    EXPECT_EQ(holder.hotkeyPrefix(Gdiplus::HotkeyPrefixShow), Gdiplus::HotkeyPrefixShow);
    EXPECT_EQ(holder.formatFlags(kNoWrap | kLineLimit), kNoWrap | kLineLimit);

    Gdiplus::StringAlignment alignment{};
    GdipGetStringFormatAlign(holder.handle(), &alignment);
    Gdiplus::StringTrimming trimming{};
    GdipGetStringFormatTrimming(holder.handle(), &trimming);
    INT prefix = 0;
    GdipGetStringFormatHotkeyPrefix(holder.handle(), &prefix);
    INT flags = 0;
    GdipGetStringFormatFlags(holder.handle(), &flags);
    EXPECT_EQ(alignment, Gdiplus::StringAlignmentFar);
    EXPECT_EQ(trimming, Gdiplus::StringTrimmingEllipsisCharacter);
    EXPECT_EQ(prefix, Gdiplus::HotkeyPrefixShow);
    EXPECT_EQ(flags, kNoWrap | kLineLimit);

    // Read back without a value: what GDI+ holds, set behind the holder's back.
    GdipSetStringFormatAlign(holder.handle(), Gdiplus::StringAlignmentCenter);
    GdipSetStringFormatTrimming(holder.handle(), Gdiplus::StringTrimmingWord);
    GdipSetStringFormatHotkeyPrefix(holder.handle(), Gdiplus::HotkeyPrefixHide);
    GdipSetStringFormatFlags(holder.handle(), kNoWrap);
    EXPECT_EQ(holder.alignment(), Gdiplus::StringAlignmentCenter);
    EXPECT_EQ(holder.trimming(), Gdiplus::StringTrimmingWord);
    EXPECT_EQ(holder.hotkeyPrefix(), Gdiplus::HotkeyPrefixHide);
    EXPECT_EQ(holder.formatFlags(), kNoWrap);
}

TEST(StringFormat, HolderWithoutAFormatReadsZero) {
    Ex_StringFormat holder;
    EXPECT_EQ(holder.handle(), nullptr);
    EXPECT_EQ(holder.formatFlags(), 0);
    EXPECT_EQ(holder.hotkeyPrefix(), 0);
    holder.destroyFormat();
}

}  // namespace
