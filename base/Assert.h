// QN_ASSERT(condition, message): states an invariant the code relies on (a
// handle is live, a tree has no cycle, a paint bracket is balanced, a repaint
// area is a real rectangle); the message says, in words, what a failure means.
//
// The check exists only where the program is built with QN_ASSERTIONS, as
// the test programs are; the shipped programs and the benchmarks are built
// without it, and there the condition is not even evaluated, so a condition
// must never do anything the code relies on. A failed check goes to the
// assertion handler: by default it writes the condition and its place to the
// debugger and to standard error with its message and ends the process; a test may install
// one that records it instead (the code then goes on as without the check).
#pragma once

namespace ex {

using AssertionHandler = void (*)(const char* condition, const char* message, const char* file, int line);

// Installs `handler` (nullptr: the default) and answers the one it replaced.
AssertionHandler setAssertionHandler(AssertionHandler handler);
void assertionFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace ex

#ifdef QN_ASSERTIONS
#define QN_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::ex::assertionFailed(#condition, message, __FILE__, __LINE__))
#else
#define QN_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
