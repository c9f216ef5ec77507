# The .COM's first bytes, at 100h: DOS has loaded the whole file into one segment, with
# CS = DS = ES = SS and SP = FFFEh. The compiler's code further assumes the direction flag clear
# and the high half of ESP zero. The uninitialised data are cleared, the program's memory block
# is cut to its 64 KB, so that DOS can hand the rest out, and the C++ start-up takes over; it
# never returns (DOS function 4Ch ends the program).
        .code16gcc
        .section .start, "ax"
        .globl _start
_start:
        cld
        movl    $0xFFFE, %esp
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    $0x1000, %bx            # 4096 paragraphs: the segment with the stack at its top
        movb    $0x4A, %ah
        int     $0x21
        jc      1f
        calll   dos_start
1:      movw    $2, %bx                 # the stack lies outside the block DOS gave: give up
        movw    $(no_memory_end - no_memory), %cx
        movw    $no_memory, %dx
        movb    $0x40, %ah
        int     $0x21
        movw    $0x4C03, %ax
        int     $0x21

        .section .rodata
no_memory:
        .ascii  "Abnormal program termination\r\n"
no_memory_end:
