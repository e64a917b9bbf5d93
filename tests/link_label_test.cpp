// Ex_LinkLabel through real mouse messages: hover underlines and colours it,
// leaving takes back only the underline, a click marks it visited before the
// application's handler runs and hands its target to the shell, which the test
// prefix records instead of browsing (scripts/record-url.sh), and a handler
// may destroy the link it was called for.
#include "tests/support/HostedWindow.h"
#include "tests/support/Pixels.h"
#include "tests/support/TestSupport.h"

#include "ui/core/Color.h"
#include "ui/window/LinkLabel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using ex::argbColor;
using qn::test::HostedWindow;
using qn::test::surfacePixel;

// The colour of the most opaque pixel inside the text box: the glyph colour.
ARGB glyphColour(const ex::Ex_Element& e) {
    ARGB best = 0;
    for (int y = 2; y < static_cast<int>(e.fields.rect.height) - 2; ++y)
        for (int x = 2; x < static_cast<int>(e.fields.rect.width) - 2; ++x)
            if ((surfacePixel(e, x, y) >> 24) > (best >> 24))
                best = surfacePixel(e, x, y);
    return best;
}

// The log the shell hook of the test prefix appends opened addresses to. The
// hook runs outside this process, with the environment the prefix's Wine was
// started with (a variable set here does not reach it), so the log is shared:
// addresses carry a mark of this run and are searched for, never counted.
class UrlLog {
public:
    UrlLog() {
        char folder[MAX_PATH] = {};
        GetEnvironmentVariableA("TMPDIR", folder, MAX_PATH);
        path_ = "Z:" + std::string(folder) + "/opened-urls.log";
        for (char& c : path_)
            c = c == '/' ? '\\' : c;
    }
    std::string contents() const {
        std::ifstream in(path_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Waits for the hook, which runs in another process.
    bool waitFor(const std::string& line) const {
        return qn::test::pumpUntil([&] { return contents().find(line + "\n") != std::string::npos; }, 20000);
    }

private:
    std::string path_;
};

// Unique to this run: process ids repeat between runs of the prefix.
std::string runMark() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart);
}

TEST(LinkLabel, HoverClickAndLeaveThroughRealMouseMessages) {
    const std::string id = runMark();
    struct Case {
        const char* what;
        int isUrl;
        std::string target;
        std::string opened;
    };
    const Case cases[] = {
        {"address", 0, "qn-" + id + "@example.com", "mailto:qn-" + id + "@example.com"},
        {"web page", 1, "http://example.com/quillnest-" + id, "http://example.com/quillnest-" + id},
    };
    UrlLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedWindow w({}, 300, 100);
        const ARGB normal = argbColor(RGB(0, 0, 0), 210);
        ex::Element<ex::Ex_LinkLabel> link;
        ASSERT_NE(link.create(w.window, 10, 10, 150, 24, "联系我们", {.textColour = normal, .fontStyle = 1}), nullptr);
        EXPECT_EQ(link.fields.kind, ex::kind::kLinkLabel);
        EXPECT_EQ(link.fields.focusable, 1);
        EXPECT_EQ(link.normalColour(), normal);
        EXPECT_EQ(link.hoverColour(), argbColor(0xC06000, 210));
        EXPECT_EQ(link.visitedColour(), argbColor(0x000080, 210));
        link.target(c.target);
        EXPECT_EQ(link.isUrl(c.isUrl == 1 ? 1 : 7), c.isUrl) << "anything but 1 counts as 0";
        int visitedWhenHandled = -1;
        link.setHandler(ex::event::kClicked, [&](const ex::HandlerArgs&) { visitedWhenHandled = link.visited(); });

        w.mouse(WM_MOUSEMOVE, 30, 20);
        EXPECT_EQ(link.fontStyle(), 1 | 4) << "underlined, still bold";
        EXPECT_EQ(link.textColour(), link.hoverColour());
        EXPECT_EQ(glyphColour(link), link.hoverColour());

        w.mouse(WM_LBUTTONDOWN, 30, 20, MK_LBUTTON);
        w.mouse(WM_LBUTTONUP, 30, 20);
        EXPECT_EQ(visitedWhenHandled, 1) << "the class handles the click first";
        EXPECT_EQ(link.textColour(), link.visitedColour());

        w.mouse(WM_MOUSEMOVE, 250, 80);
        EXPECT_EQ(link.fontStyle(), 1) << "only the underline goes";
        EXPECT_EQ(link.textColour(), link.visitedColour()) << "visited, not normal";
        EXPECT_EQ(glyphColour(link), link.visitedColour());

        EXPECT_TRUE(log.waitFor(c.opened)) << "not recorded: " << c.opened;
    }
}

TEST(LinkLabel, EmptyTargetOnlyMarksVisitedAndAHandlerMayDestroyTheLink) {
    HostedWindow w({}, 300, 100);
    ex::Element<ex::Ex_LinkLabel> link;
    ASSERT_NE(link.create(w.window, 10, 10, 150, 24, "用户协议"), nullptr);
    const ARGB normal = link.normalColour();
    EXPECT_EQ(normal, argbColor(RGB(0, 0, 0), 210));
    int clicks = 0;
    link.setHandler(ex::event::kClicked, [&](const ex::HandlerArgs& args) {
        ++clicks;
        EXPECT_EQ(args.element, &link);
        link.destroy();
    });
    w.mouse(WM_MOUSEMOVE, 30, 20);
    w.mouse(WM_LBUTTONDOWN, 30, 20, MK_LBUTTON);
    w.mouse(WM_LBUTTONUP, 30, 20);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(link.handle(), nullptr) << "destroyed by its own handler";
    EXPECT_EQ(w.host.hotElement, nullptr);
    EXPECT_EQ(w.host.focusElement, nullptr);
    // The window carries on.
    w.mouse(WM_MOUSEMOVE, 250, 80);
    w.mouse(WM_MOUSEMOVE, 30, 20);
    EXPECT_EQ(clicks, 1);

    // Created again: a fresh, unvisited link.
    ASSERT_NE(link.create(w.window, 10, 10, 150, 24, "用户协议"), nullptr);
    EXPECT_EQ(link.visited(), 0);
    link.sendEvent(ex::event::kClicked, 0, 0);
    EXPECT_EQ(link.visited(), 1) << "a click without a target still marks it visited";
    EXPECT_EQ(link.textColour(), link.visitedColour());
    link.visitedColour(argbColor(RGB(0, 128, 0), 210));
    EXPECT_EQ(link.textColour(), argbColor(RGB(0, 128, 0), 210)) << "a visited link takes its new colour at once";
}

}  // namespace
