// "开始安装": the progress page, the installation itself and the finish
// page. Runs to completion on the user-interface thread; the bar's redraws
// and the pauses between steps keep the window painting.
#include "app/Installation.h"
#include "app/Installer.h"
#include "app/Pause.h"
#include "app/Wizard.h"
#include "app/WizardHandlers.h"
#include "resources/Artwork.h"
#include "resources/Payload.h"
#include "ui/core/MessageBox.h"

namespace quillnest {
namespace {

constexpr int kFirstPauseMs = 100;
constexpr int kExclamation = 0x30;
constexpr int kStop = 0x10;
constexpr int kBoxColour = static_cast<int>(0xFE0088FF);
constexpr int kBoxOpacity = 200;
constexpr int kBoxOpening = ex::opening::kFadeIn;

constexpr char kFolderFailedText[] = "抱歉，已存在此目录\r\n\r\n如果您已安装本软件，请先卸载！";
constexpr char kFolderFailedTitle[] = "警告\r\n\r\n否者请先删除/删除此目录";
// A failed write or unpack leaves nothing installed: the user is told which
// step failed instead of being shown the finish page.
constexpr char kFailureTitle[] = "安装失败";
constexpr char kArchiveNotWrittenText[] =
    "安装未完成：无法把安装文件写入安装目录。\r\n\r\n请检查磁盘空间和写入权限后重新安装。";
constexpr char kArchiveNotUnpackedText[] = "安装未完成：安装文件解压失败。\r\n\r\n请检查磁盘空间和写入权限后重新安装。";

// Hides the wizard and shows the engine's message box where it was (the box
// takes the wizard's skin, so the appearance arguments beyond the opening
// effect only matter to an owner without one); the process ends once the
// box is dismissed.
[[noreturn]] void endWithMessage(const char* text, const char* title, int style) {
    ShowWindow(mainWindow, SW_HIDE);
    ex::showMessageBox(text, {.owner = mainWindow,
                              .title = title,
                              .style = style,
                              .colour = kBoxColour,
                              .opacity = kBoxOpacity,
                              .frameStyle = ex::frame::kRounded,
                              .innerBorder = 1,
                              .blur = 1,
                              .openingEffect = kBoxOpening});
    endInstaller();
}

ProgressHooks wizardProgress() {
    return {
        .position = [] { return wizard.progressBar.valueOf(); },
        .setPosition = [](int value) { wizard.progressBar.valueOf(value); },
        .pause = &pauseMs,
        .random = &randomBetween,
    };
}

InstallOptions chosenOptions() {
    return {
        .desktopShortcut = wizard.desktopShortcut.checked() == 1,
        .startMenuGroup = wizard.startMenuGroup.checked() == 1,
        .uninstallEntry = wizard.uninstallEntry.checked() == 1,
        .startWithWindows = wizard.startWithWindows.checked() == 1,
    };
}

void showOnly(ex::Ex_Panel& page) {
    for (ex::Ex_Panel* each : wizard.pages())
        each->visible(0);
    wizard.logo.visible(0);
    page.visible(1);
}

}  // namespace

void runInstallation() {
    showOnly(wizard.progressPage);
    wizard.folderIcon.visible(0);
    wizard.host.redrawSkin({.image = resources::skinImageA()});
    installDir = wizard.pathBox.text();
    pauseMs(kFirstPauseMs);

    if (!createInstallFolder(installDir))
        endWithMessage(kFolderFailedText, kFolderFailedTitle, kExclamation);
    const ProgressHooks progress = wizardProgress();
    switch (installPayload(installDir, resources::payloadArchive(), chosenOptions(), InstallTargets::forCurrentUser(),
                           progress)) {
        case InstallOutcome::ArchiveNotWritten:
            endWithMessage(kArchiveNotWrittenText, kFailureTitle, kStop);
        case InstallOutcome::ArchiveNotUnpacked:
            endWithMessage(kArchiveNotUnpackedText, kFailureTitle, kStop);
        case InstallOutcome::Installed:
            break;
    }
    fillProgress(progress);

    showOnly(wizard.finishPage);
    wizard.host.redrawSkin({.image = resources::skinImageB()});
    wizard.host.setDragAnywhere(1);
}

}  // namespace quillnest
