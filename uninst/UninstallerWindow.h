// The uninstaller's one window: 450 x 340 like the installer's wizard, on the
// plain skin image with the product's logo at the top left, a heading, a text,
// a line naming the item being removed and a progress bar. It has close and
// minimise buttons and no other controls: every question is an engine message
// box owned by this window, which inherits its skin.
//
// The window shows one of four faces: the introduction (where the product is,
// what goes and what stays), a refusal (nothing to uninstall here), removal
// (heading, item line and bar) and the end (heading and full bar). While
// `busy` the window cannot be closed: a removal is never cut short.
//
// Coordinates are the window's client pixels (the host strips the frame).
#pragma once

#include "ui/core/GdiplusHandles.h"
#include "ui/text/ProgressBar.h"
#include "ui/window/Label.h"
#include "ui/window/WindowHost.h"

#include <string>

namespace quillnest::uninst {

class UninstallerWindow {
public:
    UninstallerWindow() = default;
    UninstallerWindow(const UninstallerWindow&) = delete;
    UninstallerWindow& operator=(const UninstallerWindow&) = delete;

    // Creates the window hidden with its skin and elements. False when the
    // window cannot be made.
    bool create();
    // Shows it with its opening effect.
    void show();

    void showIntro(const std::wstring& folder);
    void showRefusal();
    void showRemoving();
    // The bar at done / total and the item line naming `item`.
    void showProgress(int done, int total, const std::string& item);
    void showFinished(bool complete);

    // Blocks closing while set.
    void setBusy(bool busy) { busy_ = busy; }
    // Plays the close effect and destroys the window, when it still exists.
    void close();

    HWND handle() const { return window_; }
    bool alive() const { return window_ && IsWindow(window_); }
    int progressValue() { return bar_.valueOf(); }

private:
    void setTexts(const std::string& heading, const std::string& body);
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    bool busy_ = false;
    ex::Ex_Window host_;
    ex::Element<ex::Ex_Label> heading_;
    ex::Element<ex::Ex_Label> body_;
    ex::Element<ex::Ex_Label> item_;
    ex::Element<ex::Ex_ProgressBar> bar_;
    ex::ScaledImage logo_;
};

}  // namespace quillnest::uninst
