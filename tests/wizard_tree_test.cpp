// The wizard as the installer builds it (the first page, the window shown,
// the hidden pages in the first pause of its opening effect) against the
// wizard built whole before it shows: element by element, in tree order, every
// field of the element model, the class, the surface's pixels (which carry the
// texts, fonts and colours as drawn) and what a screen reader is told must be
// the same, so building later cannot change what the user gets.
#include "app/Installer.h"
#include "app/Pause.h"
#include "app/Wizard.h"
#include "app/WizardHandlers.h"
#include "base/Text.h"
#include "tests/support/TestSupport.h"
#include "ui/core/Engine.h"
#include "ui/window/WindowEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using ex::ElementHandle;
using quillnest::wizard;

// One element as a list of named values, each a string, so that a difference
// names the field and shows both values.
struct ElementRecord {
    std::string identity;
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::uint32_t> pixels;
};

template <typename T>
std::string str(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string rectText(const ex::ElementRect& r) {
    return str(r.x) + "," + str(r.y) + " " + str(r.width) + "x" + str(r.height);
}

// The wizard's own elements are named by their place in `wizard`, the same
// object in both builds; the caption buttons the host makes are heap objects,
// named by their class alone.
std::string identityOf(ElementHandle element) {
    const auto* base = reinterpret_cast<const char*>(&wizard);
    const auto* at = reinterpret_cast<const char*>(element);
    if (at >= base && at < base + sizeof(wizard))
        return "wizard+" + str(at - base);
    return "host-owned " + std::string(typeid(*element).name());
}

std::string handlersText(const ex::HandlerTable& handlers) {
    std::string text;
    for (const ex::HandlerEntry& entry : handlers) {
        text += str(entry.code) + ":";
        if (const auto* click = entry.handler.target<quillnest::ClickHandler>())
            text += "click " + str(reinterpret_cast<const void*>(click->run));
        else
            text += entry.handler ? entry.handler.target_type().name() : "none";
        text += ";";
    }
    return text;
}

std::vector<std::uint32_t> pixelsOf(GpBitmap* surface, UINT& width, UINT& height) {
    width = height = 0;
    if (!surface)
        return {};
    GdipGetImageWidth(surface, &width);
    GdipGetImageHeight(surface, &height);
    const Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data{};
    if (GdipBitmapLockBits(surface, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (UINT y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        pixels.insert(pixels.end(), row, row + width);
    }
    GdipBitmapUnlockBits(surface, &data);
    return pixels;
}

class TreeReader {
public:
    explicit TreeReader(HWND window) : window_(window) {}

    std::vector<ElementRecord> read() {
        number(wizard.host.firstElement);
        for (ElementHandle e = wizard.host.firstElement; e; e = e->fields.nextSibling)
            visit(e);
        return std::move(records_);
    }

private:
    // Indices in tree order (each element, then its children), so that links
    // compare as places in the tree, whatever the addresses.
    void number(ElementHandle first) {
        for (ElementHandle e = first; e; e = e->fields.nextSibling) {
            index_[e] = static_cast<int>(index_.size());
            minSerial_ = index_.size() == 1 ? e->fields.serial : std::min(minSerial_, e->fields.serial);
            number(e->fields.firstChild);
        }
    }
    std::string link(ElementHandle e) const {
        if (!e)
            return "none";
        const auto found = index_.find(e);
        if (found == index_.end())
            return "outside the tree";
        // Appended, not "#" + ...: GCC 12 warns falsely on that form at -O3.
        std::string name = "#";
        return name += str(found->second);
    }

    void visit(ElementHandle e) {
        const ex::ElementFields& f = e->fields;
        ElementRecord record{identityOf(e), {}, {}};
        UINT width = 0, height = 0;
        record.pixels = pixelsOf(f.surface.get(), width, height);
        ex::AccessibleDescription described;
        e->describeAccessible(described);
        record.fields = {
            {"class", typeid(*e).name()},
            {"window", f.window == window_ ? "the main window" : str(f.window)},
            {"self", link(f.self)},
            {"parent", link(f.parent)},
            {"visible", str(f.visible)},
            {"disabled", str(f.disabled)},
            {"focusable", str(f.focusable)},
            {"updatesEnabled", str(f.updatesEnabled)},
            {"cursor", str(f.cursor)},
            {"handlers", handlersText(f.handlers)},
            {"rect", rectText(f.rect)},
            {"text", f.text},
            {"auxText", f.auxText},
            {"kind", str(f.kind)},
            {"firstChild", link(f.firstChild)},
            {"lastChild", link(f.lastChild)},
            {"prevSibling", link(f.prevSibling)},
            {"nextSibling", link(f.nextSibling)},
            {"transitionFrame", str(f.transitionFrame)},
            {"surface", f.surface ? str(width) + "x" + str(height) : "none"},
            {"surfaceGraphics", f.surfaceGraphics ? "yes" : "none"},
            {"host", f.host == &wizard.host ? "the wizard's host" : str(f.host)},
            {"alpha", str(f.alpha)},
            {"transitionSnapshot", f.transitionSnapshot ? "yes" : "none"},
            {"transitionPeriod", str(f.transitionPeriod)},
            {"userData", str(f.userData)},
            {"previousRect", f.previousRect ? rectText(*f.previousRect) : "none"},
            {"transitionFrames", str(f.transitionFrames)},
            {"transitionKind", str(f.transitionKind)},
            {"serial", str(f.serial - minSerial_)},
            {"accessible role", str(described.role)},
            {"accessible name", ex::toAnsi(described.name)},
            {"accessible value", ex::toAnsi(described.value.value_or(L"(none)"))},
            {"accessible states", str(described.states)},
            {"accessible shortcut", ex::toAnsi(described.shortcut)},
            {"accessible action", ex::toAnsi(described.defaultAction)},
            {"accessible description", ex::toAnsi(described.description)},
            {"given name", ex::toAnsi(e->givenAccessibleName())},
            {"given role", str(e->givenAccessibleRole())},
        };
        records_.push_back(std::move(record));
        for (ElementHandle child = f.firstChild; child; child = child->fields.nextSibling)
            visit(child);
    }

    HWND window_;
    std::map<ElementHandle, int> index_;
    int minSerial_ = 0;
    std::vector<ElementRecord> records_;
};

// A main window as the installer makes one, without the guard that ends the
// process when it goes.
HWND newMainWindow() {
    quillnest::mainWindow = ex::createTopLevelWindow({.x = 50, .y = 50, .width = 450, .height = 340});
    return quillnest::mainWindow;
}

bool anyTransitionRunning(ElementHandle first) {
    for (ElementHandle e = first; e; e = e->fields.nextSibling) {
        const ex::ElementFields& f = e->fields;
        // The last tick of a transition sets its frame back to 0.
        const bool midway = f.transitionFrame != 0 && f.transitionFrame != f.transitionFrames;
        if (f.transitionSnapshot || midway || anyTransitionRunning(f.firstChild))
            return true;
    }
    return false;
}

std::vector<ElementRecord> readAndClose(HWND window) {
    // Whatever the build left queued (repaints, the posted build) runs first,
    // as the window loop would run it, and every transition plays to its end:
    // the tree is read at rest, as the user sees it.
    const ULONGLONG deadline = GetTickCount64() + 5000;
    do {
        quillnest::pumpPendingMessages();
        Sleep(10);
    } while (anyTransitionRunning(wizard.host.firstElement) && GetTickCount64() < deadline);
    quillnest::pumpPendingMessages();
    std::vector<ElementRecord> records = TreeReader(window).read();
    DestroyWindow(window);
    quillnest::pumpPendingMessages();
    return records;
}

std::vector<ElementRecord> builtWhole() {
    HWND window = newMainWindow();
    quillnest::buildFirstPage();
    quillnest::buildHiddenPages();
    wizard.host.showWindowAnimated(ex::opening::kGrow);
    wizard.host.setCloseEffect(ex::closing::kZoomOut);
    quillnest::focusFirstPage();
    return readAndClose(window);
}

std::vector<ElementRecord> builtAsTheInstallerDoes() {
    HWND window = newMainWindow();
    quillnest::buildWizard();
    return readAndClose(window);
}

TEST(WizardTree, BuildingTheHiddenPagesAfterShowingGivesTheSameTree) {
    const std::vector<ElementRecord> whole = builtWhole();
    const std::vector<ElementRecord> later = builtAsTheInstallerDoes();
    // The whole tree was read: a control of each hidden page is in it.
    for (ElementHandle control :
         std::initializer_list<ElementHandle>{&wizard.pathBox, &wizard.progressBar, &wizard.launch}) {
        const std::string name = identityOf(control);
        EXPECT_TRUE(std::any_of(whole.begin(), whole.end(), [&](const ElementRecord& r) { return r.identity == name; }))
            << name;
    }
    ASSERT_EQ(later.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const ElementRecord& a = whole[i];
        const ElementRecord& b = later[i];
        ASSERT_EQ(b.identity, a.identity) << "element #" << i;
        for (std::size_t k = 0; k < a.fields.size(); ++k)
            EXPECT_EQ(b.fields[k].second, a.fields[k].second)
                << a.identity << " (#" << i << ", " << a.fields[0].second << " \"" << a.fields[11].second
                << "\"): " << a.fields[k].first;
        EXPECT_TRUE(b.pixels == a.pixels) << a.identity << " (#" << i << "): the surface's pixels differ";
    }
}

// The wizard as a keyboard or screen-reader user meets it: the first control
// of the page shown has the focus from the start and after every page switch,
// so that a reader reads the page and a key always lands on what is shown.
TEST(WizardFocus, TheFirstControlOfThePageShownHasTheFocusFromTheStartAndAfterEveryPageSwitch) {
    HWND window = newMainWindow();
    quillnest::buildWizard();
    quillnest::pumpPendingMessages();
    EXPECT_EQ(wizard.host.focusElement, &wizard.agree) << "at start-up";
    wizard.host.clickElement(&wizard.agree);
    ASSERT_EQ(wizard.next.disabled(), 0);
    quillnest::onNext();
    EXPECT_EQ(wizard.host.focusElement, &wizard.pathBox) << "on the options page";
    quillnest::onBack();
    EXPECT_EQ(wizard.host.focusElement, &wizard.agree) << "back on the agreement page";
    DestroyWindow(window);
    quillnest::pumpPendingMessages();
}

}  // namespace
