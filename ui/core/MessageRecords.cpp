#include "ui/core/MessageRecords.h"

#include "ui/core/Element.h"
#include "ui/core/EventCodes.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace ex {
namespace {

enum class RecordKind { Sent, PostedEvent, PostedRect };

class RecordRegister {
public:
    void enter(const void* record, RecordKind kind) {
        const std::lock_guard lock(mutex_);
        records_[record] = kind;
    }
    void leave(const void* record) {
        const std::lock_guard lock(mutex_);
        records_.erase(record);
    }
    // The record's kind; a posted record leaves the register, since its
    // receiver takes it over now.
    std::optional<RecordKind> claim(const void* record) {
        const std::lock_guard lock(mutex_);
        const auto found = records_.find(record);
        if (found == records_.end())
            return std::nullopt;
        const RecordKind kind = found->second;
        if (kind != RecordKind::Sent)
            records_.erase(found);
        return kind;
    }
    std::size_t size() {
        const std::lock_guard lock(mutex_);
        return records_.size();
    }

private:
    std::mutex mutex_;
    std::unordered_map<const void*, RecordKind> records_;
};

RecordRegister& records() {
    static RecordRegister instance;
    return instance;
}

// Whether `address` starts a committed, readable VirtualAlloc region large
// enough for a wire record: the only kind of block an outside sender may hand
// over, and the only kind VirtualFree can release.
bool isOutsideRecord(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    if (!address || VirtualQuery(address, &info, sizeof(info)) != sizeof(info))
        return false;
    constexpr DWORD kReadable =
        PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE;
    return info.State == MEM_COMMIT && info.Type == MEM_PRIVATE && info.AllocationBase == address &&
           info.BaseAddress == address && info.RegionSize >= sizeof(WireEventRecord) && (info.Protect & kReadable) &&
           !(info.Protect & (PAGE_GUARD | PAGE_NOACCESS));
}

template <typename Record>
bool postRecord(HWND window, UINT message, WPARAM wParam, const Record& record, RecordKind kind) {
    auto copy = std::make_unique<Record>(record);
    records().enter(copy.get(), kind);
    if (!PostMessageW(window, message, wParam, reinterpret_cast<LPARAM>(copy.get()))) {
        records().leave(copy.get());
        return false;
    }
    copy.release();  // the receiver's now
    return true;
}

}  // namespace

SentRecord::SentRecord(const void* record) : record_(record) {
    records().enter(record_, RecordKind::Sent);
}

SentRecord::~SentRecord() {
    records().leave(record_);
}

bool postEventRecord(HWND window, WPARAM wParam, const EventRecord& record) {
    return postRecord(window, msg::kDeliverEvent, wParam, record, RecordKind::PostedEvent);
}

bool postRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect) {
    return postRecord(window, message, wParam, rect, RecordKind::PostedRect);
}

std::optional<EventRecord> takeEventRecord(LPARAM lParam) {
    auto* address = reinterpret_cast<void*>(lParam);
    if (!address)
        return std::nullopt;
    const std::optional<RecordKind> kind = records().claim(address);
    if (kind == RecordKind::Sent)
        return *static_cast<const EventRecord*>(address);
    if (kind == RecordKind::PostedEvent)
        return *std::unique_ptr<EventRecord>(static_cast<EventRecord*>(address));
    if (kind || !isOutsideRecord(address))
        return std::nullopt;
    WireEventRecord wire{};
    std::memcpy(&wire, address, sizeof(wire));
    VirtualFree(address, 0, MEM_RELEASE);
    return EventRecord{wire.code, wire.p1, wire.p2};
}

std::optional<ElementRect> takeRectRecord(LPARAM lParam) {
    auto* address = reinterpret_cast<ElementRect*>(lParam);
    if (!address)
        return std::nullopt;
    if (records().claim(address) == RecordKind::PostedRect)
        return *std::unique_ptr<ElementRect>(address);
    return *address;
}

void dropQueuedRecords(HWND window) {
    // PeekMessage hands over a pending WM_QUIT whatever its filter says: it
    // goes back in the queue for the loop that waits for it.
    std::optional<WPARAM> quit;
    MSG message;
    for (const UINT code : {msg::kQueueRepaint, msg::kDeliverEvent}) {
        while (PeekMessageW(&message, window, code, code, PM_REMOVE | PM_NOYIELD)) {
            if (message.message == WM_QUIT) {
                quit = message.wParam;
            } else if (code == msg::kQueueRepaint) {
                takeRectRecord(message.lParam);
            } else {
                takeEventRecord(message.lParam);
            }
        }
    }
    if (quit)
        PostQuitMessage(static_cast<int>(*quit));
}

std::size_t recordsInFlight() {
    return records().size();
}

}  // namespace ex
