// Starting programs and opening addresses as the user at the desktop, not as
// this process: an installer usually runs elevated, and what it starts from
// its finish page would inherit the administrator's token (files only
// administrators own, no drag and drop from Explorer). The desktop's shell
// runs with the user's own token and starts things for us when asked through
// its automation object.
#pragma once

#include <memory>
#include <string_view>

namespace quillnest {

class DesktopShell {
public:
    // The shell of the desktop's window, found through the shell's window
    // list; null where there is no desktop shell (none running, no view).
    // Needs COM on the calling thread.
    static std::unique_ptr<DesktopShell> find();

    virtual ~DesktopShell() = default;

    // Asks the shell to "open" `file` (a program or an address) with
    // `directory` as its current folder (none when empty). True when the
    // shell took the request; it carries it out on its own.
    virtual bool open(std::wstring_view file, std::wstring_view directory) = 0;
};

}  // namespace quillnest
