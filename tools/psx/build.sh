#!/usr/bin/env bash
# Builds the console test program (pattern.exe, a PS-X EXE) and the boot ROM that carries it
# (boot_rom.bin, 512 KiB) into OUT_DIR with Debian's MIPS cross tools
# (gcc-mipsel-linux-gnu, binutils-mipsel-linux-gnu).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: build.sh OUT_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cc=mipsel-linux-gnu-gcc
flags=(-march=mips1 -mabi=32 -mno-abicalls -fno-pic -G0 -msoft-float -mno-gpopt -O2
       -ffreestanding -fno-builtin -nostdlib -nostartfiles -static -no-pie -Wall -Wextra -Werror)

"$cc" "${flags[@]}" -T "$here/exe.ld" -Wl,--build-id=none -o "$out/pattern.elf" \
    "$here/exe_header.S" "$here/crt0.S" "$here/pattern_exe.c"
mipsel-linux-gnu-objcopy -O binary "$out/pattern.elf" "$out/pattern.exe"

# The ROM's .incbin finds pattern.exe through the include path.
"$cc" "${flags[@]}" -T "$here/rom.ld" -Wl,--build-id=none -Wa,-I"$out" -o "$out/boot_rom.elf" \
    "$here/boot_rom.S"
mipsel-linux-gnu-objcopy -O binary "$out/boot_rom.elf" "$out/boot_rom.bin"
