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
// takes it (posted) or the send returns (sent), under its kind and bound to
// where it was sent: the window, the message and its wParam. A message takes
// it only when it carries it there, so a rectangle is never read as an event
// record or the other way round, and a record seen and sent again by another
// program to another window, element or message is not taken (and the
// message that really carries it still finds it). Posted records are copies
// the receiver owns and deletes; nothing the engine posts points into an
// element, which may be gone by the time the message is read. Records of
// messages still queued when a host detaches are freed then.
//
// Outside records: code outside the engine may send or post 0x2812 with a
// 12-byte record {code, p1, p2} (three 32-bit integers) in a block of its own
// from VirtualAlloc, which the receiver frees with VirtualFree. Such a block
// is taken only when the element it is for is live in the receiver and the
// block looks exactly like that: the start of a private allocation of one
// committed, writable page, with the protection it was allocated with, that
// holds the record and zeros after it, and that is none of the engine's own
// memory (its thunk pages, its records); and its event must be one the engine
// defines for outside senders, with parameters the engine reads as plain
// numbers (outsideEventAllowed). That keeps a stray pointer, a heap, a back
// buffer, a thread's own blocks, another component's page of zeros or the
// window procedure's code from being read as a record or released. What is
// refused is neither read further nor released: it stays its sender's.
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

// Where a record travels: the window, the message and its wParam.
struct RecordAddress {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
};

// Sends 0x2812 to `element` of `window` with a pointer to `record`,
// registered for the send; answers the dispatch result.
LRESULT sendEventRecord(HWND window, WPARAM element, const EventRecord& record);

// Sends `message` with a pointer to `rect`, registered for the send.
LRESULT sendRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect);

// Posts `message` with a pointer to a copy the receiver owns. When the post
// fails the copy is deleted here; false then.
bool postEventRecord(HWND window, WPARAM wParam, const EventRecord& record);
bool postRectRecord(HWND window, UINT message, WPARAM wParam, const ElementRect& rect);

// Answers whether an event that came in an outside record for `element` (the
// message's wParam) may be delivered.
using OutsideEventCheck = std::function<bool(WPARAM element, const EventRecord&)>;

// Whether an event from an outside record may reach `element` of `receiver`:
// only when the element is live there and the event is one the engine
// defines for outside senders, the notifications and input the engine itself
// delivers with plain numbers: focus gained and lost, the pointer entering
// and leaving, a click, a timer, a redraw without a surface (both parameters
// 0), mouse buttons and moves, keys and characters, an input-method
// composition, the wheel and a menu command. Parameters the engine passes as
// element handles (the other element of a focus or pointer change, the
// clicked element, the timer id) must be 0 or a live element of `receiver`.
// Every other code is refused: the ones whose parameters the engine reads as
// pointers (created, set text, transition frame), the ones that run an
// element's or a transition's life, the engine's own queries and state
// changes, and any code the engine does not define (0 among them).
bool outsideEventAllowed(WPARAM element, const EventRecord& event, const Ex_HostRecord& receiver);

// The event record at lParam of a 0x2812 that `arrived`, copied out, with the
// record freed when the receiver owns it: an engine record posted to that
// address, or an outside block (see above) whose event `accept` lets through.
// A record the engine sent there is copied and stays its sender's. Nothing
// for anything else, which is left alone; an empty `accept` takes no outside
// block at all.
std::optional<EventRecord> takeEventRecord(const RecordAddress& arrived,
                                           LPARAM lParam,
                                           const OutsideEventCheck& accept);

// The engine's rectangle at lParam of a 0x2810 that `arrived`, copied out; a
// posted copy is deleted. Nothing for any other value, which is not read.
std::optional<ElementRect> takeRectRecord(const RecordAddress& arrived, LPARAM lParam);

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
