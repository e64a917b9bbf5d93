#!/usr/bin/env python3
"""Turns the user agreement (UTF-8, any line breaks) into the form the installer
embeds: GBK, CR LF line breaks, one terminating NUL.

    encode_agreement.py agreement.txt agreement.gbk
"""
import sys

source, target = sys.argv[1], sys.argv[2]
with open(source, encoding="utf-8") as f:
    text = f.read().replace("\r\n", "\n").rstrip("\n")
with open(target, "wb") as f:
    f.write(text.replace("\n", "\r\n").encode("gbk") + b"\0")
