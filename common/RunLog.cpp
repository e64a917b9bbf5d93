#include "common/RunLog.h"

#include "common/OpenAsItself.h"

#include <string>

namespace quillnest {

std::string toUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

bool RunLog::open(const std::wstring& path, Mode mode) {
    // The record is written with the program's rights, and its path may run
    // through a folder other users can write to: it is opened through no
    // link and only as a plain file, so it cannot be turned into a pipe of
    // theirs or a link to a file of the system's, and is emptied only once
    // that is known.
    OpenResult opened = openPlainFileForWriting(path, FILE_WRITE_DATA | FILE_APPEND_DATA, FILE_SHARE_READ);
    file_ = std::move(opened.handle);
    if (!file_)
        return false;
    const bool placed = mode == Mode::kAppend ? SetFilePointerEx(file_.get(), {}, nullptr, FILE_END) != 0
                                              : SetEndOfFile(file_.get()) != 0;
    if (!placed)
        file_.reset();
    return static_cast<bool>(file_);
}

void RunLog::step(Result result, std::wstring_view what) {
    const unsigned long long now = GetTickCount64();
    const char* word = result == Result::Ok ? "ok    " : result == Result::Failed ? "FAILED" : "      ";
    // The time since the start right-aligned in eight columns. Not snprintf:
    // it would link the C library's whole printf engine into the installer.
    std::string head = std::to_string(now - started_);
    if (head.size() < 8)
        head.insert(0, 8 - head.size(), ' ');
    head += std::string(" ms  ") + word + "  ";
    const std::string tail = "  (" + std::to_string(now - last_) + " ms)\r\n";
    last_ = now;
    write(head + toUtf8(what) + tail);
}

void RunLog::text(std::wstring_view line) {
    write(toUtf8(line) + "\r\n");
}

unsigned long RunLog::elapsedMs() const {
    return static_cast<unsigned long>(GetTickCount64() - started_);
}

void RunLog::write(std::string_view bytes) {
    if (!file_)
        return;
    DWORD written = 0;
    WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace quillnest
