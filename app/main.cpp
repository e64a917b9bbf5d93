#include "app/Installer.h"
#include "base/OleApartment.h"
#include "common/DllSearch.h"

#include <bits/functexcept.h>
#include <cstdlib>
#include <exception>
#include <type_traits>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a DLL: the system folder only.
    quillnest::restrictDllSearchToSystem();
    // The user-interface thread's apartment, before any window exists.
    const ex::OleApartment apartment;
    return quillnest::runInstaller();
}

// Nothing in the installer catches an exception: whatever the standard library
// would throw (out of memory, a lock the system refuses) ends the program
// through std::terminate. These replace the library's throwing helpers and its
// default terminate handler with that end, reached at once: the library's own
// versions would link its exception classes, their reference-counted strings
// and the demangler (the default handler prints the exception's type to a
// stderr that a GUI program does not have), about a sixth of the installer
// besides its payload (913,825 bytes with the library's versions, 769,982
// with these).
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx

namespace std {
[[noreturn]] void __throw_bad_alloc() {
    std::abort();
}
[[noreturn]] void __throw_bad_array_new_length() {
    std::abort();
}
[[noreturn]] void __throw_bad_function_call() {
    std::abort();
}
[[noreturn]] void __throw_system_error(int) {
    std::abort();
}
[[noreturn]] void __throw_length_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_logic_error(const char*) {
    std::abort();
}
[[noreturn]] void __throw_out_of_range(const char*) {
    std::abort();
}
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) {
    std::abort();
}
[[noreturn]] void __throw_invalid_argument(const char*) {
    std::abort();
}
}  // namespace std

// Each definition above must replace the library's declaration of the same
// name. Should a library update change one of those signatures (a parameter,
// noexcept), the definition would become a second overload that nothing
// calls, and the library's throwing version would be linked back in without a
// word. decltype of an overloaded name does not compile, so each line below
// stops the build instead; whether each is noexcept must match as well.
namespace {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"  // the format attribute of __throw_out_of_range_fmt
template <typename Declared, typename Defined>
constexpr bool kSameSignature = std::is_same_v<Declared, Defined>;
static_assert(kSameSignature<decltype(__gnu_cxx::__verbose_terminate_handler), void()>);
static_assert(kSameSignature<decltype(std::__throw_bad_alloc), void()>);
static_assert(kSameSignature<decltype(std::__throw_bad_array_new_length), void()>);
static_assert(kSameSignature<decltype(std::__throw_bad_function_call), void()>);
static_assert(kSameSignature<decltype(std::__throw_system_error), void(int)>);
static_assert(kSameSignature<decltype(std::__throw_length_error), void(const char*)>);
static_assert(kSameSignature<decltype(std::__throw_logic_error), void(const char*)>);
static_assert(kSameSignature<decltype(std::__throw_out_of_range), void(const char*)>);
static_assert(kSameSignature<decltype(std::__throw_out_of_range_fmt), void(const char*, ...)>);
static_assert(kSameSignature<decltype(std::__throw_invalid_argument), void(const char*)>);
#pragma GCC diagnostic pop
}  // namespace
