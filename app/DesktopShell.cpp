#include "app/DesktopShell.h"

#include "base/ComPtr.h"
#include "base/Win32.h"

#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlobj.h>

#include <string>
#include <utility>

namespace quillnest {
namespace {

// The shell's window list and the service that hands out a window's browser.
// Named here, and interfaces through __uuidof, rather than taken from the
// uuid library: its one object holding these also defines IID_IAccessible,
// which oleacc defines too.
constexpr GUID kShellWindowsClass = {0x9ba05972, 0xf6a8, 0x11cf, {0xa4, 0x42, 0x00, 0xa0, 0xc9, 0x0a, 0x8f, 0x39}};
constexpr GUID kTopLevelBrowserService = {0x4c96be40, 0x915c, 0x11cf, {0x99, 0xd3, 0x00, 0xaa, 0x00, 0x4a, 0xe8, 0x37}};

// A VARIANT owned for the length of a call.
class Variant {
public:
    Variant() { VariantInit(&value_); }
    explicit Variant(std::wstring_view text) : Variant() {
        if (text.empty())
            return;
        value_.vt = VT_BSTR;
        value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    explicit Variant(int number) : Variant() {
        value_.vt = VT_I4;
        value_.lVal = number;
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&value_); }

    VARIANT& get() { return value_; }

private:
    VARIANT value_;
};

class ShellDispatchDesktop final : public DesktopShell {
public:
    explicit ShellDispatchDesktop(ex::ComPtr<IShellDispatch2> shell) : shell_(std::move(shell)) {}

    bool open(std::wstring_view file, std::wstring_view directory) override {
        BSTR name = SysAllocStringLen(file.data(), static_cast<UINT>(file.size()));
        if (!name)
            return false;
        Variant arguments;
        Variant folder(directory);
        Variant operation(std::wstring_view(L"open"));
        Variant show(SW_SHOWNORMAL);
        const HRESULT result = shell_->ShellExecute(name, arguments.get(), folder.get(), operation.get(), show.get());
        SysFreeString(name);
        return SUCCEEDED(result);
    }

private:
    ex::ComPtr<IShellDispatch2> shell_;
};

// The desktop window's browser, as the shell's window list gives it.
ex::ComPtr<IShellBrowser> desktopBrowser() {
    ex::ComPtr<IShellWindows> windows;
    if (FAILED(CoCreateInstance(kShellWindowsClass, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(IShellWindows),
                                windows.putVoid())))
        return {};
    Variant location(CSIDL_DESKTOP);
    Variant root;
    long window = 0;
    ex::ComPtr<IDispatch> found;
    if (windows->FindWindowSW(&location.get(), &root.get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, found.put()) !=
        S_OK)
        return {};
    const ex::ComPtr<IServiceProvider> provider = found.as<IServiceProvider>();
    ex::ComPtr<IShellBrowser> browser;
    if (!provider ||
        FAILED(provider->QueryService(kTopLevelBrowserService, __uuidof(IShellBrowser), browser.putVoid())))
        return {};
    return browser;
}

}  // namespace

std::unique_ptr<DesktopShell> DesktopShell::find() {
    const ex::ComPtr<IShellBrowser> browser = desktopBrowser();
    ex::ComPtr<IShellView> view;
    if (!browser || FAILED(browser->QueryActiveShellView(view.put())) || !view)
        return nullptr;
    ex::ComPtr<IDispatch> background;
    if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, __uuidof(IDispatch), background.putVoid())))
        return nullptr;
    const ex::ComPtr<IShellFolderViewDual> folderView = background.as<IShellFolderViewDual>();
    ex::ComPtr<IDispatch> application;
    if (!folderView || FAILED(folderView->get_Application(application.put())))
        return nullptr;
    ex::ComPtr<IShellDispatch2> shell = application.as<IShellDispatch2>();
    if (!shell)
        return nullptr;
    return std::make_unique<ShellDispatchDesktop>(std::move(shell));
}

}  // namespace quillnest
