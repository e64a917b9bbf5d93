// Executes the 32-bit window-procedure thunk on an i386 CPU. The product's
// thunk only ever runs inside the 32-bit installer; this small i386 Linux
// program (run through qemu-i386-static where the machine has no 32-bit mode)
// places the very bytes windowProcThunkCodeI686 produces in an execute-only
// page and calls them the way Windows calls a window procedure: four stdcall
// arguments on the stack. The stand-in window procedure must see the host in
// place of the window handle and the other three arguments intact, and the
// call must come back to its caller with the stack balanced.
//
// The code sits at the very end of its page, with an inaccessible page
// behind it, so a thunk that runs past its own bytes faults instead of
// executing whatever follows.
#include "ui/window/WindowProcThunkCode.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

static_assert(sizeof(void*) == 4, "this program executes 32-bit code: build it for i386");

extern "C" std::uint32_t callStdcall4(std::uint32_t procedure, const std::uint32_t args[4], std::int32_t* stackLeft);

namespace {

struct Seen {
    int calls = 0;
    std::uint32_t first = 0, message = 0, wParam = 0, lParam = 0;
};
Seen seen;

// What the window host's procedure is to the thunk: stdcall, four 32-bit
// arguments, the result in eax.
extern "C" __attribute__((stdcall, noinline)) std::uint32_t standInWindowProc(std::uint32_t first,
                                                                              std::uint32_t message,
                                                                              std::uint32_t wParam,
                                                                              std::uint32_t lParam) {
    seen = {seen.calls + 1, first, message, wParam, lParam};
    return message ^ 0xA5A5A5A5u;
}

int failures = 0;

void expectEqual(const char* what, std::uint32_t actual, std::uint32_t expected) {
    if (actual == expected)
        return;
    std::printf("FAIL: %s is 0x%08x, expected 0x%08x\n", what, actual, expected);
    ++failures;
}

void expectEqual(const char* what, std::int32_t actual, std::int32_t expected) {
    if (actual == expected)
        return;
    std::printf("FAIL: %s is %d, expected %d\n", what, actual, expected);
    ++failures;
}

void onFault(int signal, siginfo_t* info, void*) {
    char line[96];
    const int n = std::snprintf(line, sizeof(line), "FAIL: signal %d at address %p while running the thunk\n", signal,
                                info->si_addr);
    [[maybe_unused]] auto ignored = write(STDOUT_FILENO, line, n > 0 ? static_cast<size_t>(n) : 0);
    _exit(1);
}

// Two pages: the thunk at the end of the first (made read+execute once
// written, never writable and executable at once), the second inaccessible.
struct ThunkPage {
    unsigned char* base = nullptr;
    std::size_t page = 0;

    explicit ThunkPage(std::size_t pageSize) : page(pageSize) {
        void* p = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~ThunkPage() {
        if (base)
            munmap(base, 2 * page);
    }
    std::uint32_t place(const std::array<std::uint8_t, ex::kWindowProcThunkSizeI686>& code) {
        unsigned char* at = base + page - code.size();
        std::memcpy(at, code.data(), code.size());
        if (mprotect(base, page, PROT_READ | PROT_EXEC) != 0 || mprotect(base + page, page, PROT_NONE) != 0)
            return 0;
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(at));
    }
};

}  // namespace

int main() {
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO;
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGTRAP})
        sigaction(signal, &action, nullptr);

    const auto target = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&standInWindowProc));
    // Every argument different from the others and from the host, one set
    // with the top bits set, so that a misplaced, truncated or swapped
    // argument cannot pass for the right one.
    const struct {
        std::uint32_t host;
        std::uint32_t args[4];  // window, message, wParam, lParam as the caller pushes them
    } cases[] = {
        {0x8765'4321u, {0x0001'2345u, 0x0000'0201u, 0x0000'0001u, 0x00C8'0064u}},
        {0xFEDC'BA98u, {0xF1E2'D3C4u, 0x8000'0010u, 0xB5A6'9788u, 0xFFFF'FFFEu}},
    };
    const long pageSize = sysconf(_SC_PAGESIZE);
    for (const auto& c : cases) {
        ThunkPage page(static_cast<std::size_t>(pageSize));
        if (!page.base) {
            std::printf("FAIL: no memory for the thunk\n");
            return 1;
        }
        const std::uint32_t thunk = page.place(ex::windowProcThunkCodeI686(c.host, target));
        if (!thunk) {
            std::printf("FAIL: the thunk's page could not be made executable\n");
            return 1;
        }
        const int callsBefore = seen.calls;
        std::int32_t stackLeft = -1;
        const std::uint32_t result = callStdcall4(thunk, c.args, &stackLeft);
        std::printf("host 0x%08x: the window procedure saw (0x%08x, 0x%08x, 0x%08x, 0x%08x)\n", c.host, seen.first,
                    seen.message, seen.wParam, seen.lParam);
        expectEqual("calls of the window procedure", seen.calls - callsBefore, 1);
        expectEqual("first argument (the host, not the window)", seen.first, c.host);
        expectEqual("message", seen.message, c.args[1]);
        expectEqual("wParam", seen.wParam, c.args[2]);
        expectEqual("lParam", seen.lParam, c.args[3]);
        expectEqual("result returned to the caller", result, c.args[1] ^ 0xA5A5A5A5u);
        expectEqual("stack bytes left after the call (stdcall pops its arguments)", stackLeft, 0);
    }
    if (failures)
        return 1;
    std::printf("i686 thunk: ok\n");
    return 0;
}
