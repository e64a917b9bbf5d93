#include "uninst/Messages.h"

#include "common/PathRules.h"
#include "ui/core/Text.h"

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

std::string finishedText(const RemovalReport& report, const std::wstring& folder) {
    if (report.notRemoved.empty()) {
        if (report.folderRemoved)
            return "墨舟 已从您的电脑中卸载。";
        return "墨舟 已从您的电脑中卸载。\n您添加的文件保留在 " + ex::toAnsi(folder) + "。";
    }
    std::string text = "墨舟 没有完全卸载，无法删除：";
    for (size_t i = 0; i < report.notRemoved.size() && i < kNamedItems; ++i)
        text += (i == 0 ? "" : "、") + displayPath(report.notRemoved[i], folder);
    if (report.notRemoved.size() > kNamedItems)
        text += "，另有 " + std::to_string(report.notRemoved.size() - kNamedItems) + " 项";
    if (!report.uninstallKeyRemoved)
        return text + "。\n请关闭正在使用它们的程序，然后再次运行卸载程序。";
    return text + "。";
}

}  // namespace quillnest::uninst
