// The engine's assertions, on in the test programs: an invariant broken on
// purpose reaches the assertion handler with its condition, and well-formed
// use of the same calls never does.
#include "base/Assert.h"
#include "tests/support/HostedWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qn::test::HostedWindow;
using qn::test::ProbeElement;
using qn::test::rectOf;

std::vector<std::string> failedConditions;

void recordFailure(const char* condition, const char*, const char*, int) {
    failedConditions.push_back(condition);
}

// Records failed assertions instead of ending the process, for one test.
class RecordedAssertions {
public:
    RecordedAssertions() : previous_(ex::setAssertionHandler(&recordFailure)) { failedConditions.clear(); }
    ~RecordedAssertions() { ex::setAssertionHandler(previous_); }
    RecordedAssertions(const RecordedAssertions&) = delete;
    RecordedAssertions& operator=(const RecordedAssertions&) = delete;

private:
    ex::AssertionHandler previous_;
};

// A host record that hands the element model's notices on by itself, as a
// faulty host would.
class LooseHost : public ex::Ex_HostRecord {
public:
    using Ex_HostRecord::forgetElement;
};

struct Fixture {
    HostedWindow w;
    ProbeElement first;
    ProbeElement second;
};

// Begins ("b") and ends ("e") drawing the first ("1") or second ("2") element
// on one paint context, in the order given.
void drawSteps(Fixture& f, std::string_view steps) {
    ex::PaintContext context;
    for (std::size_t i = 0; i + 1 < steps.size(); i += 2) {
        ProbeElement& element = steps[i + 1] == '1' ? f.first : f.second;
        if (steps[i] == 'b')
            ex::beginDraw(&element, context, std::nullopt, ex::Commit::kDrawOver);
        else
            ex::endDraw(&element, context);
    }
}

struct Case {
    const char* what;
    std::function<void(Fixture&)> act;
    const char* condition;  // nullptr: no assertion may fail
};

TEST(Assertions, BrokenInvariantsReachTheHandlerAndWellFormedUseNever) {
    const Case cases[] = {
        {"a paint bracket opened and closed", [](Fixture& f) { f.first.paint(0xFF00FF00); }, nullptr},
        {"a bracket of beginDraw and endDraw", [](Fixture& f) { drawSteps(f, "b1e1"); }, nullptr},
        {"endDraw without beginDraw", [](Fixture& f) { drawSteps(f, "e1"); }, "element && context.drawing == element"},
        {"endDraw for another element than the one drawn", [](Fixture& f) { drawSteps(f, "b1e2"); },
         "element && context.drawing == element"},
        {"beginDraw on a context still open", [](Fixture& f) { drawSteps(f, "b1b1e1"); }, "context.drawing == nullptr"},
        {"a repaint of an area", [](Fixture& f) { f.w.host.queueRepaint(ex::repaint::kAppend, rectOf(0, 0, 20, 10)); },
         nullptr},
        {"a repaint of an empty area",
         [](Fixture& f) { f.w.host.queueRepaint(ex::repaint::kAppend, rectOf(5, 5, 0, 0)); }, nullptr},
        {"a repaint of a negative width",
         [](Fixture& f) { f.w.host.queueRepaint(ex::repaint::kAppend, rectOf(0, 0, -5, 10)); }, "isArea(rect)"},
        {"a repaint with no number in it",
         [](Fixture& f) { f.w.host.queueRepaint(ex::repaint::kAppend, rectOf(NAN, 0, 5, 10)); }, "isArea(rect)"},
        {"an element destroyed and its host told", [](Fixture& f) { f.second.destroy(); }, nullptr},
        {"a host told of an element it never adopted",
         [](Fixture& f) {
             LooseHost host;
             host.forgetElement(&f.first);
         },
         "isLive(element)"},
    };
    for (const Case& c : cases) {
        Fixture f;
        ASSERT_EQ(f.w.attached, 1);
        ASSERT_NE(f.first.create(f.w.window, rectOf(10, 10, 30, 20), 2, {.visible = 1}), nullptr);
        ASSERT_NE(f.second.create(f.w.window, rectOf(50, 10, 30, 20), 2, {.visible = 1}), nullptr);
        RecordedAssertions recorded;
        c.act(f);
        if (c.condition)
            EXPECT_EQ(failedConditions, std::vector<std::string>{c.condition}) << c.what;
        else
            EXPECT_TRUE(failedConditions.empty()) << c.what << ": " << failedConditions.front();
    }
}

}  // namespace
