#include "ui/core/SurfaceBlend.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ex {
namespace {

constexpr std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// Whether a clear through `graphics` reaches every pixel of its image.
bool clearsEverything(GpGraphics* graphics) {
    if (!isUnclipped(graphics))
        return false;
    Gdiplus::GpMatrix* matrix = nullptr;
    GdipCreateMatrix(&matrix);
    const MatrixPtr transform(matrix);
    BOOL identity = FALSE;
    return transform && GdipGetWorldTransform(graphics, transform.get()) == Gdiplus::Ok &&
           GdipIsMatrixIdentity(transform.get(), &identity) == Gdiplus::Ok && identity;
}

// The whole of a 32-bit ARGB bitmap locked in its own format (no conversion,
// no copy) and unlocked when this ends; empty for a bitmap of any other format.
class LockedArgb {
public:
    LockedArgb(GpBitmap* bitmap, Gdiplus::ImageLockMode mode) : bitmap_(bitmap) {
        Gdiplus::PixelFormat format = 0;
        if (!bitmap || GdipGetImagePixelFormat(bitmap, &format) != Gdiplus::Ok || format != PixelFormat32bppARGB)
            return;
        UINT width = 0;
        UINT height = 0;
        GdipGetImageWidth(bitmap, &width);
        GdipGetImageHeight(bitmap, &height);
        const Gdiplus::Rect whole{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
        locked_ = GdipBitmapLockBits(bitmap, &whole, mode, PixelFormat32bppARGB, &data_) == Gdiplus::Ok;
    }
    ~LockedArgb() {
        if (locked_)
            GdipBitmapUnlockBits(bitmap_, &data_);
    }
    LockedArgb(const LockedArgb&) = delete;
    LockedArgb& operator=(const LockedArgb&) = delete;

    explicit operator bool() const { return locked_; }
    UINT width() const { return data_.Width; }
    UINT height() const { return data_.Height; }
    BYTE* row(std::ptrdiff_t index) const { return static_cast<BYTE*>(data_.Scan0) + index * data_.Stride; }

private:
    GpBitmap* bitmap_;
    Gdiplus::BitmapData data_{};
    bool locked_ = false;
};

}  // namespace

std::uint32_t blendOverPremultiplied(std::uint32_t destination, std::uint32_t source) {
    const std::uint32_t sourceAlpha = source >> 24;
    if (sourceAlpha == 0)
        return destination;
    if (sourceAlpha == 255)
        return source;  // opaque: premultiplying changes nothing
    const std::uint32_t destinationAlpha = destination >> 24;
    // The destination's share of the result, truncated as GDI+ does; the
    // result's alpha is that share plus the source's.
    const std::uint32_t below = destinationAlpha * (255 - sourceAlpha) / 255;
    const std::uint32_t alpha = below + sourceAlpha;
    // 255 / alpha as a 16-bit fixed-point reciprocal: exact divisions come
    // out one short (7 * 255 / 7 gives 254), which is what GDI+ shows.
    const std::uint32_t reciprocal = destinationAlpha == 0 ? 0 : (255u << 16) / destinationAlpha;
    std::uint32_t result = alpha << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        std::uint32_t straight = channel(source, shift);
        if (below != 0) {
            const std::uint32_t under = std::min<std::uint32_t>((channel(destination, shift) * reciprocal) >> 16, 255);
            straight = (under * below + straight * sourceAlpha) / alpha;
        }
        result |= ((straight * alpha + 127) / 255) << shift;
    }
    return result;
}

std::vector<RECT> regionRectangles(GpRegion* region) {
    std::vector<RECT> rectangles;
    Gdiplus::GpMatrix* matrix = nullptr;
    GdipCreateMatrix(&matrix);
    const MatrixPtr identity(matrix);
    INT count = 0;
    if (!identity || GdipGetRegionScansCount(region, reinterpret_cast<UINT*>(&count), identity.get()) != Gdiplus::Ok) {
        return rectangles;
    }
    // The same scans GDI+ clips its own drawing with: the region turned into
    // whole-pixel rectangles.
    std::vector<Gdiplus::Rect> scans(static_cast<std::size_t>(count));
    if (count > 0 && GdipGetRegionScansI(region, scans.data(), &count, identity.get()) != Gdiplus::Ok)
        return rectangles;
    for (const Gdiplus::Rect& scan : scans)
        rectangles.push_back({scan.X, scan.Y, scan.X + scan.Width, scan.Y + scan.Height});
    return rectangles;
}

std::vector<RECT> clipRectangles(GpGraphics* graphics, const RECT& bounds) {
    GpRegion* region = nullptr;
    GdipCreateRegion(&region);
    const RegionPtr clip(region);
    if (!clip || GdipGetClip(graphics, clip.get()) != Gdiplus::Ok)
        return {};
    std::vector<RECT> rectangles;
    for (const RECT& scan : regionRectangles(clip.get())) {
        RECT r{};
        if (IntersectRect(&r, &scan, &bounds))
            rectangles.push_back(r);
    }
    return rectangles;
}

bool isUnclipped(GpGraphics* graphics) {
    GpRegion* region = nullptr;
    GdipCreateRegion(&region);
    const RegionPtr clip(region);
    BOOL infinite = FALSE;
    return clip && GdipGetClip(graphics, clip.get()) == Gdiplus::Ok &&
           GdipIsInfiniteRegion(clip.get(), graphics, &infinite) == Gdiplus::Ok && infinite;
}

bool blendBitmap(const DibSurface& target, GpBitmap* source, int x, int y, std::span<const RECT> clip) {
    if (!target.bits())
        return false;
    const LockedArgb locked(source, Gdiplus::ImageLockModeRead);
    if (!locked)
        return false;
    const RECT drawn{x, y, x + static_cast<LONG>(locked.width()), y + static_cast<LONG>(locked.height())};
    auto* rows = static_cast<std::uint32_t*>(target.bits());
    const int targetHeight = target.height();
    const int targetWidth = target.width();
    for (const RECT& c : clip) {
        const LONG left = std::max({c.left, drawn.left, 0L});
        const LONG top = std::max({c.top, drawn.top, 0L});
        const LONG right = std::min({c.right, drawn.right, static_cast<LONG>(targetWidth)});
        const LONG bottom = std::min({c.bottom, drawn.bottom, static_cast<LONG>(targetHeight)});
        for (LONG row = top; row < bottom; ++row) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(locked.row(row - y));
            // The back buffer's rows run bottom-up.
            std::uint32_t* to = rows + static_cast<std::ptrdiff_t>(targetHeight - 1 - row) * targetWidth;
            for (LONG column = left; column < right; ++column)
                to[column] = blendOverPremultiplied(to[column], from[column - x]);
        }
    }
    return true;
}

bool copyBitmapPixels(GpBitmap* target, GpBitmap* source, std::span<const RECT> rects) {
    const LockedArgb from(source, Gdiplus::ImageLockModeRead);
    if (!from)
        return false;
    // Read as well: the pixels outside the rectangles stay as they are.
    const LockedArgb to(target,
                        static_cast<Gdiplus::ImageLockMode>(Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite));
    if (!to || to.width() != from.width() || to.height() != from.height())
        return false;
    const auto width = static_cast<LONG>(to.width());
    const auto height = static_cast<LONG>(to.height());
    for (const RECT& r : rects) {
        const LONG left = std::max(r.left, 0L);
        const LONG right = std::min(r.right, width);
        if (right <= left)
            continue;
        for (LONG row = std::max(r.top, 0L); row < std::min(r.bottom, height); ++row) {
            std::memcpy(to.row(row) + left * sizeof(std::uint32_t), from.row(row) + left * sizeof(std::uint32_t),
                        static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
        }
    }
    return true;
}

bool clearBitmap(GpBitmap* bitmap, GpGraphics* graphics, std::optional<RECT> part) {
    if (!bitmap || !graphics || !clearsEverything(graphics))
        return false;
    if (!part) {
        const LockedArgb locked(bitmap, Gdiplus::ImageLockModeWrite);
        if (!locked)
            return false;
        for (UINT row = 0; row < locked.height(); ++row)
            std::memset(locked.row(row), 0, std::size_t{locked.width()} * sizeof(std::uint32_t));
        return true;
    }
    const LockedArgb locked(
        bitmap, static_cast<Gdiplus::ImageLockMode>(Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite));
    if (!locked)
        return false;
    const LONG left = std::max(part->left, 0L);
    const LONG right = std::min(part->right, static_cast<LONG>(locked.width()));
    for (LONG row = std::max(part->top, 0L); row < std::min(part->bottom, static_cast<LONG>(locked.height())); ++row) {
        if (right > left) {
            std::memset(locked.row(row) + left * sizeof(std::uint32_t), 0,
                        static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
        }
    }
    return true;
}

}  // namespace ex
