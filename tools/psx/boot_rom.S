# A 512 KiB boot ROM for emulators that will not start without one: at the reset vector it
# copies the PS-X EXE stored after it into RAM at the EXE's load address and jumps to the EXE's
# entry with the EXE's stack. It does nothing else a console's firmware does; the test program
# needs none of it.
    .set noreorder
    .section .text, "ax"
    .globl _reset
_reset:
    li    $t0, 0x1F801060               # RAM size register, as firmware sets it (2 MiB)
    li    $t1, 0x00000B88
    sw    $t1, 0($t0)
    la    $a0, exe                      # header
    lw    $s0, 0x10($a0)                # entry
    lw    $s1, 0x18($a0)                # load address
    lw    $s2, 0x1C($a0)                # bytes to load
    lw    $sp, 0x30($a0)                # stack
    addiu $a0, $a0, 0x800               # program bytes
    move  $t0, $s1
    addu  $t1, $s1, $s2
1:  beq   $t0, $t1, 2f
    nop
    lw    $t2, 0($a0)
    addiu $a0, $a0, 4
    sw    $t2, 0($t0)
    b     1b
    addiu $t0, $t0, 4
2:  jr    $s0
    nop

    .balign 16
exe:
    .incbin "pattern.exe"
