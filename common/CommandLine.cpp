#include "common/CommandLine.h"

#include <algorithm>
#include <cwctype>

namespace quillnest {
namespace {

constexpr std::wstring_view kFolderPrefix = L"/D=";
constexpr std::wstring_view kLogPrefix = L"/LOG=";

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// ASCII letters only: switch names are ASCII, and folding anything else
// could make two different paths look alike.
wchar_t foldAscii(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool startsWithName(std::wstring_view text, std::wstring_view name) {
    return text.size() >= name.size() && std::equal(name.begin(), name.end(), text.begin(),
                                                    [](wchar_t a, wchar_t b) { return foldAscii(a) == foldAscii(b); });
}

bool isName(std::wstring_view text, std::wstring_view name) {
    return text.size() == name.size() && startsWithName(text, name);
}

// One argument from `line` at `at`; `at` moves past it. Quotes are dropped;
// backslashes count as escapes only before a quote, as in every Windows
// program's reading: 2n of them and a quote are n and a quote that starts
// or ends a quoted stretch, 2n + 1 of them and a quote are n and a quote.
std::wstring nextArgument(std::wstring_view line, std::size_t& at) {
    std::wstring argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !isBlank(line[at]))) {
        std::size_t backslashes = 0;
        while (at < line.size() && line[at] == L'\\') {
            ++backslashes;
            ++at;
        }
        if (at < line.size() && line[at] == L'"') {
            argument.append(backslashes / 2, L'\\');
            if (backslashes % 2 == 1)
                argument += L'"';
            else
                quoted = !quoted;
            ++at;
        } else {
            argument.append(backslashes, L'\\');
            if (at < line.size() && (quoted || !isBlank(line[at])))
                argument += line[at++];
        }
    }
    return argument;
}

}  // namespace

std::vector<std::wstring> splitCommandLine(std::wstring_view commandLine) {
    std::vector<std::wstring> arguments;
    std::size_t at = 0;
    // The program's own name, as the system's own reading takes it: quoted,
    // or up to the first blank.
    nextArgument(commandLine, at);
    for (;;) {
        while (at < commandLine.size() && isBlank(commandLine[at]))
            ++at;
        if (at >= commandLine.size())
            return arguments;
        if (startsWithName(commandLine.substr(at), kFolderPrefix)) {
            std::wstring_view rest = commandLine.substr(at);
            while (!rest.empty() && isBlank(rest.back()))
                rest.remove_suffix(1);
            arguments.emplace_back(rest);
            return arguments;
        }
        arguments.push_back(nextArgument(commandLine, at));
    }
}

bool SwitchParser::take(std::wstring_view argument, SilentRequest& request, std::vector<std::wstring>& seen) const {
    struct Flag {
        std::wstring_view name;
        bool SilentRequest::*field;
        bool installerOnly;
    };
    static constexpr Flag kFlags[] = {
        {L"/S", &SilentRequest::silent, false},
        {L"/NODESKTOP", &SilentRequest::noDesktop, true},
        {L"/NOSTARTMENU", &SilentRequest::noStartMenu, true},
        {L"/NOAUTORUN", &SilentRequest::noAutorun, true},
    };
    const bool installer = extra_ == Extra::InstallerSwitches;
    std::wstring name;
    for (const Flag& flag : kFlags) {
        if (isName(argument, flag.name) && (installer || !flag.installerOnly)) {
            request.*flag.field = true;
            name = flag.name;
        }
    }
    std::wstring* value = nullptr;
    if (startsWithName(argument, kLogPrefix)) {
        value = &request.logFile;
        name = kLogPrefix;
    } else if (installer && startsWithName(argument, kFolderPrefix)) {
        value = &request.folder;
        name = kFolderPrefix;
    }
    if (name.empty()) {
        request.problem = argument.starts_with(L'/') ? LineProblem::UnknownSwitch : LineProblem::NotASwitch;
        return false;
    }
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
        request.problem = LineProblem::Repeated;
        return false;
    }
    seen.push_back(name);
    if (value) {
        *value = argument.substr(name.size());
        if (value->empty()) {
            request.problem = LineProblem::EmptyValue;
            return false;
        }
    }
    return true;
}

SilentRequest SwitchParser::parse(const std::vector<std::wstring>& arguments) const {
    SilentRequest request;
    std::vector<std::wstring> seen;
    for (const std::wstring& argument : arguments) {
        SilentRequest reading = request;
        if (take(argument, reading, seen)) {
            request = reading;
            continue;
        }
        // Only the first problem is told; a log file named anywhere on the
        // line still receives it.
        if (request.problem == LineProblem::None) {
            request.problem = reading.problem;
            request.offending = argument;
        }
        if (startsWithName(argument, kLogPrefix) && request.logFile.empty())
            request.logFile = argument.substr(kLogPrefix.size());
    }
    if (!arguments.empty() && request.problem == LineProblem::None && !request.silent)
        request.problem = LineProblem::NotSilent;
    if (request.problem != LineProblem::None)
        request.silent = false;
    return request;
}

std::wstring describeProblem(const SilentRequest& request) {
    const std::wstring quoted = L"\"" + request.offending + L"\"";
    switch (request.problem) {
        case LineProblem::None:
            return {};
        case LineProblem::NotASwitch:
            return L"not a switch: " + quoted;
        case LineProblem::UnknownSwitch:
            return L"unknown switch: " + quoted;
        case LineProblem::Repeated:
            return L"switch given twice: " + quoted;
        case LineProblem::EmptyValue:
            return L"switch without its value: " + quoted;
        case LineProblem::NotSilent:
            return L"switches need /S";
    }
    return {};
}

}  // namespace quillnest
