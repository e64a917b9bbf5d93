#include "ui/core/StringFormat.h"

#include <utility>

namespace ex {

Ex_StringFormat::Ex_StringFormat(const Ex_StringFormat& other) {
    copyFrom(other);
}

Ex_StringFormat& Ex_StringFormat::operator=(const Ex_StringFormat& other) {
    if (this != &other) {
        releaseOwned();
        copyFrom(other);
    }
    return *this;
}

Ex_StringFormat::Ex_StringFormat(Ex_StringFormat&& other) noexcept
    : formatHandle_(std::exchange(other.formatHandle_, nullptr)),
      ownsFormat_(std::exchange(other.ownsFormat_, false)) {}

Ex_StringFormat& Ex_StringFormat::operator=(Ex_StringFormat&& other) noexcept {
    if (this != &other) {
        releaseOwned();
        formatHandle_ = std::exchange(other.formatHandle_, nullptr);
        ownsFormat_ = std::exchange(other.ownsFormat_, false);
    }
    return *this;
}

Ex_StringFormat::~Ex_StringFormat() {
    releaseOwned();
}

void Ex_StringFormat::copyFrom(const Ex_StringFormat& other) {
    ownsFormat_ = other.ownsFormat_;
    formatHandle_ = other.formatHandle_;
    if (ownsFormat_ && formatHandle_) {
        GpStringFormat* clone = nullptr;
        GdipCloneStringFormat(other.formatHandle_, &clone);
        formatHandle_ = clone;
    }
}

// Not virtual on purpose: it runs from the destructor, where a derived
// destroyFormat would no longer be reachable anyway.
void Ex_StringFormat::releaseOwned() {
    if (ownsFormat_ && formatHandle_)
        GdipDeleteStringFormat(formatHandle_);
    formatHandle_ = nullptr;
    ownsFormat_ = false;
}

void Ex_StringFormat::destroyFormat() {
    if (formatHandle_)
        GdipDeleteStringFormat(formatHandle_);
    formatHandle_ = nullptr;
}

bool Ex_StringFormat::createFormat(int flags, LANGID language, FormatOwner owner) {
    // A format handed out by a non-owning holder belongs to the control now;
    // deleting it here would leave the control with a dangling handle.
    if (ownsFormat_)
        destroyFormat();
    formatHandle_ = nullptr;
    ownsFormat_ = owner == FormatOwner::kHolder;
    GpStringFormat* format = nullptr;
    const GpStatus status = GdipCreateStringFormat(flags, language, &format);
    formatHandle_ = format;
    return status == Gdiplus::Ok && format;
}

Gdiplus::StringAlignment Ex_StringFormat::alignment(std::optional<Gdiplus::StringAlignment> value) {
    if (value) {
        GdipSetStringFormatAlign(formatHandle_, *value);
        return *value;
    }
    Gdiplus::StringAlignment current = Gdiplus::StringAlignmentNear;
    GdipGetStringFormatAlign(formatHandle_, &current);
    return current;
}

Gdiplus::StringTrimming Ex_StringFormat::trimming(std::optional<Gdiplus::StringTrimming> value) {
    if (value) {
        GdipSetStringFormatTrimming(formatHandle_, *value);
        return *value;
    }
    Gdiplus::StringTrimming current = Gdiplus::StringTrimmingNone;
    GdipGetStringFormatTrimming(formatHandle_, &current);
    return current;
}

int Ex_StringFormat::hotkeyPrefix(std::optional<int> value) {
    if (value) {
        GdipSetStringFormatHotkeyPrefix(formatHandle_, *value);
        return *value;
    }
    INT current = 0;
    GdipGetStringFormatHotkeyPrefix(formatHandle_, &current);
    return current;
}

int Ex_StringFormat::formatFlags(std::optional<int> value) {
    if (value) {
        GdipSetStringFormatFlags(formatHandle_, *value);
        return *value;
    }
    INT current = 0;
    GdipGetStringFormatFlags(formatHandle_, &current);
    return current;
}

}  // namespace ex
