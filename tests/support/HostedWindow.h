// Fixtures for engine tests: a hidden window bound to an Ex_Window host, and a
// probe element that records every event its class receives and paints itself
// a solid colour on request.
#pragma once

#include "ui/core/Dispatch.h"
#include "ui/core/Engine.h"
#include "ui/core/Paint.h"
#include "ui/window/WindowHost.h"

#include <functional>
#include <map>
#include <vector>

namespace qn::test {

struct RecordedEvent {
    int code;
    intptr_t p1;
    intptr_t p2;
};

class ProbeClass : public ex::Ex_Element {
public:
    int eventProc(ex::ElementHandle element, int code, intptr_t p1, intptr_t p2) override {
        (void)element;
        events.push_back({code, p1, p2});
        if (code == ex::event::kDestroyed && destroyLog)
            destroyLog->push_back(this);
        auto answer = answers.find(code);
        if (onEvent && code != ex::event::kDestroyed) {
            // May destroy this element, or any other; the answer stays.
            const int answerCode = answer == answers.end() ? ex::kNotHandled : answer->second;
            onEvent(code);
            return answerCode;
        }
        return answer == answers.end() ? ex::kNotHandled : answer->second;
    }

    // Redraws the whole surface in one ARGB colour, committing the change.
    void paint(ARGB colour) {
        ex::PaintContext context;
        if (!ex::beginDraw(this, context, std::nullopt, ex::Commit::kClearAndShow))
            return;
        GdipGraphicsClear(context.graphics, colour);
        ex::endDraw(this, context);
    }

    std::vector<int> codes() const {
        std::vector<int> out;
        for (const RecordedEvent& e : events)
            out.push_back(e.code);
        return out;
    }
    // Events of the given code, in order.
    std::vector<RecordedEvent> eventsOf(int code) const {
        std::vector<RecordedEvent> out;
        for (const RecordedEvent& e : events)
            if (e.code == code)
                out.push_back(e);
        return out;
    }
    bool received(int code) const { return !eventsOf(code).empty(); }

    std::vector<RecordedEvent> events;
    std::map<int, int> answers;  // code -> what the class answers; -1 otherwise
    // Runs inside the class's event procedure for every event but 2 (destroyed),
    // as a control's own code would: it may destroy or re-link elements.
    std::function<void(int code)> onEvent;
    std::vector<const ProbeClass*>* destroyLog = nullptr;
};
using ProbeElement = ex::Element<ProbeClass>;

// A hidden plain window of the given size at (0, 0), hosted with a white
// background, no caption and no frame. Dragging is off: a press on the background would otherwise
// start the system's modal move loop.
class HostedWindow {
public:
    explicit HostedWindow(ex::AttachOptions options = {}, int width = 200, int height = 150) {
        window = ex::createTopLevelWindow({.x = 0, .y = 0, .width = width, .height = height});
        if (!options.backgroundColour)
            options.backgroundColour = RGB(255, 255, 255);
        if (!options.dragAnywhere)
            options.dragAnywhere = 0;
        // No caption buttons unless a test asks: they would be top-level
        // elements of their own in every tree a test inspects.
        if (!options.captionFlags)
            options.captionFlags = 0;
        // Frameless: no frame lines, shadow or clip region around the edges
        // that tests draw and read at.
        if (!options.frameStyle)
            options.frameStyle = 1;
        attached = host.attachWindow(window, options);
    }
    ~HostedWindow() {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    HostedWindow(const HostedWindow&) = delete;
    HostedWindow& operator=(const HostedWindow&) = delete;

    // Back-buffer pixel as 0xAARRGGBB (premultiplied).
    DWORD pixel(int x, int y) const { return host.backBuffer.pixel(x, y); }
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(window, message, wParam, lParam);
    }
    LRESULT mouse(UINT message, int x, int y, WPARAM wParam = 0) { return send(message, wParam, MAKELPARAM(x, y)); }
    void recomposeAll() {
        ex::composeArea(window, {0, 0, static_cast<float>(host.size.cx), static_cast<float>(host.size.cy)}, host,
                        host.graphics(), ex::Presentation::kBufferOnly);
    }

    ex::Ex_Window host;
    HWND window = nullptr;
    int attached = 0;
};

inline ex::ElementRect rectOf(float x, float y, float w, float h) {
    return {x, y, w, h};
}

}  // namespace qn::test
