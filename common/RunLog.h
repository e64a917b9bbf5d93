// The record of an unattended run: a UTF-8 text file, one line a step with
// its result and the time it took, written through at once so that whatever
// ends the process leaves every step before it on disk.
#pragma once

#include "base/UniqueHandle.h"
#include "base/Win32.h"

#include <string>
#include <string_view>

namespace quillnest {

// UTF-8 of a wide text; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view text);

class RunLog {
public:
    enum class Result { Ok, Failed, Note };

    // No file: every line is dropped.
    RunLog() = default;

    // Opens `path` for writing, replacing the file or going on after what it
    // holds (the uninstaller's temporary copy goes on where its original
    // stopped). False when the file cannot be opened, or is reached through a
    // link or junction, or is no plain file on a disk (a pipe, a device, a
    // folder): see openPlainFileForWriting (common/OpenAsItself.h). Others may
    // read it meanwhile, nobody else may write to it.
    enum class Mode { kReplace, kAppend };
    bool open(const std::wstring& path, Mode mode);

    // One line: the time since the run started, the result, the step and
    // the milliseconds since the line before (what the step took).
    void step(Result result, std::wstring_view what);
    void ok(std::wstring_view what) { step(Result::Ok, what); }
    void failed(std::wstring_view what) { step(Result::Failed, what); }
    void note(std::wstring_view what) { step(Result::Note, what); }

    // A line as it is, without time or result (a heading, the usage).
    void text(std::wstring_view line);

    // Milliseconds since the log was made.
    unsigned long elapsedMs() const;

    // Lets the file go, so another process can go on with it.
    void close() { file_.reset(); }

private:
    void write(std::string_view bytes);

    ex::KernelHandle file_;
    unsigned long long started_ = GetTickCount64();
    unsigned long long last_ = started_;
};

// Steps report to a log that may be absent.
inline void logStep(RunLog* log, bool ok, std::wstring_view what) {
    if (log)
        log->step(ok ? RunLog::Result::Ok : RunLog::Result::Failed, what);
}

}  // namespace quillnest
