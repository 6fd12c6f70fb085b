/* A PS-X EXE: the 2048-byte header of exe_header.S, then the program loaded at 0x80010000,
 * padded to whole 2048-byte sectors as loaders expect. objcopy -O binary of the result is the
 * file. */
OUTPUT_FORMAT("elf32-tradlittlemips")
ENTRY(_start)

SECTIONS
{
    .header 0x8000F800 : { KEEP(*(.header)) }
    .text 0x80010000 : {
        __text_start = .;
        KEEP(*(.text.start))
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.* .sdata .sdata.*)
        . = ALIGN(2048);
        __text_end = .;
    }
    __text_size = __text_end - __text_start;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* .sbss .sbss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    /DISCARD/ : { *(.MIPS.abiflags) *(.reginfo) *(.pdr) *(.comment) *(.gnu.attributes) *(.note*) }
}
