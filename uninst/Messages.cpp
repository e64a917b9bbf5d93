#include "uninst/Messages.h"

#include "base/Text.h"
#include "common/PathRules.h"

#include <algorithm>

namespace quillnest::uninst {

std::string displayPath(const std::wstring& path, const std::wstring& folder) {
    if (isInside(folder, path))
        return ex::toAnsi(std::wstring_view(path).substr(folder.size() + 1));
    return ex::toAnsi(path);
}

std::string introText(const std::wstring& folder) {
    return "墨舟 安装在：\n" + ex::toAnsi(folder) +
           "\n\n卸载将删除程序文件、快捷方式和注册表项；\n您自己添加的书稿、备份等文件会保留在原处。";
}

namespace {

// The first few items of a list as the user reads them, the rest counted.
std::string namedItems(const std::vector<std::wstring>& paths, const std::wstring& folder) {
    std::string text;
    for (size_t i = 0; i < paths.size() && i < kNamedItems; ++i)
        text += (i == 0 ? "" : "、") + displayPath(paths[i], folder);
    if (paths.size() > kNamedItems)
        text += "，另有 " + std::to_string(paths.size() - kNamedItems) + " 项";
    return text;
}

// The line naming the payload files kept because they changed; empty when
// there are none.
std::string changedLine(const RemovalReport& report, const std::wstring& folder) {
    if (report.changed.empty())
        return {};
    return "\n已修改，保留：" + namedItems(report.changed, folder) + "。";
}

}  // namespace

std::string finishedText(const RemovalReport& report, const std::wstring& folder) {
    if (report.complete()) {
        std::string text = "墨舟 已从您的电脑中卸载。";
        const bool folderWaits = std::any_of(report.atRestart.begin(), report.atRestart.end(),
                                             [&](const std::wstring& path) { return samePath(path, folder); });
        if (!report.folderRemoved && !folderWaits)
            text += "\n您添加的文件保留在 " + ex::toAnsi(folder) + "。";
        if (!report.atRestart.empty())
            text += "\n重新启动电脑后删除：" + namedItems(report.atRestart, folder) + "。";
        return text + changedLine(report, folder);
    }
    if (report.keptListUnreadable && report.notRemoved.empty())
        return kKeptListUnreadableText;
    std::string text = "墨舟 没有完全卸载，无法删除：" + namedItems(report.notRemoved, folder);
    if (!report.uninstallKeyRemoved)
        text += "。\n请关闭正在使用它们的程序，然后再次运行卸载程序。";
    else
        text += "。";
    return text + changedLine(report, folder);
}

}  // namespace quillnest::uninst
