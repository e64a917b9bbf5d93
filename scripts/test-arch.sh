#!/usr/bin/env bash
# Prints the architecture the tests run on: i686 when this machine executes
# 32-bit programs natively (the product's own architecture), x86_64 when it
# cannot. Some virtual machines run 64-bit user code only; there a 32-bit Wine
# would go through a CPU emulator, if at all, hundreds of times slower.
kernel_runs_32bit() {
    dmesg 2>/dev/null | grep -q 'IA-32 emulation off' && return 1
    if [ -r /proc/config.gz ] && ! zcat /proc/config.gz | grep -q '^CONFIG_IA32_EMULATION=y'; then
        return 1
    fi
    return 0
}
if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && grep -q '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386; then
    # With the emulator registered every i386 program "runs": only the kernel can tell.
    kernel_runs_32bit && echo i686 || echo x86_64
elif [ -e /lib/ld-linux.so.2 ]; then
    # A loader that is there but fails to start decides it, whatever dmesg allows.
    /lib/ld-linux.so.2 --version >/dev/null 2>&1 && echo i686 || echo x86_64
else
    # No 32-bit loader yet (packages not installed): judge by the kernel.
    kernel_runs_32bit && echo i686 || echo x86_64
fi
