// What a client of Active Accessibility repeats at every call: a child id as
// the VARIANT the interface takes, a BSTR answer taken over as a string, and
// a dispatch answer asked for its IAccessible. Shared by the in-process tests
// and the screen-reader probe, which read the objects as a reader does.
#pragma once

#include "base/ComPtr.h"
#include "base/Win32.h"

#include <oleacc.h>

#include <string>

namespace qn::test {

inline VARIANT childId(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// Frees `text`, which a call answered.
inline std::wstring take(BSTR text) {
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

// Takes over `dispatch`'s reference (null gives null).
inline ex::ComPtr<IAccessible> accessibleOf(IDispatch* dispatch) {
    ex::ComPtr<IAccessible> object;
    if (dispatch) {
        dispatch->QueryInterface(IID_IAccessible, object.putVoid());
        dispatch->Release();
    }
    return object;
}

}  // namespace qn::test
