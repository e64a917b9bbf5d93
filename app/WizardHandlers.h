// The wizard's click handlers, one file per concern: page flow
// (PageFlow.cpp), the installation (InstallationRun.cpp), the finish page
// (FinishActions.cpp) and the agreement viewer (AgreementViewer.cpp). They run
// on the user-interface thread after the clicked element's class has handled
// the click, so a check box already shows its new state.
#pragma once

namespace quillnest {

void onAgreeToggled();
void onNext();
void onBack();
void onBrowse();
void runInstallation();
[[noreturn]] void onLaunch();
void showAgreement();

}  // namespace quillnest
