// Helpers shared by the test programs: child-process modes, message pumping
// and waiting without fixed sleeps.
#pragma once

#include "ui/core/Gdiplus.h"

#include <functional>
#include <string>

namespace qn::test {

// A test program can re-run itself as a child with `--child=NAME` to check
// something that needs a fresh process (start-up with other registry settings,
// for example). Register the mode from a static initialiser; the child prints
// what it found to stdout and exits with the mode's return value.
using ChildMode = std::function<int()>;
bool registerChildMode(const std::string& name, ChildMode mode);
int runChildModeIfAsked(int argc, char** argv);

struct ChildResult {
    DWORD exitCode = 0;
    std::string output;
};
// Runs this test program again in `--child=NAME` mode and collects its stdout.
ChildResult runChild(const std::string& name);

// Dispatches everything pending on this thread's queue.
void pumpMessages();
// Pumps messages until `done` answers true or `timeoutMs` passes; answers done().
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace qn::test
