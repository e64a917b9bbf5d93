// Records that reach a hosted window by pointer, through its message queue:
// the event record of message 0x2812 (deliver an event) and the rectangle of
// message 0x2810 (queue a repaint).
//
// Two kinds of sender use 0x2812. The engine's own sendEvent and postEvent
// pass an EventRecord, whose parameters are pointer-sized. The window-level
// protocol lets any other code send or post 0x2812 with a 12-byte record
// {code, p1, p2} (three 32-bit integers) that it allocated with VirtualAlloc;
// the receiver frees it with VirtualFree. The receiver tells the two apart by
// the register below: every record the engine puts in flight is entered in
// it until the receiver takes it (posted) or the send returns (sent). Anything
// else is read and freed as an outside record, and only when it is the start
// of a committed VirtualAlloc region, so a stray pointer is neither read nor
// freed.
//
// Posted records are copies the receiver owns and deletes; nothing the engine
// posts points into an element, which may be gone by the time the message is
// read. Records of messages still queued when a host detaches are freed then.
//
// The register is the only state shared between threads (sendEvent and
// postEvent may be called from any thread), so it takes a lock.
#pragma once

#include "ui/core/Win32.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace ex {

struct ElementRect;

// What message 0x2812 carries from inside the engine.
struct EventRecord {
    int code = 0;
    intptr_t p1 = 0;
    intptr_t p2 = 0;
};

// What message 0x2812 carries from outside the engine: 12 bytes in a block of
// its own from VirtualAlloc, freed by the receiver with VirtualFree.
struct WireEventRecord {
    std::int32_t code;
    std::int32_t p1;
    std::int32_t p2;
};
static_assert(sizeof(WireEventRecord) == 12);

// Registers a record on the sender's stack for the duration of a send.
class SentRecord {
public:
    explicit SentRecord(const void* record);
    SentRecord(const SentRecord&) = delete;
    SentRecord& operator=(const SentRecord&) = delete;
    ~SentRecord();

private:
    const void* record_;
};

// Posts `message` with a pointer to a copy the receiver owns. When the post
// fails the copy is deleted here; false then.
bool postEventRecord(HWND window, WPARAM wParam, const EventRecord& record);
bool postRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect);

// The event record at lParam of a 0x2812 that arrived, copied out, with the
// record freed when the receiver owns it (engine-posted or outside). Nothing
// when lParam is neither an engine record nor a readable VirtualAlloc block.
std::optional<EventRecord> takeEventRecord(LPARAM lParam);

// The rectangle at lParam of a 0x2810 that arrived, copied out; an engine
// copy is deleted. A pointer the engine did not post is the sender's to keep.
std::optional<ElementRect> takeRectRecord(LPARAM lParam);

// Frees the records of 0x2810 and 0x2812 messages still queued for `window`
// on this thread, which would otherwise be lost with the window.
void dropQueuedRecords(HWND window);

// Engine records in flight (sent and not yet returned, or posted and not yet
// received); for tests.
std::size_t recordsInFlight();

}  // namespace ex
