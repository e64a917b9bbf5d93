// What the uninstaller says, in its own words: the fixed texts of its window
// and message boxes, and the texts made from a folder or a removal report.
// Every text is GBK (sources are compiled with -fexec-charset=GBK), as the
// engine's labels and message box take them; paths arrive as UTF-16.
//
// Lines break at a bare "\n": GDI+ breaks lines there on every system, while
// Wine's GDI+ draws the "\r" of a CR LF as a glyph of its own.
#pragma once

#include "uninst/Removal.h"

#include <string>
#include <vector>

namespace quillnest::uninst {

inline constexpr char kWindowTitle[] = "墨舟 卸载程序";
inline constexpr char kBoxTitle[] = "卸载 墨舟";

inline constexpr char kIntroHeading[] = "卸载 墨舟";
inline constexpr char kRemovingHeading[] = "正在卸载 墨舟";
inline constexpr char kRemovingBody[] = "正在删除程序文件、快捷方式和注册表项，请稍候……";
inline constexpr char kFinishedHeading[] = "卸载完成";
inline constexpr char kUnfinishedHeading[] = "未能完全卸载";
inline constexpr char kRefusedHeading[] = "没有可卸载的 墨舟";

inline constexpr char kConfirmText[] = "确定要卸载 墨舟 吗？\n您自己添加的书稿、备份等文件会保留。";
inline constexpr char kRunningText[] =
    "墨舟 正在运行，卸载前需要先关闭它。\n请保存您的书稿并退出 墨舟，然后点击“重试”。";
inline constexpr char kRefusedText[] =
    "卸载程序所在的文件夹不是已登记的 墨舟 安装目录，\n或者 墨舟 已经卸载。没有删除任何内容。";
inline constexpr char kCopyFailedText[] = "卸载程序无法在临时文件夹中启动。\n没有删除任何内容。";
inline constexpr char kKeptListUnreadableText[] =
    "墨舟 没有完全卸载：安装时为您保留的文件清单无法读取，\n安装目录中的文件都已保留，请检查后再次运行卸载程序。";

// How many items of a list are named in a message; the rest are counted.
// They share one line, so that each list keeps to one line.
inline constexpr size_t kNamedItems = 3;

// A path as the user reads it: relative to the installation folder when it
// lies below it, else whole. GBK.
std::string displayPath(const std::wstring& path, const std::wstring& folder);

// The window's text before anything is removed: where the product is and
// what goes and what stays.
std::string introText(const std::wstring& folder);

// The message at the end: done, with where the user's files stayed, or the
// items that could not be removed and what to do about them, in two lines;
// and a third naming the payload files kept because they changed
// ("已修改，保留").
std::string finishedText(const RemovalReport& report, const std::wstring& folder);

}  // namespace quillnest::uninst
