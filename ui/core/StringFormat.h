// Ex_StringFormat: a local helper that creates and configures one GDI+ string
// format for a control. It is not an element. Controls build one on the stack,
// create the format, set it up, take the handle and keep it themselves; the
// ownership flag decides whether the holder deletes the format when it goes.
//
// Invariant: the holder deletes only a format it owns, and only once. A copy of
// an owning holder gets a format of its own (a GDI+ clone), because two owners
// of one handle would delete it twice; a copy of a non-owning holder shares the
// handle, which stays the control's to delete.
#pragma once

#include "ui/core/Gdiplus.h"

#include <optional>

namespace ex {

// Who deletes a format the holder creates: the holder, or the control that
// takes its handle and keeps it.
enum class FormatOwner { kHolder, kCaller };

class Ex_StringFormat {
public:
    Ex_StringFormat() = default;
    Ex_StringFormat(const Ex_StringFormat& other);
    Ex_StringFormat& operator=(const Ex_StringFormat& other);
    Ex_StringFormat(Ex_StringFormat&& other) noexcept;
    Ex_StringFormat& operator=(Ex_StringFormat&& other) noexcept;
    virtual ~Ex_StringFormat();

    // Deletes the held format (whoever owns it) and forgets it.
    virtual void destroyFormat();

    // Creates a new format with GdipCreateStringFormat(flags, language), which
    // the holder deletes or, with FormatOwner::kCaller, leaves to whoever
    // takes its handle. A format the holder owned until now is deleted first;
    // one it did not own is left to whoever took it. True when GDI+ reports
    // success.
    virtual bool createFormat(int flags, LANGID language, FormatOwner owner = FormatOwner::kHolder);

    // Accessors: a given value is set and returned unchanged; without one the
    // current setting is read back from GDI+ (0 when no format is held).
    virtual Gdiplus::StringAlignment alignment(std::optional<Gdiplus::StringAlignment> value = std::nullopt);
    virtual Gdiplus::StringTrimming trimming(std::optional<Gdiplus::StringTrimming> value = std::nullopt);
    virtual int hotkeyPrefix(std::optional<int> value = std::nullopt);
    virtual int formatFlags(std::optional<int> value = std::nullopt);

    GpStringFormat* handle() const { return formatHandle_; }
    bool ownsFormat() const { return ownsFormat_; }

private:
    void copyFrom(const Ex_StringFormat& other);
    void releaseOwned();

    GpStringFormat* formatHandle_ = nullptr;
    bool ownsFormat_ = false;
};

}  // namespace ex
