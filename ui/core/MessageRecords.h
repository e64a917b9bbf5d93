// Records that reach a hosted window by pointer, through its message queue:
// the event record of message 0x2812 (deliver an event) and the rectangle of
// message 0x2810 (queue a repaint).
//
// Any program of the desktop can send or post these messages with any
// parameters, so a pointer is read only when the engine can tell it is a
// record meant for the receiver.
//
// The engine's own records: every record the engine puts in flight (sent or
// posted, event or rectangle) is entered in a register until the receiver
// takes it (posted) or the send returns (sent), under its kind, so that a
// rectangle is never read as an event record or the other way round. Posted
// records are copies the receiver owns and deletes; nothing the engine posts
// points into an element, which may be gone by the time the message is read.
// Records of messages still queued when a host detaches are freed then.
//
// Outside records: code outside the engine may send or post 0x2812 with a
// 12-byte record {code, p1, p2} (three 32-bit integers) in a block of its own
// from VirtualAlloc, which the receiver frees with VirtualFree. Such a block
// is taken only when it looks exactly like that: the start of a private
// allocation of one committed, writable page that holds the record and zeros
// after it, and that is none of the engine's own memory (its thunk pages,
// its records). That keeps a stray pointer, a heap, a back buffer, a thread's
// own blocks or the window procedure's code from being read as a record or
// released. A record whose code the engine reads as a pointer, or that
// changes an element's life, is refused as well (outsideEventAllowed). What
// is refused is neither read further nor released: it stays its sender's.
// 0x2810 has no outside form: any other value asks for the whole window.
//
// The register is the only state shared between threads (sendEvent and
// postEvent may be called from any thread), so it takes a lock.
#pragma once

#include "ui/core/Gdiplus.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ex {

struct ElementRect;
class Ex_HostRecord;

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

// Registers a record for the duration of a send.
class SentRecord {
public:
    explicit SentRecord(const EventRecord& record);
    explicit SentRecord(const ElementRect& rect);
    SentRecord(const SentRecord&) = delete;
    SentRecord& operator=(const SentRecord&) = delete;
    ~SentRecord();

private:
    const void* record_;
};

// Sends `message` with a pointer to `rect`, registered for the send.
LRESULT sendRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect);

// Posts `message` with a pointer to a copy the receiver owns. When the post
// fails the copy is deleted here; false then.
bool postEventRecord(HWND window, WPARAM wParam, const EventRecord& record);
bool postRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect);

// Answers whether an event that came in an outside record may be delivered.
using OutsideEventCheck = std::function<bool(const EventRecord&)>;

// Whether an event from an outside record may reach the elements of
// `receiver`: only when both its parameters are plain numbers to the engine.
// Refused are the codes whose parameters the engine reads as pointers
// (created, set text, transition frame) and the ones that run an element's or
// a transition's life (created, destroyed, transition started and finished);
// the redraw event only with both parameters 0 (its other forms carry a
// surface). Parameters the engine passes as element handles (the other
// element of a focus or pointer change, the clicked element, the timer id)
// must be 0 or a live element of `receiver`. Codes the engine does not
// define are the application's and pass.
bool outsideEventAllowed(const EventRecord& event, const Ex_HostRecord& receiver);

// The event record at lParam of a 0x2812 that arrived, copied out, with the
// record freed when the receiver owns it: an engine-posted one, or an outside
// block (see above) whose event `accept` lets through. Nothing for anything
// else, which is left alone.
std::optional<EventRecord> takeEventRecord(LPARAM lParam, const OutsideEventCheck& accept);

// The engine's rectangle at lParam of a 0x2810 that arrived, copied out; a
// posted copy is deleted. Nothing for any other value, which is not read.
std::optional<ElementRect> takeRectRecord(LPARAM lParam);

// Memory the engine allocated for itself with VirtualAlloc (a window
// procedure's thunk page), which no message may hand over as a record.
void enterEngineBlock(const void* base);
void leaveEngineBlock(const void* base);

// Frees the engine's records of 0x2810 and 0x2812 messages still queued for
// `window` on this thread, which would otherwise be lost with the window, and
// the outside records among them that `accept` lets through.
void dropQueuedRecords(HWND window, const OutsideEventCheck& accept);

// Engine records in flight (sent and not yet returned, or posted and not yet
// received); for tests.
std::size_t recordsInFlight();

}  // namespace ex
