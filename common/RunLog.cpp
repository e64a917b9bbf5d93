#include "common/RunLog.h"

#include <cstdio>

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

bool RunLog::open(const std::wstring& path, bool append) {
    file_.reset(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                            append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file_);
}

void RunLog::step(Result result, std::wstring_view what) {
    const unsigned long long now = GetTickCount64();
    const char* word = result == Result::Ok ? "ok    " : result == Result::Failed ? "FAILED" : "      ";
    char head[64];
    std::snprintf(head, sizeof(head), "%8llu ms  %s  ", now - started_, word);
    char tail[48];
    std::snprintf(tail, sizeof(tail), "  (%llu ms)\r\n", now - last_);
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
