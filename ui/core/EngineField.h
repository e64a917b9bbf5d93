// EngineField: a field of an element or a host record that the element model
// alone keeps (an element's window, handle, host, parent and sibling and child
// links; a host's first and last top-level element). Every other piece of
// code reads it as the value it holds and cannot assign it: a link set from
// outside would break the tree the painter and the input routing walk.
#pragma once

namespace ex {

class Ex_Element;
class Ex_HostRecord;
struct ElementFields;

template <typename T>
class EngineField {
public:
    EngineField() = default;
    operator T() const { return value_; }
    T get() const { return value_; }
    T operator->() const { return value_; }

private:
    friend class Ex_Element;
    friend class Ex_HostRecord;
    friend struct ElementFields;
    EngineField(const EngineField&) = default;
    EngineField& operator=(const EngineField&) = default;
    EngineField& operator=(T value) {
        value_ = value;
        return *this;
    }

    T value_{};
};

}  // namespace ex
