// Replaces one function this test program imports from a DLL for the life of a
// scope, by rewriting the program's import address table.
//
// Tests use it to watch what the engine hands to a release function (which
// image GDI+ is asked to dispose, which block goes to VirtualFree) without
// guessing at the library's private memory. The engine is linked statically
// into the test program, so every call it makes goes through this table.
#pragma once

#include "ui/core/Gdiplus.h"

#include <cstddef>
#include <vector>

namespace qn::test {

// The address of the import table slot of `function` from `dll` (names compared
// without regard to case), or nullptr when the program does not import it.
void** importSlot(const char* dll, const char* function);

class ImportHook {
public:
    // Installs `replacement` for dll!function; hooked() tells whether it could.
    ImportHook(const char* dll, const char* function, void* replacement);
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;
    ~ImportHook();

    bool hooked() const { return slot_ != nullptr; }
    // The function the slot held before: call it to pass the call on.
    template <typename Function>
    Function original() const {
        return reinterpret_cast<Function>(original_);
    }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};

// Records every object the program hands to one GDI+ release function (one
// pointer argument, a GpStatus answer) while it is alive, in order, and then
// releases it as asked. One recorder per object type at a time.
template <typename Object>
class GdiplusReleases {
public:
    explicit GdiplusReleases(const char* function) : hook_("gdiplus.dll", function, reinterpret_cast<void*>(&record)) {
        if (hook_.hooked())
            original_ = hook_.original<Release>();
        active_ = this;
    }
    ~GdiplusReleases() { active_ = nullptr; }
    GdiplusReleases(const GdiplusReleases&) = delete;
    GdiplusReleases& operator=(const GdiplusReleases&) = delete;

    bool hooked() const { return hook_.hooked(); }
    // A point in the record, to count from: GDI+ reuses the addresses of
    // released objects, so only releases after an object was made are its own.
    std::size_t mark() const { return objects.size(); }
    // How often `object` was released since `from`.
    int count(const void* object, std::size_t from = 0) const {
        int n = 0;
        for (std::size_t i = from; i < objects.size(); ++i)
            n += objects[i] == object ? 1 : 0;
        return n;
    }

    std::vector<const void*> objects;

private:
    using Release = GpStatus(WINGDIPAPI*)(Object*);
    static GpStatus WINGDIPAPI record(Object* object) {
        if (active_)
            active_->objects.push_back(object);
        return original_(object);
    }
    static inline GdiplusReleases* active_ = nullptr;
    static inline Release original_ = nullptr;
    ImportHook hook_;
};

// Images given to GdipDisposeImage.
class DisposedImages : public GdiplusReleases<GpImage> {
public:
    DisposedImages() : GdiplusReleases<GpImage>("GdipDisposeImage") {}
};

// String formats given to GdipDeleteStringFormat.
class DeletedStringFormats : public GdiplusReleases<GpStringFormat> {
public:
    DeletedStringFormats() : GdiplusReleases<GpStringFormat>("GdipDeleteStringFormat") {}
};

}  // namespace qn::test
