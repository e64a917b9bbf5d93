// ComPtr: the owner of one COM interface reference, released when it goes.
#pragma once

#include "ui/core/Win32.h"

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
    void reset() {
        if (Interface* object = std::exchange(object_, nullptr))
            object->Release();
    }
    // Hands the reference to the caller (an out parameter of our own).
    Interface* release() { return std::exchange(object_, nullptr); }

private:
    Interface* object_ = nullptr;
};

}  // namespace ex
