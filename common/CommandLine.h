// The switches of an unattended run, read from the wide command line as the
// system hands it over (GetCommandLineW), never through the ANSI code page,
// which would turn every character outside it into "?".
//
// The rules, the same for both programs:
//   - arguments are separated by blanks; a double quote starts or ends a
//     stretch in which blanks belong to the argument, and is itself dropped;
//     backslashes escape only a quote, as CommandLineToArgvW reads them;
//   - "/D=" starts the installation folder, which is the rest of the line
//     with its trailing blanks dropped, spaces and all, quotes included (as
//     other installers read it): it is therefore always the last argument;
//   - switch names are compared without regard to letter case;
//   - a line without any argument is an interactive run; a line with any
//     argument must hold "/S" and only switches the program knows, each
//     once, with a value where one is needed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The arguments after the program's own name, split as described above.
std::vector<std::wstring> splitCommandLine(std::wstring_view commandLine);

enum class LineProblem {
    None,
    NotASwitch,     // an argument that does not start with "/"
    UnknownSwitch,  // a switch this program does not know
    Repeated,       // the same switch twice
    EmptyValue,     // "/LOG=" or "/D=" with nothing after it
    NotSilent,      // switches without "/S"
};

// What a line asks for. `silent` is false for an interactive run (no
// arguments) and whenever `problem` is not None.
struct SilentRequest {
    bool silent = false;
    bool noDesktop = false;
    bool noStartMenu = false;
    bool noAutorun = false;
    std::wstring logFile;  // empty: no log
    std::wstring folder;   // empty: the default folder
    LineProblem problem = LineProblem::None;
    std::wstring offending;  // the argument the problem is about
};

class SwitchParser {
public:
    // The switches a program knows besides "/S" and "/LOG=".
    enum class Extra { None, InstallerSwitches };

    explicit SwitchParser(Extra extra) : extra_(extra) {}

    // Reads `arguments` (as splitCommandLine answers them). The log file is
    // taken even from a line with a problem, so that the problem can be
    // written there.
    SilentRequest parse(const std::vector<std::wstring>& arguments) const;

private:
    bool take(std::wstring_view argument, SilentRequest& request, std::vector<std::wstring>& seen) const;

    Extra extra_;
};

// One line of English saying what is wrong with the line.
std::wstring describeProblem(const SilentRequest& request);

}  // namespace quillnest
