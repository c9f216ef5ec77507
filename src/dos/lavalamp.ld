/* LAVALAMP.COM: one 64 KB segment, the file loaded at offset 100h after the PSP. The start-up
   code first, then code, constants and data; the uninitialised data follow the file's end, and
   the stack grows down from FFFEh. Nothing may lie at or above the stack's lowest address: the
   ASSERT makes the link fail when the image, its data and the stack do not fit. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
STACK_SIZE = 0x2000;
SECTIONS
{
  . = 0x100;
  .text : { *(.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Nothing may need running before the program: the start-up runs no constructors. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  __file_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
  ASSERT(SIZEOF(.init_array) == 0, "static constructors would never run")
  ASSERT(__bss_end + STACK_SIZE <= 0xFFFE, "the program and its stack do not fit in 64 KB")
}
