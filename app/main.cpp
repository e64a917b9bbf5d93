#include "app/Installer.h"
#include "common/DllSearch.h"

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a DLL: the system folder only.
    quillnest::restrictDllSearchToSystem();
    return quillnest::runInstaller();
}

// Nothing in the installer catches an exception: whatever the standard library
// would throw (out of memory, a lock the system refuses) ends the program
// through std::terminate. These replace the library's throwing helpers and its
// default terminate handler with that end, reached at once: the library's own
// versions would link its exception classes, their reference-counted strings
// and the demangler (the default handler prints the exception's type to a
// stderr that a GUI program does not have), about a tenth of the installer's
// code.
namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler() {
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
