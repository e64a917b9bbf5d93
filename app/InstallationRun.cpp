// "开始安装": the progress page, the installation itself and the finish
// page. Runs to completion on the user-interface thread; the bar's redraws
// and the pauses between steps keep the window painting.
#include "app/FolderCheck.h"
#include "app/Installation.h"
#include "app/Installer.h"
#include "app/Pause.h"
#include "app/Skins.h"
#include "app/Wizard.h"
#include "app/WizardHandlers.h"
#include "base/Text.h"
#include "resources/Payload.h"
#include "ui/window/MessageBox.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace quillnest {
namespace {

constexpr int kFirstPauseMs = 100;
constexpr int kStop = MB_ICONHAND;
constexpr int kQuestion = MB_ICONQUESTION;
constexpr int kExclamation = MB_ICONEXCLAMATION;
constexpr int kInformation = MB_ICONASTERISK;
constexpr int kBoxColour = static_cast<int>(0xFE0088FF);
constexpr int kBoxOpacity = 200;
constexpr int kBoxOpening = ex::opening::kFadeIn;
// The kept files the closing note names one by one; more are counted.
constexpr std::size_t kKeptNamesShown = 8;

constexpr char kFolderFailedText[] = "抱歉，已存在此目录\r\n\r\n如果您已安装本软件，请先卸载！";
constexpr char kFolderFailedTitle[] = "警告\r\n\r\n否者请先删除/删除此目录";
// A failed step leaves nothing installed: the user is told which step failed
// instead of being shown the finish page.
constexpr char kFailureTitle[] = "安装失败";
constexpr char kArchiveNotWrittenText[] =
    "安装未完成：无法把安装文件写入安装目录。\r\n\r\n请检查磁盘空间和写入权限后重新安装。";
constexpr char kArchiveNotUnpackedText[] = "安装未完成：安装文件解压失败。\r\n\r\n请检查磁盘空间和写入权限后重新安装。";
constexpr char kEntryNotWrittenText[] =
    "安装未完成：无法把卸载信息写入注册表。\r\n\r\n请以管理员身份重新运行安装程序。";

constexpr char kExistingFolderTitle[] = "目录已存在";
constexpr char kExistingFolderText[] =
    "安装目录已存在，其中没有安装本软件。\r\n\r\n仍要安装到此目录吗？\r\n目录中原有的文件都会保留，不会被覆盖或删除。";
constexpr char kOtherInstallationTitle[] = "已安装墨舟";
constexpr char kKeptFilesTitle[] = "保留的文件";

struct ProblemMessage {
    FolderProblem problem;
    const char* title;
    const char* text;
};

// Each problem with its own title, so the user sees at once what to change.
constexpr ProblemMessage kProblemMessages[] = {
    {FolderProblem::NotAbsolute, "安装目录不完整", "请填写从盘符开始的完整安装目录，\r\n例如 D:\\Quillnest。"},
    {FolderProblem::DriveRoot, "不能安装到根目录", "请在盘符后加上文件夹的名称，\r\n例如 D:\\Quillnest。"},
    {FolderProblem::InvalidName, "目录名称无效",
     "安装目录中有文件夹名称不允许的字符\r\n（* ? \" < > | 或多余的冒号）或系统保留的名称，\r\n请修改后重试。"},
    {FolderProblem::AmbiguousName, "目录名称不明确",
     "安装目录中不能有“.”或“..”这样的文件夹，\r\n也不能有以点或空格结尾的文件夹名称，\r\n请修改后重试。"},
    {FolderProblem::TooLong, "目录名称过长",
     "安装目录太长，程序文件放入后会超出系统允许的长度，\r\n请选择较短的目录。"},
    {FolderProblem::DriveMissing, "驱动器不存在", "找不到安装目录所在的驱动器，\r\n请选择本机已有的驱动器。"},
    {FolderProblem::ParentMissing, "上级目录不存在", "安装目录的上一级文件夹不存在，\r\n请先创建它，或选择其他目录。"},
    {FolderProblem::AccessDenied, "没有写入权限",
     "没有在此位置创建文件夹的权限，\r\n请以管理员身份运行安装程序，或选择其他目录。"},
    {FolderProblem::NotAFolder, "已有同名文件", "此位置已有同名的文件或链接，\r\n请选择其他目录。"},
    {FolderProblem::OtherProgram, "目录中有其他程序",
     "安装目录中已有其他程序的卸载程序“uninst.exe”，\r\n墨舟不能与其他程序共用一个安装目录，\r\n请选择其他目录。"},
    {FolderProblem::Other, "无法创建安装目录", "无法创建安装目录，\r\n请选择其他目录后重试。"},
};

// The engine's message box over the wizard (which lends it its skin, so the
// appearance arguments beyond the opening effect only matter to an owner
// without one); answers the button's code.
int showBox(std::string_view text, const char* title, int style, int buttonSet = ex::msgbox::kButtonsOk) {
    return ex::showMessageBox(text, {.owner = mainWindow,
                                     .buttonSet = buttonSet,
                                     .title = title,
                                     .style = style,
                                     .colour = kBoxColour,
                                     .opacity = kBoxOpacity,
                                     .frameStyle = ex::frame::kRounded,
                                     .innerBorder = 1,
                                     .blur = 1,
                                     .openingEffect = kBoxOpening});
}

// Hides the wizard and shows the box where it was; the process ends once
// the box is dismissed.
[[noreturn]] void endWithMessage(const char* text, const char* title, int style) {
    ShowWindow(mainWindow, SW_HIDE);
    showBox(text, title, style);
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
    wizard.logo.visible(0);
    showPage(page);
}

// The options page as "下一步" shows it, for the user to choose again.
void backToOptions() {
    showOnly(wizard.optionsPage);
    wizard.host.redrawSkin({.skin = &skinB()});
    wizard.logo.visible(1);
    wizard.folderIcon.visible(1);
}

std::nullopt_t refuse(FolderProblem problem) {
    const auto listed = [](FolderProblem wanted) {
        return std::find_if(std::begin(kProblemMessages), std::end(kProblemMessages),
                            [&](const ProblemMessage& message) { return message.problem == wanted; });
    };
    // A problem without a message of its own still gets one: the user must
    // see why nothing happened.
    const auto found = listed(problem);
    const ProblemMessage& message = found != std::end(kProblemMessages) ? *found : *listed(FolderProblem::Other);
    showBox(message.text, message.title, kExclamation);
    backToOptions();
    return std::nullopt;
}

std::string otherInstallationText(const std::wstring& folder) {
    return "墨舟已安装在：\r\n" + ex::toAnsi(folder) +
           "\r\n\r\n请先卸载该处的墨舟，再安装到其他目录，\r\n以免它再也无法卸载。\r\n\r\n现在退出安装程序吗？";
}

std::string keptFilesText(const std::vector<std::wstring>& kept) {
    std::string text = "安装目录中原有的以下文件已保留，\r\n没有用安装包中的同名文件替换：\r\n";
    for (std::size_t i = 0; i < kept.size() && i < kKeptNamesShown; ++i)
        text += "\r\n" + ex::toAnsi(kept[i]);
    if (kept.size() > kKeptNamesShown)
        text += "\r\n……共 " + std::to_string(kept.size()) + " 个文件";
    return text + "\r\n\r\n卸载本软件时，这些文件也会保留。";
}

// Step 4: the folder, checked and created or, when it holds the user's
// files, taken as it is once the user agrees. Nothing when the installation
// does not go ahead (the wizard is back on the options page). Ends the
// installer when the folder holds an installation already, or when the user
// stops rather than install beside another one.
std::optional<FolderStart> prepareFolder(const std::wstring& folder) {
    const auto archive = resources::payloadArchive();
    if (const FolderProblem problem = checkFolderPath(folder, longestPayloadEntry(archive));
        problem != FolderProblem::None)
        return refuse(problem);
    if (const std::optional<std::wstring> other = otherInstallation(folder, HKEY_LOCAL_MACHINE)) {
        if (showBox(otherInstallationText(*other), kOtherInstallationTitle, kExclamation, ex::msgbox::kButtonsYesNo) ==
            ex::msgbox::kYes)
            endInstaller();
        backToOptions();
        return std::nullopt;
    }
    switch (examineFolder(folder, HKEY_LOCAL_MACHINE, archive)) {
        case FolderContent::Installation:
            endWithMessage(kFolderFailedText, kFolderFailedTitle, kExclamation);
        case FolderContent::NotAFolder:
            return refuse(FolderProblem::NotAFolder);
        case FolderContent::OtherProgram:
            return refuse(FolderProblem::OtherProgram);
        case FolderContent::OtherFiles:
            if (showBox(kExistingFolderText, kExistingFolderTitle, kQuestion, ex::msgbox::kButtonsYesNo) !=
                ex::msgbox::kYes) {
                backToOptions();
                return std::nullopt;
            }
            return FolderStart{true, takenNames(folder, archive)};
        case FolderContent::Missing:
            break;
    }
    if (const FolderProblem problem = createInstallFolder(folder); problem != FolderProblem::None)
        return refuse(problem);
    return FolderStart{};
}

}  // namespace

void runInstallation() {
    // The installation pumps messages between its steps: whatever arrives
    // there never starts it again while it runs, nor once it has finished.
    // A folder refused before anything was written leads back to the
    // options page, from where it may start again.
    static bool running = false;
    static bool finished = false;
    if (running || finished)
        return;
    running = true;
    struct EndOfRun {
        ~EndOfRun() { running = false; }
    } endOfRun;
    showOnly(wizard.progressPage);
    wizard.folderIcon.visible(0);
    wizard.host.redrawSkin({.skin = &skinA()});
    installDir = wizard.pathBox.text();
    // Where the folder enters: its wide form from here on.
    const std::wstring folder = ex::toWide(installDir);
    pauseMs(kFirstPauseMs);

    const std::optional<FolderStart> start = prepareFolder(folder);
    if (!start)
        return;
    const ProgressHooks progress = wizardProgress();
    switch (installPayload(folder, resources::payloadArchive(), chosenOptions(), InstallTargets::forCurrentUser(),
                           progress, *start)) {
        case InstallOutcome::ArchiveNotWritten:
            endWithMessage(kArchiveNotWrittenText, kFailureTitle, kStop);
        case InstallOutcome::ArchiveNotUnpacked:
            endWithMessage(kArchiveNotUnpackedText, kFailureTitle, kStop);
        case InstallOutcome::UninstallEntryNotWritten:
            endWithMessage(kEntryNotWrittenText, kFailureTitle, kStop);
        case InstallOutcome::Installed:
            break;
    }
    fillProgress(progress);
    if (!start->kept.empty())
        showBox(keptFilesText(start->kept), kKeptFilesTitle, kInformation);

    finished = true;
    showOnly(wizard.finishPage);
    wizard.host.redrawSkin({.skin = &skinB()});
    wizard.host.setDragAnywhere(1);
}

}  // namespace quillnest
