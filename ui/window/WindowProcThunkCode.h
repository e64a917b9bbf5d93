// The machine code of a window-procedure thunk, as plain bytes: what
// WindowProcThunk writes into executable memory, computed without touching any
// memory or system call, so that it can be checked and executed outside
// Windows too (tests/thunk/ runs the 32-bit bytes on an i386 CPU). No Windows
// header here, for that reason.
//
// Both encodings are position-independent: the 32-bit one finds its stored
// target through the address its own call leaves on the stack, and the 64-bit
// one carries both addresses as immediates. The bytes therefore depend only on
// the host and the target, not on where they are placed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace ex {

inline constexpr std::size_t kWindowProcThunkSizeI686 = 20;
inline constexpr std::size_t kWindowProcThunkSizeX64 = 22;

namespace detail {

// Appends bytes to a fixed-size code buffer; addresses go in little-endian
// order whatever the compiling machine is. Writing more or fewer than N bytes
// is a programmer mistake, caught at compile time by the checks below.
template <std::size_t N>
class ThunkCodeWriter {
public:
    constexpr void bytes(std::initializer_list<std::uint8_t> values) {
        for (std::uint8_t value : values)
            code_.at(at_++) = value;
    }
    constexpr void littleEndian(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            code_.at(at_++) = static_cast<std::uint8_t>(value >> (8 * i));
    }
    constexpr std::array<std::uint8_t, N> finish() const {
        // std::abort is not constexpr: in constant evaluation a short code
        // fails to compile, and at run time it can only be a broken build.
        if (at_ != N)
            std::abort();
        return code_;
    }

private:
    std::array<std::uint8_t, N> code_{};
    std::size_t at_ = 0;
};

}  // namespace detail

// 32-bit stdcall: call +4; dd target; pop ecx; mov dword [esp+4], host; jmp [ecx].
// The window procedure is entered with the caller's own return address on top
// of the stack and `host` in place of its first argument, so it returns
// straight to the caller and pops the four arguments itself.
constexpr std::array<std::uint8_t, kWindowProcThunkSizeI686> windowProcThunkCodeI686(std::uint32_t host,
                                                                                     std::uint32_t target) {
    detail::ThunkCodeWriter<kWindowProcThunkSizeI686> code;
    // The call jumps over the stored target and leaves its address on the stack.
    code.bytes({0xE8, 0x04, 0x00, 0x00, 0x00});
    code.littleEndian(target, 4);
    // pop ecx takes that address back: the caller's return address is on top
    // again and the first argument sits at [esp+4], where the host goes.
    code.bytes({0x59, 0xC7, 0x44, 0x24, 0x04});
    code.littleEndian(host, 4);
    // A jump, not a call, so that the window procedure returns to our caller.
    code.bytes({0xFF, 0x21});
    return code.finish();
}

// Microsoft x64: mov rcx, host; mov rax, target; jmp rax. The first argument
// travels in rcx; the stack is left untouched.
constexpr std::array<std::uint8_t, kWindowProcThunkSizeX64> windowProcThunkCodeX64(std::uint64_t host,
                                                                                   std::uint64_t target) {
    detail::ThunkCodeWriter<kWindowProcThunkSizeX64> code;
    code.bytes({0x48, 0xB9});
    code.littleEndian(host, 8);
    code.bytes({0x48, 0xB8});
    code.littleEndian(target, 8);
    code.bytes({0xFF, 0xE0});
    return code.finish();
}

// Constant evaluation turns a write past the end (at) or a short code (finish)
// into a compile error instead of a broken window.
static_assert((windowProcThunkCodeI686(0, 0), true));
static_assert((windowProcThunkCodeX64(0, 0), true));

}  // namespace ex
