#include "common/EntryNames.h"

#include "base/Text.h"
#include "common/PathRules.h"

namespace quillnest {

std::optional<EntryPath> entryPath(std::string_view entryName) {
    // Converted first: a GBK character's second byte may be 0x5C, which a
    // byte-wise scan would take for a separator.
    std::wstring name = ex::toWide(entryName);
    if (name.empty() || isSeparator(name.front()))
        return std::nullopt;
    EntryPath path;
    path.folder = isSeparator(name.back());
    if (path.folder)
        name.pop_back();
    for (const std::wstring_view part : splitNames(name)) {
        if (nameProblem(part) != NameProblem::None)
            return std::nullopt;
        if (!path.relative.empty())
            path.relative += L'\\';
        path.relative.append(part);
    }
    return path;
}

}  // namespace quillnest
