# SETCLOCK.COM: sets the DOS date to 2026-12-25 (function 2Bh) and the time to 00:00:00 through
# the BIOS tick count (INT 1Ah function 01h), which DOSBox's DOS clock counts from.
        .code16
        .text
        .globl _start
_start:
        movb    $0x2B, %ah
        movw    $2026, %cx
        movw    $0x0C19, %dx            # December 25
        int     $0x21
        movb    $0x01, %ah
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x1A
        movw    $0x4C00, %ax
        int     $0x21
