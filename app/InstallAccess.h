// Who may change what the installation puts into its folder.
//
// The installer runs elevated and writes programs that every user's logon
// starts (the Run value) and that an administrator later runs elevated from
// Apps & features (the uninstaller). Created with no access list of their
// own, they would inherit whatever the folder above hands down, and a drive
// root ("D:\Quillnest") lets every authenticated user modify what is created
// below it: anyone could replace Quillnest.exe or uninst.exe, or place a DLL
// beside them. So everything the installation creates in its folder, the
// folder included, gets an access list of its own when it is created,
// protected (nothing inherited from above):
//   - administrators and SYSTEM: full control;
//   - users: read and execute, and for what the application itself writes
//     while it runs (kUserWritable, its data, books, backups and
//     configuration) also modify.
// A folder's entries are inheritable (objects and containers), so what the
// application creates in "Book\" later is the users' to change too, and
// nothing it creates in the installation folder itself is.
#pragma once

#include "base/Win32.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace quillnest {

enum class Access {
    AdministratorsOnly,  // users read and execute
    UsersModify,         // users read, execute, write and delete as well
};

enum class ItemKind { File, Folder };

// The payload's entries the application writes as the user, as relative
// paths with "\": each of these folders with everything in it, and the
// configuration file. The README's table of writable folders lists them.
inline constexpr std::wstring_view kUserWritable[] = {L"data", L"Book", L"Backup", L"config.ini"};

// The access an item of the installation folder gets, by its path relative to
// the folder ("" is the folder itself): users modify what kUserWritable
// covers, in any letter case.
Access accessFor(std::wstring_view relative);

// The four access lists one installation creates its items with, built once.
class InstallAccess {
public:
    InstallAccess();
    InstallAccess(const InstallAccess&) = delete;
    InstallAccess& operator=(const InstallAccess&) = delete;

    // False when a descriptor could not be built: nothing may be created then.
    explicit operator bool() const;

    // The security attributes to create an item with (not inheritable
    // handles); they point into this object.
    SECURITY_ATTRIBUTES attributes(Access access, ItemKind kind) const;
    SECURITY_ATTRIBUTES forItem(std::wstring_view relative, ItemKind kind) const {
        return attributes(accessFor(relative), kind);
    }

    // The descriptor in its text form (SDDL), as the tests read it.
    static const wchar_t* sddl(Access access, ItemKind kind);

private:
    struct LocalFreer {
        void operator()(void* memory) const noexcept { LocalFree(memory); }
    };
    using Descriptor = std::unique_ptr<void, LocalFreer>;
    static constexpr std::size_t kDescriptorCount = 4;  // each Access for each ItemKind
    static std::size_t index(Access access, ItemKind kind);

    Descriptor descriptors_[kDescriptorCount];
};

}  // namespace quillnest
