#!/usr/bin/env python3
"""Builds the payload archive the installer carries: the application's files
laid out as they are installed, in a deterministic ZIP.

The three programs (application, uninstaller, plug-in library) come from the
build; every other file is generated here from fixed seeds, so the same inputs
always give byte-identical archives. Only the standard library is used.

Archive form: local headers, central directory and end record only (no ZIP64,
no data descriptors, no comment); directory entries stored with size 0 and
names ending in "/"; files deflated (method 8); entry names GBK with "/";
every entry's time the release date (--date), so that the archive depends on
nothing but its inputs.

    make_payload.py --version 1.2.3.4 --date 1772357400 --out payload.zip --app Quillnest.exe --uninst uninst.exe --plugin plugin.dll
    make_payload.py --version 1.2.3.4 --list payload_entries.inc --plugin plugin.dll

The second form writes the entry list the uninstaller carries, from the same
list that builds the archive, before the uninstaller exists: every entry's
name and, for a file, its size and CRC-32, by which the uninstaller tells an
untouched file from one that was changed since. The uninstaller is built with
it and then packed into the archive.
"""

import argparse
import math
import random
import struct
import time
import zlib

def dos_time(seconds):
    """The release date (seconds since 1970) as an entry's MS-DOS time and date,
    the same for every entry. The format has no time zone and counts seconds in
    twos: this is the UTC time, rounded down to an even second, wherever and
    in whatever zone the archive is built."""
    t = time.gmtime(seconds)
    if not 1980 <= t.tm_year <= 2107:
        raise SystemExit(f"make_payload.py: the release date {seconds} is outside what a ZIP entry can carry")
    return ((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2),
            ((t.tm_year - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday)


def gbk(text):
    return text.encode("gbk")


def crlf(text):
    return gbk(text.replace("\r\n", "\n").replace("\n", "\r\n"))


# ---------------------------------------------------------------- PNG writer

def png(width, height, rgba_rows):
    """rgba_rows: list of bytes objects, each width * 4 long."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


PALETTE = [  # ink, slate, mist, paper, celadon, cinnabar accents
    (44, 56, 72), (70, 90, 112), (112, 134, 156), (160, 178, 192),
    (96, 140, 132), (176, 84, 66), (200, 160, 96), (120, 110, 150),
]


def icon_png(rng, size, shape):
    """A small flat icon: a rounded tile with a simple glyph, anti-aliased."""
    base = PALETTE[int(rng.random() * len(PALETTE))]
    accent = PALETTE[int(rng.random() * len(PALETTE))]
    r = size / 2.0
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            cx, cy = x + 0.5 - r, y + 0.5 - r
            # rounded-square coverage
            qx, qy = max(abs(cx) - r * 0.55, 0), max(abs(cy) - r * 0.55, 0)
            d = math.hypot(qx, qy) - r * 0.38
            a = clamp((0.5 - d) * 255)
            shade = 1.0 - 0.25 * (y / size)
            col = [c * shade for c in base]
            if shape == 0:   # disc
                g = math.hypot(cx, cy) - r * 0.42
            elif shape == 1:  # bar
                g = max(abs(cx) - r * 0.5, abs(cy) - r * 0.12)
            elif shape == 2:  # ring
                g = abs(math.hypot(cx, cy) - r * 0.38) - r * 0.09
            else:             # diamond
                g = (abs(cx) + abs(cy)) - r * 0.5
            t = min(max(0.5 - g, 0.0), 1.0)
            col = [c * (1 - t) + (245 if i < 3 else 0) * t * 0.7 + ac * t * 0.3
                   for i, (c, ac) in enumerate(zip(col, accent))]
            row += bytes((clamp(col[0]), clamp(col[1]), clamp(col[2]), a))
        rows.append(bytes(row))
    return png(size, size, rows)


def backdrop_png(rng, width, height, grain):
    """A soft ink-wash backdrop: layered ridges over paper, with paper grain."""
    ridges = [(rng.random() * 6.28, 0.5 + rng.random() * 2.5, 0.25 + 0.15 * i + rng.random() * 0.1)
              for i in range(3)]
    tint = PALETTE[int(rng.random() * 4)]
    rows = []
    for y in range(height):
        row = bytearray()
        fy = y / height
        for x in range(width):
            fx = x / width
            v = 236 - 20 * fy
            for depth, (phase, freq, level) in enumerate(ridges):
                top = level + 0.08 * math.sin(fx * freq * 6.28 + phase) + 0.03 * math.sin(fx * 17 + phase * 3)
                if fy > top:
                    v -= 28 + depth * 10
            n = (rng.random() - 0.5) * grain
            row += bytes((clamp(v * 0.9 + tint[0] * 0.1 + n), clamp(v * 0.9 + tint[1] * 0.1 + n),
                          clamp(v * 0.9 + tint[2] * 0.1 + n), 255))
        rows.append(bytes(row))
    return png(width, height, rows)


# ---------------------------------------------------------------- WAV writer

def wav(rng, seconds, notes, noise, rate=22050, channels=1):
    count = int(rate * seconds)
    samples = bytearray()
    for i in range(count):
        t = i / rate
        v = 0.0
        for start, freq, decay in notes:
            if t >= start:
                u = t - start
                v += math.sin(6.283185307 * freq * u) * math.exp(-u * decay)
        for channel in range(channels):
            sample = v * (9000 - 1500 * channel) + (rng.random() - 0.5) * noise
            samples += struct.pack("<h", max(-32768, min(32767, int(sample))))
    block = 2 * channels
    header = (b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVE"
              + b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, 16)
              + b"data" + struct.pack("<I", len(samples)))
    return header + bytes(samples)


# ---------------------------------------------------------------- text data

SURNAMES = "赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张孔曹严华金魏陶姜戚谢邹喻柏水窦章云苏潘葛奚范彭郎鲁韦昌马苗凤花方俞任袁柳鲍史唐费廉岑薛雷贺倪汤滕殷罗毕郝邬安常乐于时傅皮卞齐康伍余元卜顾孟平黄和穆萧尹"
COMPOUND = ["欧阳", "司马", "上官", "诸葛", "东方", "皇甫", "尉迟", "公孙", "慕容", "长孙", "宇文", "令狐", "夏侯", "轩辕", "独孤", "南宫", "西门", "百里", "呼延", "端木"]
MALE = "伟刚勇毅俊峰强军平保东文辉力明永健世广志义兴良海山仁波宁贵福生龙元全国胜学祥才发武新利清飞彬富顺信子杰涛昌成康星光天达安岩中茂进林有坚和彪博诚先敬震振壮会思群豪心邦承乐绍功松善厚庆磊民友裕河哲江超浩亮政谦亨奇固之轮翰朗伯宏言若鸣朋斌梁栋维启克伦翔旭鹏泽晨辰士以建家致树炎德行时泰盛雄琛钧冠策腾楠榕风航弘"
FEMALE = "秀娟英华慧巧美娜静淑惠珠翠雅芝玉萍红娥玲芬芳燕彩春菊兰凤洁梅琳素云莲真环雪荣爱妹霞香月莺媛艳瑞凡佳嘉琼勤珍贞莉桂娣叶璧璐娅琦晶妍茜秋珊莎锦黛青倩婷姣婉娴瑾颖露瑶怡婵雁蓓纨仪荷丹蓉眉君琴蕊薇菁梦岚苑婕馨瑗琰韵融园艺咏卿聪澜纯毓悦昭冰爽琬茗羽希宁欣飘育滢馥筠柔竹霭凝晓欢霄枫芸菲寒伊亚宜可姬舒影荔枝思丽"
WORDS = ("山 水 云 月 风 雨 舟 桥 灯 墨 纸 砚 笔 书 茶 酒 花 草 竹 松 梅 兰 菊 石 江 河 湖 海 城 楼 院 巷 "
         "春 夏 秋 冬 晨 昏 夜 雪 霜 露 烟 霞 星 辰 潮 汐 渡 口 帆 岸 灯火 归人 故乡 远方 旧梦 长亭 古道 "
         "落叶 孤鸿 清风 明月 小舟 渔歌 钟声 晚照 流年 往事 回信 信笺 渡船 青石 檐角 炊烟 芦苇 苔痕").split()


def word_list(rng, chars, count, pick):
    seen, lines = set(), []
    while len(lines) < count:
        name = "".join(chars[int(rng.random() * len(chars))] for _ in range(pick(rng)))
        if name not in seen:
            seen.add(name)
            lines.append(name)
    return lines


def swd(lines):
    return crlf("\n".join(lines) + "\n")


def records(rng, count, title):
    """An initial database: a fixed header and fixed-width records (words, a
    number, a space-padded note field) that the application fills in later."""
    out = bytearray(crlf(f"# 墨舟 数据文件：{title}\n# 版本 1.3\n"))
    for i in range(count):
        phrase = "".join(WORDS[int(rng.random() * len(WORDS))] for _ in range(2 + int(rng.random() * 3)))
        record = gbk(f"{i:06d}|{phrase}|{int(rng.random() * 100):03d}|")
        out += record.ljust(254, b" ") + b"\r\n"
    return bytes(out)


CONFIG_INI = """; 墨舟 应用程序配置文件
; 由安装程序写入，用户可在“设置”窗口中修改各项。

[基本配置]
版本=@VERSION@
语言=简体中文
自动保存=真
自动保存间隔=5
显示行号=假
默认编码=GBK
书库目录=Book
备份目录=Backup
启动时打开上次书籍=真

[编辑器]
字体=微软雅黑
字号=16
行距=1.6
段首缩进=2
自动排版=真
输入提示音=真
按键音效=Sound\\键盘音1.wav

[界面]
主题=Theme.ini
窗口宽度=1100
窗口高度=720
工具栏=显示
状态栏=显示
侧边栏宽度=240

[统计]
统计标点=假
每日目标字数=3000

[插件]
随机取名=Plugin\\plugin.dll
插件配置=Plugin\\plugin.ini
"""

THEME_INI = """; 墨舟 主题设置
[主题]
名称=青墨
背景色=F4F1EA
文字色=2C3848
强调色=46708C
选中色=D8E2EA
侧栏背景=EDE9E0
纸张纹理=Picture\\Browser\\纸纹01.png

[字体]
标题=微软雅黑
正文=宋体
"""

PLUGIN_INI = """; 墨舟 插件清单
[随机取名]
文件=plugin.dll
入口=QuillnestPluginVersion
词库目录=随机取名\\中文姓名
姓氏=姓氏.swd
复姓=复姓.swd
男名=男名.swd
女名=女名.swd
"""

SAMPLE_BOOK = """第一章　渡口

　　雨是在黄昏时停的。江面上浮着一层薄薄的雾，渡口的灯笼被风吹得轻轻摇晃，映在水里，碎成一片一片的金色。

　　老艄公把船系在青石桩上，抬头看了看天。云散了，月亮从山后探出半张脸，像一枚被人遗忘在砚台边的印章。

　　“今晚不会再有人过江了。”他自言自语地说，一边收起湿透的蓑衣。

　　可是远处的石阶上，分明有一盏小小的灯火，正一步一步地往下走来。

　　——这是墨舟为你准备的示例书稿。你可以在这里写下第一行字，也可以新建自己的书籍。写作的时候，墨舟会每隔几分钟自动保存一次，并在“Backup”目录中留下备份。
"""


# ---------------------------------------------------------------- the tree

def build_entries(app, uninst, plugin, version):
    """Answers the archive's entries in order: (name, producer), the producer
    None for a folder, else a function answering the file's bytes.

    Producers draw from one seeded generator, so they must run in entry order
    (content() does); the names alone (entry_names()) run none of them. The
    three program arguments are read only when their producers run.
    """
    rng = random.Random(20260301)
    entries = []

    def folder(name):
        entries.append((name, None))

    def file(name, produce):
        entries.append((name, produce))

    file("Quillnest.exe", app)
    file("uninst.exe", uninst)
    file("config.ini", lambda: crlf(CONFIG_INI.replace("@VERSION@", version)))
    file("Theme.ini", lambda: crlf(THEME_INI))

    folder("Plugin/")
    file("Plugin/plugin.dll", plugin)
    file("Plugin/plugin.ini", lambda: crlf(PLUGIN_INI))
    folder("Plugin/随机取名/")
    folder("Plugin/随机取名/中文姓名/")
    names = "Plugin/随机取名/中文姓名/"
    file(names + "姓氏.swd", lambda: swd(list(SURNAMES)))
    file(names + "复姓.swd", lambda: swd(COMPOUND))
    file(names + "男名.swd", lambda: swd(word_list(rng, MALE, 6000, lambda r: 1 + int(r.random() * 2))))
    file(names + "女名.swd", lambda: swd(word_list(rng, FEMALE, 6000, lambda r: 1 + int(r.random() * 2))))

    def picture(sub, i):
        if sub == "Browser/":
            return backdrop_png(rng, 400, 268, 46)
        if sub == "MenuPicture/":
            return icon_png(rng, 16 if i % 2 else 20, i % 4)
        if sub == "Plugin-Icon/":
            return icon_png(rng, 48, i % 4)
        return icon_png(rng, 32 if i % 3 else 24, i % 4)

    folder("Picture/")
    groups = [("Browser/", "纸纹", 14), ("MenuPicture/", "菜单", 52),
              ("Plugin-Icon/", "插件", 24), ("ToolbarButton/", "按钮", 80)]
    for sub, stem, count in groups:
        folder("Picture/" + sub)
        for i in range(1, count + 1):
            file(f"Picture/{sub}{stem}{i:02d}.png", lambda sub=sub, i=i: picture(sub, i))

    folder("Sound/")
    sounds = [("键盘音1.wav", 0.12, [(0, 1800, 60)], 2400), ("键盘音2.wav", 0.12, [(0, 1400, 50)], 2400),
              ("键盘音3.wav", 0.15, [(0, 900, 40)], 3000), ("回车.wav", 0.3, [(0, 600, 20), (0.05, 1200, 30)], 3000),
              ("保存.wav", 1.5, [(0, 523, 3), (0.2, 659, 3), (0.4, 784, 3)], 600),
              ("启动.wav", 8.5, [(0, 392, 0.6), (0.8, 523, 0.6), (1.6, 659, 0.5), (2.4, 784, 0.4), (4.0, 523, 0.5)], 600)]
    for name, seconds, notes, noise in sounds:
        stereo = seconds > 1
        file("Sound/" + name, lambda seconds=seconds, notes=notes, noise=noise, stereo=stereo:
             wav(rng, seconds, notes, noise, 44100 if stereo else 22050, 2 if stereo else 1))

    folder("data/")
    for name, count, title in [("词库.db", 8700, "词库"), ("素材.db", 7000, "素材"), ("名言.dat", 4000, "名言"),
                               ("大纲模板.dat", 1500, "大纲模板"), ("统计.db", 600, "统计")]:
        file("data/" + name, lambda count=count, title=title: records(rng, count, title))

    folder("Book/")
    folder("Book/示例作品/")
    file("Book/示例作品/第一章 渡口.txt", lambda: crlf(SAMPLE_BOOK))

    folder("Backup/")
    folder("Backup/自动备份/")
    return entries


def content(entries):
    """(name, bytes or None for a folder) for every entry, producers run in order."""
    return [(name, None if produce is None else produce()) for name, produce in entries]


def check_name(name):
    """An entry name as the unpacker and the uninstaller accept it: relative,
    "/"-separated, no empty, "." or ".." component, nothing a Windows path or
    a C++ string literal would read differently. The build stops otherwise."""
    body = name[:-1] if name.endswith("/") else name
    parts = body.split("/")
    bad = (not body or any(p in ("", ".", "..") for p in parts)
           or any(c in name for c in '\\:*?"<>|') or any(ord(c) < 32 for c in name))
    if bad:
        raise SystemExit(f"make_payload.py: entry name {name!r} is not a plain relative path")
    gbk(name)  # raises when the name has no GBK form


def entry_names():
    """The entries' names in archive order, without producing any content."""
    unused = lambda: b""
    names = [name for name, _ in build_entries(unused, unused, unused, "")]
    for name in names:
        check_name(name)
    return names


# Files the installation itself replaces or edits, whatever the build put
# there: the two programs (the uninstaller cannot carry its own checksum) and
# the configuration file, to which the installer adds the start-with-Windows
# entry. The uninstaller takes them as the installation's whatever they hold.
UNFINGERPRINTED = {"Quillnest.exe", "uninst.exe", "config.ini"}


def write_entry_list(path, plugin, version):
    """The entries as C++ aggregate initialisers, one a line, for an array of
    uninst/PayloadEntries.h's PayloadEntry: {"name"} for a folder or a file
    without a fingerprint, {"name", true, size, crc} otherwise. The file is
    UTF-8 like every source; the compiler turns the literals into GBK."""
    entry_names()  # stops the build on a name the unpacker or the uninstaller would refuse
    unused = lambda: b""
    lines = ["// Generated by resources/tools/make_payload.py --list: the payload's entries in archive order."]
    for name, data in content(build_entries(unused, unused, plugin, version)):
        if data is None or name in UNFINGERPRINTED:
            lines.append(f'{{"{name}"}},')
        else:
            lines.append(f'{{"{name}", true, {len(data)}u, 0x{zlib.crc32(data) & 0xFFFFFFFF:08X}u}},')
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------- ZIP writer

def deflate(data):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return compressor.compress(data) + compressor.flush()


def write_zip(path, entries, date):
    dos_clock, dos_date = dos_time(date)
    out = bytearray()
    central = bytearray()
    for name, data in entries:
        raw_name = gbk(name)
        is_folder = data is None
        body = b"" if is_folder else deflate(data)
        size = 0 if is_folder else len(data)
        crc = 0 if is_folder else zlib.crc32(data) & 0xFFFFFFFF
        method = 0 if is_folder else 8
        # version 2.0 needed for deflate and folders; flags 0: no descriptor, no UTF-8 flag (names are GBK)
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, dos_clock, dos_date,
                            crc, len(body), size, len(raw_name), 0)
        offset = len(out)
        out += local + raw_name + body
        attributes = 0x10 if is_folder else 0x20  # MS-DOS directory / archive bits
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, dos_clock, dos_date,
                               crc, len(body), size, len(raw_name), 0, 0, 0, 0, attributes, offset) + raw_name
    directory_offset = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                       directory_offset, 0)
    assert len(out) < 0xFFFFFFFF and len(entries) < 0xFFFF, "would need ZIP64"
    with open(path, "wb") as f:
        f.write(out)
    return len(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out")
    parser.add_argument("--app")
    parser.add_argument("--uninst")
    parser.add_argument("--plugin")
    parser.add_argument("--list", metavar="OUT.inc",
                        help="write the entry list the uninstaller carries; needs --plugin only")
    parser.add_argument("--version", required=True,
                        help="the product's version (the project's), written into config.ini")
    parser.add_argument("--date", type=int,
                        help="the release date, seconds since 1970 (UTC): every entry's time; needed with --out")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    reader = lambda p: lambda: open(p, "rb").read()
    if args.list:
        if not args.plugin:
            parser.error("--list needs --plugin")
        write_entry_list(args.list, reader(args.plugin), args.version)
        if not args.out:
            return
    if not (args.out and args.app and args.uninst and args.plugin and args.date is not None):
        parser.error("--out, --app, --uninst, --plugin and --date are required to build the archive")
    entry_names()  # stops the build on a name the unpacker or the uninstaller would refuse
    entries = content(build_entries(reader(args.app), reader(args.uninst), reader(args.plugin), args.version))
    packed = write_zip(args.out, entries, args.date)
    if args.verbose:
        folders = sum(1 for _, d in entries if d is None)
        unpacked = sum(len(d) for _, d in entries if d is not None)
        print(f"{len(entries)} entries ({folders} folders), {unpacked} bytes unpacked, {packed} bytes packed")
        for prefix in ["Picture/", "Sound/", "data/", "Plugin/"]:
            part = [d for n, d in entries if n.startswith(prefix) and d is not None]
            print(f"  {prefix}: {len([n for n, _ in entries if n.startswith(prefix)])} entries, "
                  f"{sum(map(len, part))} unpacked, {sum(len(deflate(d)) for d in part)} packed")


if __name__ == "__main__":
    main()
