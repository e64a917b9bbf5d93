// ComPtr: the owner of one COM interface reference, released when it goes.
// The one COM owner of both programs and the engine: copying adds a
// reference, moving hands it on, and `as<Other>()` asks the same object for
// another interface.
#pragma once

#include "base/Win32.h"

#include <objbase.h>

#include <utility>

namespace ex {

template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds (a fresh object, an out
    // parameter's answer).
    explicit ComPtr(Interface* adopted) : object_(adopted) {}
    ComPtr(const ComPtr& other) : object_(other.object_) {
        if (object_)
            object_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComPtr() { reset(); }

    Interface* get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For a call that answers a new reference through an out parameter.
    Interface** put() {
        reset();
        return &object_;
    }
    // The same, for the calls that answer through void** (CoCreateInstance,
    // QueryInterface).
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (Interface* object = std::exchange(object_, nullptr))
            object->Release();
    }
    // Hands the reference to the caller (an out parameter of our own).
    Interface* release() { return std::exchange(object_, nullptr); }

    // The same object through another interface; empty when it has none.
    template <typename Other>
    ComPtr<Other> as() const {
        ComPtr<Other> other;
        if (object_)
            object_->QueryInterface(__uuidof(Other), other.putVoid());
        return other;
    }

private:
    Interface* object_ = nullptr;
};

}  // namespace ex
