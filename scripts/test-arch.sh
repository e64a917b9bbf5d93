#!/usr/bin/env bash
# Prints the architecture the tests run on: i686 when this machine executes
# 32-bit programs natively (the product's own architecture), x86_64 when it
# cannot. Some virtual machines run 64-bit user code only; there a 32-bit Wine
# would go through a CPU emulator, if at all, hundreds of times slower.
if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && grep -q '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386; then
    echo x86_64   # "works", but through qemu
elif [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
    echo i686
elif dmesg 2>/dev/null | grep -q 'IA-32 emulation off'; then
    echo x86_64
else
    # No 32-bit loader yet (packages not installed): judge by the kernel.
    if [ -r /proc/config.gz ] && ! zcat /proc/config.gz | grep -q '^CONFIG_IA32_EMULATION=y'; then
        echo x86_64
    else
        echo i686
    fi
fi
