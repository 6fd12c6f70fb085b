/* The boot ROM at the reset vector, padded to the 512 KiB that emulators expect of the file. */
OUTPUT_FORMAT("elf32-tradlittlemips")
ENTRY(_reset)

SECTIONS
{
    .text 0xBFC00000 : {
        KEEP(*(.text))
        . = 0x80000;
    } = 0
    /DISCARD/ : { *(.MIPS.abiflags) *(.reginfo) *(.pdr) *(.comment) *(.gnu.attributes) *(.note*) }
}
