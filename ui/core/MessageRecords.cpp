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
    void enter(const void* record, RecordKind kind) {
        const std::lock_guard lock(mutex_);
        Entry& entry = records_[record];
        entry.kind = kind;
        ++entry.count;
    }
    void leave(const void* record) {
        const std::lock_guard lock(mutex_);
        const auto found = records_.find(record);
        if (found != records_.end() && --found->second.count == 0)
            records_.erase(found);
    }
    // The record's kind when it is one of the two asked for; a posted record
    // leaves the register, since its receiver takes it over now. A record of
    // another kind stays where it is, for the message that really carries it.
    std::optional<RecordKind> claim(const void* record, RecordKind sent, RecordKind posted) {
        const std::lock_guard lock(mutex_);
        const auto found = records_.find(record);
        if (found == records_.end())
            return std::nullopt;
        const RecordKind kind = found->second.kind;
        if (kind == posted)
            records_.erase(found);
        if (kind != sent && kind != posted)
            return std::nullopt;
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
        int count = 0;  // a record sent again while its first send is still out
    };
    std::mutex mutex_;
    std::unordered_map<const void*, Entry> records_;
};

RecordRegister& records() {
    static RecordRegister instance;
    return instance;
}

// How the engine reads an event parameter that came from outside.
enum class Parameter {
    Number,   // anything
    Element,  // 0 or a live element of the receiver
    None,     // only 0: the engine's own senders put a pointer here
};

struct OutsideRule {
    int code;
    bool allowed;
    Parameter p1;
    Parameter p2;
};

constexpr OutsideRule kOutsideRules[] = {
    {event::kCreated, false, Parameter::None, Parameter::None},
    {event::kDestroyed, false, Parameter::None, Parameter::None},
    {event::kSetText, false, Parameter::None, Parameter::None},
    {event::kRedraw, true, Parameter::None, Parameter::None},
    {event::kFocusGained, true, Parameter::Number, Parameter::Element},
    {event::kFocusLost, true, Parameter::Number, Parameter::Element},
    {event::kMouseEntered, true, Parameter::Number, Parameter::Element},
    {event::kMouseLeft, true, Parameter::Number, Parameter::Element},
    {event::kClicked, true, Parameter::Element, Parameter::Number},
    {event::kTransitionFrame, false, Parameter::None, Parameter::None},
    {event::kTransitionStarted, false, Parameter::None, Parameter::None},
    {event::kTransitionFinished, false, Parameter::None, Parameter::None},
    {event::kTimer, true, Parameter::Element, Parameter::Number},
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
        info.BaseAddress != address || info.RegionSize != page || !writable || (info.Protect & PAGE_GUARD)) {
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
    records().enter(copy.get(), kind);
    if (!PostMessageW(window, message, wParam, reinterpret_cast<LPARAM>(copy.get()))) {
        records().leave(copy.get());
        return false;
    }
    copy.release();  // the receiver's now
    return true;
}

}  // namespace

bool outsideEventAllowed(const EventRecord& event, const Ex_HostRecord& receiver) {
    for (const OutsideRule& rule : kOutsideRules) {
        if (rule.code == event.code) {
            return rule.allowed && parameterAllowed(rule.p1, event.p1, receiver) &&
                   parameterAllowed(rule.p2, event.p2, receiver);
        }
    }
    return true;
}

SentRecord::SentRecord(const EventRecord& record) : record_(&record) {
    records().enter(record_, RecordKind::SentEvent);
}

SentRecord::SentRecord(const ElementRect& rect) : record_(&rect) {
    records().enter(record_, RecordKind::SentRect);
}

SentRecord::~SentRecord() {
    records().leave(record_);
}

LRESULT sendRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect) {
    const SentRecord registered(rect);
    return SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(&rect));
}

bool postEventRecord(HWND window, WPARAM wParam, const EventRecord& record) {
    return postRecord(window, msg::kDeliverEvent, wParam, record, RecordKind::PostedEvent);
}

bool postRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect) {
    return postRecord(window, message, wParam, rect, RecordKind::PostedRect);
}

std::optional<EventRecord> takeEventRecord(LPARAM lParam, const OutsideEventCheck& accept) {
    auto* address = reinterpret_cast<void*>(lParam);
    if (!address)
        return std::nullopt;
    const std::optional<RecordKind> kind = records().claim(address, RecordKind::SentEvent, RecordKind::PostedEvent);
    if (kind == RecordKind::SentEvent)
        return *static_cast<const EventRecord*>(address);
    if (kind == RecordKind::PostedEvent)
        return *std::unique_ptr<EventRecord>(static_cast<EventRecord*>(address));
    if (!isOutsideRecord(address))
        return std::nullopt;
    WireEventRecord wire{};
    std::memcpy(&wire, address, sizeof(wire));
    const EventRecord event{wire.code, wire.p1, wire.p2};
    if (!accept || !accept(event))
        return std::nullopt;
    VirtualFree(address, 0, MEM_RELEASE);
    return event;
}

std::optional<ElementRect> takeRectRecord(LPARAM lParam) {
    auto* address = reinterpret_cast<ElementRect*>(lParam);
    if (!address)
        return std::nullopt;
    const std::optional<RecordKind> kind = records().claim(address, RecordKind::SentRect, RecordKind::PostedRect);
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
                takeRectRecord(message.lParam);
            } else {
                takeEventRecord(message.lParam, accept);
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
