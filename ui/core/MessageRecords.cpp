#include "ui/core/MessageRecords.h"

#include "ui/core/Element.h"
#include "ui/core/EventCodes.h"
#include "ui/core/HostRecord.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace ex {
namespace {

// Engine blocks are entered as EngineBlock: never a record of any kind.
enum class RecordKind { SentEvent, SentRect, PostedEvent, PostedRect, EngineBlock };

class RecordRegister {
public:
    void enter(const void* record, RecordKind kind, const RecordAddress& address = {}) {
        const std::lock_guard lock(mutex_);
        Entry& entry = records_[record];
        entry.kind = kind;
        entry.address = address;
        ++entry.count;
    }
    void leave(const void* record) {
        const std::lock_guard lock(mutex_);
        const auto found = records_.find(record);
        if (found != records_.end() && --found->second.count == 0)
            records_.erase(found);
    }
    // The record's kind when it is one of the two asked for and was put in
    // flight to `arrived`; a posted record leaves the register, since its
    // receiver takes it over now. A record of another kind, or bound to
    // another place, stays where it is, for the message that really carries
    // it.
    std::optional<RecordKind> claim(const void* record,
                                    const RecordAddress& arrived,
                                    RecordKind sent,
                                    RecordKind posted) {
        const std::lock_guard lock(mutex_);
        const auto found = records_.find(record);
        if (found == records_.end())
            return std::nullopt;
        const Entry& entry = found->second;
        if ((entry.kind != sent && entry.kind != posted) || entry.address.window != arrived.window ||
            entry.address.message != arrived.message || entry.address.wParam != arrived.wParam)
            return std::nullopt;
        const RecordKind kind = entry.kind;
        if (kind == posted)
            records_.erase(found);
        return kind;
    }
    bool contains(const void* record) {
        const std::lock_guard lock(mutex_);
        return records_.contains(record);
    }
    std::size_t size() {
        const std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [](const auto& entry) {
            return entry.second.kind != RecordKind::EngineBlock;
        }));
    }

private:
    struct Entry {
        RecordKind kind;
        RecordAddress address;
        int count = 0;  // a record sent again while its first send is still out
    };
    std::mutex mutex_;
    std::unordered_map<const void*, Entry> records_;
};

RecordRegister& records() {
    static RecordRegister instance;
    return instance;
}

// Registers a record for the duration of a send.
class SentRecord {
public:
    SentRecord(const void* record, RecordKind kind, const RecordAddress& address) : record_(record) {
        records().enter(record_, kind, address);
    }
    SentRecord(const SentRecord&) = delete;
    SentRecord& operator=(const SentRecord&) = delete;
    ~SentRecord() { records().leave(record_); }

private:
    const void* record_;
};

// How the engine reads an event parameter that came from outside.
enum class Parameter {
    Number,   // anything
    Element,  // 0 or a live element of the receiver
    None,     // only 0: the engine's own senders put a pointer here
};

struct OutsideRule {
    int code;
    Parameter p1;
    Parameter p2;
};

// The events the engine defines for outside senders; every other code is
// refused.
constexpr OutsideRule kOutsideRules[] = {
    {event::kRedraw, Parameter::None, Parameter::None},
    {event::kFocusGained, Parameter::Number, Parameter::Element},
    {event::kFocusLost, Parameter::Number, Parameter::Element},
    {event::kMouseEntered, Parameter::Number, Parameter::Element},
    {event::kMouseLeft, Parameter::Number, Parameter::Element},
    {event::kClicked, Parameter::Element, Parameter::Number},
    {event::kTimer, Parameter::Element, Parameter::Number},
    {event::kMouseMove, Parameter::Number, Parameter::Number},
    {event::kLeftDown, Parameter::Number, Parameter::Number},
    {event::kLeftUp, Parameter::Number, Parameter::Number},
    {event::kRightDown, Parameter::Number, Parameter::Number},
    {event::kRightUp, Parameter::Number, Parameter::Number},
    {event::kKeyDown, Parameter::Number, Parameter::Number},
    {WM_KEYUP, Parameter::Number, Parameter::Number},
    {event::kChar, Parameter::Number, Parameter::Number},
    {WM_SYSKEYDOWN, Parameter::Number, Parameter::Number},
    {WM_SYSKEYUP, Parameter::Number, Parameter::Number},
    {WM_SYSCHAR, Parameter::Number, Parameter::Number},
    {event::kImeComposition, Parameter::Number, Parameter::Number},
    {event::kMouseWheel, Parameter::Number, Parameter::Number},
    {event::kCommand, Parameter::Number, Parameter::Number},
};

bool parameterAllowed(Parameter kind, intptr_t value, const Ex_HostRecord& receiver) {
    switch (kind) {
        case Parameter::Number:
            return true;
        case Parameter::Element:
            return value == 0 || receiver.isLive(reinterpret_cast<ElementHandle>(value));
        case Parameter::None:
            return value == 0;
    }
    return false;
}

std::size_t pageSize() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return system.dwPageSize;
}

// Whether `address` starts a block as an outside sender makes one for a
// record: VirtualAlloc of 12 bytes gives a private allocation of exactly one
// committed page, zero-filled, and the sender writes the record at its start.
// Heaps, back buffers, thread and process blocks, code pages and stacks all
// differ in one of these. Only memory queries and reads of a page known to be
// committed and readable are made.
bool isOutsideRecord(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    if (!address || VirtualQuery(address, &info, sizeof(info)) != sizeof(info))
        return false;
    const std::size_t page = pageSize();
    const DWORD access = info.Protect & 0xFF;
    const bool writable = access == PAGE_READWRITE || access == PAGE_EXECUTE_READWRITE;
    if (info.State != MEM_COMMIT || info.Type != MEM_PRIVATE || info.AllocationBase != address ||
        info.BaseAddress != address || info.RegionSize != page || !writable || (info.Protect & PAGE_GUARD) ||
        info.AllocationProtect != info.Protect) {
        return false;
    }
    // The allocation ends with that page.
    MEMORY_BASIC_INFORMATION next{};
    const auto* after = static_cast<const char*>(address) + page;
    if (VirtualQuery(after, &next, sizeof(next)) == sizeof(next) && next.State != MEM_FREE &&
        next.AllocationBase == address) {
        return false;
    }
    if (records().contains(address))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(address);
    return std::all_of(bytes + sizeof(WireEventRecord), bytes + page, [](unsigned char b) { return b == 0; });
}

template <typename Record>
bool postRecord(HWND window, UINT message, WPARAM wParam, const Record& record, RecordKind kind) {
    auto copy = std::make_unique<Record>(record);
    records().enter(copy.get(), kind, {window, message, wParam});
    if (!PostMessageW(window, message, wParam, reinterpret_cast<LPARAM>(copy.get()))) {
        records().leave(copy.get());
        return false;
    }
    copy.release();  // the receiver's now
    return true;
}

}  // namespace

bool outsideEventAllowed(WPARAM element, const EventRecord& event, const Ex_HostRecord& receiver) {
    if (!receiver.isLive(reinterpret_cast<ElementHandle>(element)))
        return false;
    const OutsideRule* rule = std::ranges::find(kOutsideRules, event.code, &OutsideRule::code);
    return rule != std::end(kOutsideRules) && parameterAllowed(rule->p1, event.p1, receiver) &&
           parameterAllowed(rule->p2, event.p2, receiver);
}

LRESULT sendEventRecord(HWND window, WPARAM element, const EventRecord& record) {
    const SentRecord registered(&record, RecordKind::SentEvent, {window, msg::kDeliverEvent, element});
    return SendMessageW(window, msg::kDeliverEvent, element, reinterpret_cast<LPARAM>(&record));
}

LRESULT sendRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect) {
    const SentRecord registered(&rect, RecordKind::SentRect, {window, message, wParam});
    return SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(&rect));
}

bool postEventRecord(HWND window, WPARAM wParam, const EventRecord& record) {
    return postRecord(window, msg::kDeliverEvent, wParam, record, RecordKind::PostedEvent);
}

bool postRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect) {
    return postRecord(window, message, wParam, rect, RecordKind::PostedRect);
}

std::optional<EventRecord> takeEventRecord(const RecordAddress& arrived,
                                           LPARAM lParam,
                                           const OutsideEventCheck& accept) {
    auto* address = reinterpret_cast<void*>(lParam);
    if (!address)
        return std::nullopt;
    const std::optional<RecordKind> kind =
        records().claim(address, arrived, RecordKind::SentEvent, RecordKind::PostedEvent);
    if (kind == RecordKind::SentEvent)
        return *static_cast<const EventRecord*>(address);
    if (kind == RecordKind::PostedEvent)
        return *std::unique_ptr<EventRecord>(static_cast<EventRecord*>(address));
    if (!accept || !isOutsideRecord(address))
        return std::nullopt;
    WireEventRecord wire{};
    std::memcpy(&wire, address, sizeof(wire));
    const EventRecord event{wire.code, wire.p1, wire.p2};
    if (!accept(arrived.wParam, event))
        return std::nullopt;
    VirtualFree(address, 0, MEM_RELEASE);
    return event;
}

std::optional<ElementRect> takeRectRecord(const RecordAddress& arrived, LPARAM lParam) {
    auto* address = reinterpret_cast<ElementRect*>(lParam);
    if (!address)
        return std::nullopt;
    const std::optional<RecordKind> kind =
        records().claim(address, arrived, RecordKind::SentRect, RecordKind::PostedRect);
    if (kind == RecordKind::PostedRect)
        return *std::unique_ptr<ElementRect>(address);
    if (kind == RecordKind::SentRect)
        return *address;
    return std::nullopt;
}

void enterEngineBlock(const void* base) {
    records().enter(base, RecordKind::EngineBlock);
}

void leaveEngineBlock(const void* base) {
    records().leave(base);
}

void dropQueuedRecords(HWND window, const OutsideEventCheck& accept) {
    // PeekMessage hands over a pending WM_QUIT whatever its filter says: it
    // goes back in the queue for the loop that waits for it.
    std::optional<WPARAM> quit;
    MSG message;
    for (const UINT code : {msg::kQueueRepaint, msg::kDeliverEvent}) {
        while (PeekMessageW(&message, window, code, code, PM_REMOVE | PM_NOYIELD)) {
            if (message.message == WM_QUIT) {
                quit = message.wParam;
            } else if (code == msg::kQueueRepaint) {
                takeRectRecord({message.hwnd, message.message, message.wParam}, message.lParam);
            } else {
                takeEventRecord({message.hwnd, message.message, message.wParam}, message.lParam, accept);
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
