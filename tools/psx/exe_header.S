# The 2048-byte PS-X EXE header, placed by exe.ld right before the program.
    .section .header, "a"
    .ascii "PS-X EXE"
    .word 0, 0
    .word _start                        # initial pc
    .word 0                             # initial gp
    .word __text_start                  # load address
    .word __text_size                   # bytes loaded
    .word 0, 0, 0, 0                    # data and bss: not used
    .word 0x801FFF00                    # stack
    .word 0
    .space 0x4C - 0x38
    .asciz "vramview VRAM test pattern"     # loaders print the text at 0x4C
    .space 0x800 - 0x4C - 27
