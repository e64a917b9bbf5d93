// How a probe linked into a test build of a program reports: one UTF-8 line
// appended to the file an environment variable names, opened and closed per
// line so that a process that ends abruptly still leaves every line before.
// Nothing is written while the variable is unset, as in a run without the
// script that reads the log.
#pragma once

#include "common/RunLog.h"
#include "ui/core/Gdiplus.h"

#include <cstdio>
#include <string>

namespace qn::probe {

inline void appendLine(const wchar_t* variable, const std::wstring& line) {
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(variable, path, MAX_PATH))
        return;
    if (FILE* file = _wfopen(path, L"ab")) {
        const std::string text = quillnest::toUtf8(line) + "\n";
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

}  // namespace qn::probe
