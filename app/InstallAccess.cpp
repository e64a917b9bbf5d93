#include "app/InstallAccess.h"

#include "common/PathRules.h"

#include <sddl.h>

#include <algorithm>
#include <iterator>

namespace quillnest {
namespace {

// "P": protected, nothing inherited from the folder above. FA is full
// control; 0x1200A9 read and execute (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE);
// 0x1301BF modify (those, FILE_GENERIC_WRITE and DELETE). BA is
// BUILTIN\Administrators, SY the system, BU BUILTIN\Users. A folder's entries
// are inherited by files (OI) and folders (CI) created in it later.
struct DescriptorText {
    Access access;
    ItemKind kind;
    const wchar_t* sddl;
};
constexpr DescriptorText kDescriptors[] = {
    {Access::AdministratorsOnly, ItemKind::File, L"D:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x1200a9;;;BU)"},
    {Access::AdministratorsOnly, ItemKind::Folder, L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"},
    {Access::UsersModify, ItemKind::File, L"D:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x1301bf;;;BU)"},
    {Access::UsersModify, ItemKind::Folder, L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;BU)"},
};

// Whether `relative` is `covering` or lies below it.
bool covers(std::wstring_view covering, std::wstring_view relative) {
    if (relative.size() < covering.size() || !samePath(relative.substr(0, covering.size()), covering))
        return false;
    return relative.size() == covering.size() || isSeparator(relative[covering.size()]);
}

}  // namespace

Access accessFor(std::wstring_view relative) {
    const bool writable = std::any_of(std::begin(kUserWritable), std::end(kUserWritable),
                                      [&](std::wstring_view covering) { return covers(covering, relative); });
    return writable ? Access::UsersModify : Access::AdministratorsOnly;
}

std::size_t InstallAccess::index(Access access, ItemKind kind) {
    std::size_t i = 0;
    while (i + 1 < std::size(kDescriptors) && (kDescriptors[i].access != access || kDescriptors[i].kind != kind))
        ++i;
    return i;
}

const wchar_t* InstallAccess::sddl(Access access, ItemKind kind) {
    return kDescriptors[index(access, kind)].sddl;
}

InstallAccess::InstallAccess() {
    static_assert(std::size(kDescriptors) == kDescriptorCount);
    for (std::size_t i = 0; i < std::size(kDescriptors); ++i) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kDescriptors[i].sddl, SDDL_REVISION_1, &descriptor,
                                                                 nullptr))
            descriptors_[i].reset(descriptor);
    }
}

InstallAccess::operator bool() const {
    return std::all_of(std::begin(descriptors_), std::end(descriptors_),
                       [](const Descriptor& descriptor) { return descriptor != nullptr; });
}

SECURITY_ATTRIBUTES InstallAccess::attributes(Access access, ItemKind kind) const {
    return {sizeof(SECURITY_ATTRIBUTES), descriptors_[index(access, kind)].get(), FALSE};
}

}  // namespace quillnest
