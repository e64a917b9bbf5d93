// Everything the installation leaves on a machine, named once: the files in
// the installation folder, the shortcuts and the Start-menu group, the registry
// keys and values, the configuration entry and the publisher's addresses.
//
// The installer writes these and the uninstaller removes exactly these, so
// they live here, as product data both programs include, and nowhere else:
// header-only constants, no code of either program. Texts are GBK at run time
// (sources are compiled with -fexec-charset=GBK). D below stands for the
// installation folder as the user chose it (no trailing backslash); the
// installer composes its paths in app/Installation.h. The build reads every
// text constant below (one a line, as `inline constexpr char kName[] = "...";`)
// into the product's description that the scripts and tests source
// (cmake/ProductDescription.cmake).
//
// What one installation writes, in order:
//   D\压缩文件.zip         the payload archive; unpacked into D, then deleted
//   D\...                  the 206 entries of the payload
//   D\墨舟.lnk             shortcut to D\Quillnest.exe                  (always)
//   Desktop\墨舟.lnk       shortcut to D\Quillnest.exe       (desktop box ticked)
//   StartMenu\Programs\墨舟\ with 墨舟.lnk, 新浪微博.lnk, 官方网站.lnk, 卸载程序.lnk
//                                                           (Start-menu box ticked)
//   HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quillnest
//       DisplayIcon       REG_SZ    D\Quillnest.exe
//       DisplayName       REG_SZ    墨舟
//       DisplayVersion    REG_SZ    v1.3.12.3
//       UninstallString   REG_SZ    "D\uninst.exe"      (quoted)
//       Publisher         REG_SZ    澄岚
//       URLInfoAbout      REG_SZ    the publisher's web site
//       InstallLocation   REG_SZ    D
//       EstimatedSize     REG_DWORD the unpacked payload in KB, rounded up
//       KeptFiles         REG_MULTI_SZ files of the user's the installation found
//                                   under payload names and left alone
//                                                                    (always)
//   HKLM\software\microsoft\windows\CurrentVersion\Run  墨舟 = "D\Quillnest.exe"
//       (quoted) and, in D\config.ini, [基本配置] 开机启动=真
//                                                (start-with-Windows box ticked)
// Shortcut files carry ".lnk"; the names below are without it.
#pragma once

#include "resources/ProductInfo.h"

namespace quillnest::items {

inline constexpr char kProductName[] = QN_PRODUCT_NAME;
inline constexpr char kProductVersion[] = QN_DISPLAY_VERSION;
inline constexpr char kPublisherName[] = "澄岚";

// The publisher's addresses. The product ships with these placeholders under
// the reserved ".example" domain until the publisher's own are known.
inline constexpr char kPublisherSiteUrl[] = "https://www.chenglan.example/";
inline constexpr char kMicroblogUrl[] = "https://weibo.example/chenglan";
inline constexpr char kProductSiteUrl[] = "https://quillnest.chenglan.example/";
inline constexpr char kChatGroupUrl[] = "https://im.chenglan.example/join?group=quillnest&invite=QN1312";
// The publisher's name, " - " and its web domain in capital letters.
inline constexpr char kPublisherDescription[] = "澄岚 - WWW.CHENGLAN.EXAMPLE";

// Files in the installation folder, relative to it.
inline constexpr char kArchiveFile[] = "压缩文件.zip";
inline constexpr char kMainExecutable[] = "Quillnest.exe";
inline constexpr char kUninstaller[] = "uninst.exe";
inline constexpr char kConfigFile[] = "config.ini";

// Shortcut names (the file is the name plus ".lnk").
inline constexpr char kShortcutExtension[] = ".lnk";
inline constexpr char kAppShortcut[] = "墨舟";  // in D, on the desktop and in the group
inline constexpr char kMicroblogShortcut[] = "新浪微博";
inline constexpr char kProductSiteShortcut[] = "官方网站";
inline constexpr char kUninstallShortcut[] = "卸载程序";
// The group folder, relative to the user's Start Menu folder.
inline constexpr char kStartMenuGroup[] = "Programs\\墨舟";

// Registry keys, under HKEY_LOCAL_MACHINE. The Run key keeps its historical
// mixed spelling; the registry does not care about case.
inline constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillnest";
inline constexpr char kRunKey[] = "software\\microsoft\\windows\\CurrentVersion\\Run";
inline constexpr char kRunValue[] = "墨舟";

// Values of the Uninstall key, in the order they are written.
inline constexpr char kDisplayIcon[] = "DisplayIcon";
inline constexpr char kDisplayName[] = "DisplayName";
inline constexpr char kDisplayVersion[] = "DisplayVersion";
inline constexpr char kUninstallString[] = "UninstallString";
inline constexpr char kPublisher[] = "Publisher";
inline constexpr char kUrlInfoAbout[] = "URLInfoAbout";
inline constexpr char kInstallLocation[] = "InstallLocation";
inline constexpr char kEstimatedSize[] = "EstimatedSize";
// Files that were in the folder before the installation and that it left as
// they were (REG_MULTI_SZ of paths relative to D): the uninstaller leaves
// them too. Written only when there are such files.
inline constexpr char kKeptFiles[] = "KeptFiles";

// The start-with-Windows entry in D\config.ini.
inline constexpr char kConfigSection[] = "基本配置";
inline constexpr char kConfigStartupKey[] = "开机启动";
inline constexpr char kConfigStartupOn[] = "真";

// The folder the wizard offers where D: is a fixed drive (elsewhere the same
// name on the system drive), and the name appended to a chosen folder.
inline constexpr char kDefaultInstallDir[] = "D:\\Quillnest";
inline constexpr char kInstallDirName[] = "Quillnest";

}  // namespace quillnest::items
