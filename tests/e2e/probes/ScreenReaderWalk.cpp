// Linked into a test build of the installer (setup-screen-reader.exe), never
// into Quillnest-Setup.exe: walks the wizard as a screen reader would and installs by
// default actions alone. Under this Wine no other process can reach the
// window's IAccessible (oleacc cannot marshal it), so the walk runs inside the
// installer, on its own thread, from a thread timer that every message loop of
// the installer dispatches. It takes the client object the window hands to
// WM_GETOBJECT and uses nothing but IAccessible from there.
//
// Every step is written to the file named by QN_SCREEN_READER_LOG (UTF-8, one
// line each, flushed at once); the e2e script reads it. A step that cannot be
// done within a minute ends the process with exit code 3.
#include "tests/e2e/probes/ProbeLog.h"
#include "ui/core/Accessible.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using ex::ComPtr;

constexpr UINT kTickMs = 100;
constexpr ULONGLONG kStepTimeoutMs = 60000;
constexpr UINT kTimedOutExitCode = 3;

VARIANT childId(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

void log(const std::wstring& line) {
    qn::probe::appendLine(L"QN_SCREEN_READER_LOG", line);
}

std::wstring take(BSTR text) {
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

struct Object {
    ComPtr<IAccessible> accessible;
    long role = 0;
    long state = 0;
    std::wstring name;
};

Object describe(ComPtr<IAccessible> accessible) {
    Object object{std::move(accessible)};
    const VARIANT self = childId(CHILDID_SELF);
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(object.accessible->get_accRole(self, &v)))
        object.role = v.lVal;
    if (SUCCEEDED(object.accessible->get_accState(self, &v)))
        object.state = v.lVal;
    BSTR name = nullptr;
    object.accessible->get_accName(self, &name);
    object.name = take(name);
    return object;
}

void collect(IAccessible* parent, std::vector<Object>& out) {
    long count = 0;
    parent->get_accChildCount(&count);
    for (long i = 1; i <= count; ++i) {
        IDispatch* dispatch = nullptr;
        if (FAILED(parent->get_accChild(childId(i), &dispatch)) || !dispatch)
            continue;
        ComPtr<IAccessible> child;
        dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(child.put()));
        dispatch->Release();
        if (!child)
            continue;
        out.push_back(describe(child));
        collect(child.get(), out);
    }
}

BOOL CALLBACK keepWizardWindow(HWND window, LPARAM param) {
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (IsWindowVisible(window) && std::wstring(title).starts_with(L"墨舟 v") && ex::windowAccessible(window)) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

// The installer's main window: the shown window of this thread with the
// client object, titled with the product name.
HWND wizardWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &keepWizardWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The shown object of that role and name, as a screen reader's list offers it.
std::optional<Object> shown(long role, const std::wstring& name) {
    const HWND window = wizardWindow();
    if (!window)
        return std::nullopt;
    std::vector<Object> all;
    collect(ex::windowAccessible(window).get(), all);
    for (Object& object : all) {
        if (object.role == role && object.name == name && !(object.state & STATE_SYSTEM_INVISIBLE))
            return object;
    }
    return std::nullopt;
}

std::wstring hex(long value) {
    wchar_t text[16];
    swprintf(text, 16, L"%lx", value);
    return text;
}

// Presses a shown, available object by its default action.
bool doDefault(long role, const std::wstring& name) {
    const std::optional<Object> object = shown(role, name);
    if (!object || (object->state & STATE_SYSTEM_UNAVAILABLE))
        return false;
    BSTR action = nullptr;
    object->accessible->get_accDefaultAction(childId(CHILDID_SELF), &action);
    log(L"action " + name + L" " + take(action));
    const HRESULT result = object->accessible->accDoDefaultAction(childId(CHILDID_SELF));
    log(L"done " + name + L" " + hex(result));
    return SUCCEEDED(result);
}

using Step = std::function<bool()>;

class Walk {
public:
    Walk() {
        steps_ = {
            [] {
                const std::optional<Object> box = shown(ROLE_SYSTEM_CHECKBUTTON, L"同意用户协议");
                if (!box)
                    return false;
                log(std::wstring(L"found check box 同意用户协议, ") +
                    (box->state & STATE_SYSTEM_CHECKED ? L"checked" : L"not checked"));
                return doDefault(ROLE_SYSTEM_CHECKBUTTON, L"同意用户协议");
            },
            [] {
                const std::optional<Object> box = shown(ROLE_SYSTEM_CHECKBUTTON, L"同意用户协议");
                if (!box || !(box->state & STATE_SYSTEM_CHECKED))
                    return false;
                log(L"checked 同意用户协议");
                return doDefault(ROLE_SYSTEM_PUSHBUTTON, L"下一步");
            },
            [] {
                const std::optional<Object> path = shown(ROLE_SYSTEM_TEXT, L"安装位置");
                if (!path)
                    return false;
                BSTR value = nullptr;
                path->accessible->get_accValue(childId(CHILDID_SELF), &value);
                log(L"path " + take(value));
                return true;
            },
            [] { return doDefault(ROLE_SYSTEM_PUSHBUTTON, L"开始安装"); },
            [] {
                if (!shown(ROLE_SYSTEM_PUSHBUTTON, L"立即体验软件"))
                    return false;
                log(L"finish page");
                // The publisher pages stay closed: each box cleared as a
                // screen reader's user would.
                for (const wchar_t* box : {L"访问软件官网", L"关注新浪微博", L"加入QQ交流群"}) {
                    if (!doDefault(ROLE_SYSTEM_CHECKBUTTON, box))
                        return false;
                }
                return true;
            },
            [] {
                log(L"launch");
                return doDefault(ROLE_SYSTEM_PUSHBUTTON, L"立即体验软件");
            },
        };
        stepStarted_ = GetTickCount64();
        SetTimer(nullptr, 0, kTickMs, &Walk::tick);
    }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
    void run();
    // While a default action runs (the installation pumps messages), ticks
    // only read the progress bar, as a screen reader follows it.
    void followProgress();

    std::vector<Step> steps_;
    size_t next_ = 0;
    ULONGLONG stepStarted_ = 0;
    bool acting_ = false;
    std::wstring lastProgress_;
};

Walk* walk = nullptr;

void CALLBACK Walk::tick(HWND, UINT, UINT_PTR, DWORD) {
    if (walk)
        walk->run();
}

void Walk::run() {
    if (acting_) {
        followProgress();
        return;
    }
    if (next_ >= steps_.size())
        return;
    if (GetTickCount64() - stepStarted_ > kStepTimeoutMs) {
        log(L"timed out at step " + std::to_wstring(next_ + 1));
        ExitProcess(kTimedOutExitCode);
    }
    acting_ = true;
    const bool done = steps_[next_]();
    acting_ = false;
    if (done) {
        ++next_;
        stepStarted_ = GetTickCount64();
    }
}

void Walk::followProgress() {
    const HWND window = wizardWindow();
    if (!window)
        return;
    std::vector<Object> all;
    collect(ex::windowAccessible(window).get(), all);
    for (const Object& object : all) {
        if (object.role != ROLE_SYSTEM_PROGRESSBAR || (object.state & STATE_SYSTEM_INVISIBLE))
            continue;
        BSTR value = nullptr;
        object.accessible->get_accValue(childId(CHILDID_SELF), &value);
        const std::wstring text = take(value);
        if (text != lastProgress_)
            log(L"progress " + text);
        lastProgress_ = text;
    }
}

// Started before WinMain, on the thread that will run the installer's loops.
const bool started = [] {
    static Walk instance;
    walk = &instance;
    return true;
}();

}  // namespace
