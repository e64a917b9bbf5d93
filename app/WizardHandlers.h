// The wizard's click handlers, one file per concern: page flow
// (PageFlow.cpp), the installation (InstallationRun.cpp), the finish page
// (FinishActions.cpp) and the agreement viewer (AgreementViewer.cpp). They run
// on the user-interface thread after the clicked element's class has handled
// the click, so a check box already shows its new state.
#pragma once

#include "ui/core/Element.h"
#include "ui/window/Panel.h"

namespace quillnest {

// What a control's click runs: one of the handlers below. A type of its own,
// so that which handler an element carries can be read back.
struct ClickHandler {
    void (*run)();
    void operator()(const ex::HandlerArgs&) const { run(); }
};

// Shows `page` alone and gives its first control the focus.
void showPage(ex::Ex_Panel& page);

void onAgreeToggled();
void onNext();
void onBack();
void onBrowse();
void runInstallation();
[[noreturn]] void onLaunch();
void showAgreement();

}  // namespace quillnest
