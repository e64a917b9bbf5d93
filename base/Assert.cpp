#include "base/Assert.h"

#include "base/Win32.h"

#include <cstdio>
#include <cstdlib>

namespace ex {
namespace {

void reportAndEnd(const char* condition, const char* message, const char* file, int line) {
    char report[640];
    std::snprintf(report, sizeof report, "invariant broken: %s: %s (%s:%d)\n", message, condition, file, line);
    OutputDebugStringA(report);
    std::fputs(report, stderr);
    std::abort();
}

AssertionHandler currentHandler = &reportAndEnd;

}  // namespace

AssertionHandler setAssertionHandler(AssertionHandler handler) {
    AssertionHandler previous = currentHandler;
    currentHandler = handler ? handler : &reportAndEnd;
    return previous;
}

void assertionFailed(const char* condition, const char* message, const char* file, int line) {
    currentHandler(condition, message, file, line);
}

}  // namespace ex
