#include "ui/core/Assert.h"

#include "ui/core/Win32.h"

#include <cstdio>
#include <cstdlib>

namespace ex {
namespace {

void reportAndEnd(const char* condition, const char* file, int line) {
    char message[512];
    std::snprintf(message, sizeof message, "engine invariant broken: %s (%s:%d)\n", condition, file, line);
    OutputDebugStringA(message);
    std::fputs(message, stderr);
    std::abort();
}

AssertionHandler currentHandler = &reportAndEnd;

}  // namespace

AssertionHandler setAssertionHandler(AssertionHandler handler) {
    AssertionHandler previous = currentHandler;
    currentHandler = handler ? handler : &reportAndEnd;
    return previous;
}

void assertionFailed(const char* condition, const char* file, int line) {
    currentHandler(condition, file, line);
}

}  // namespace ex
