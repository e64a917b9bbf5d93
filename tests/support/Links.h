// Symbolic links for tests that check what is done to a link: removed as
// itself, never followed.
//
// Under Wine a link is a Unix symbolic link (CreateSymbolicLinkW is a stub
// there that creates nothing), made here by running ln itself: Wine starts
// Unix programs through CreateProcess. Wine reports such a link as one
// (FILE_ATTRIBUTE_REPARSE_POINT) only when it points at a folder; a link to
// a file looks like the file. Elsewhere CreateSymbolicLink makes the link.
#pragma once

#include <string>

namespace qn::test {

// What a link points at.
enum class LinkTo { kFile, kFolder };

// Makes `link` (GBK) a symbolic link to `target`. Answers whether the link
// exists.
bool makeSymbolicLink(const std::string& link, const std::string& target, LinkTo kind);

// Whether this process runs under Wine.
bool runningUnderWine();

}  // namespace qn::test
