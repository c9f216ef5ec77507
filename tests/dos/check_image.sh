#!/usr/bin/env bash
# What DOSBox cannot show, read from the linked .COM: no memory access can reach past offset
# FFFFh of its segment. The image, its data and its stack end below FFFEh (the link map), and
# every access through FS or GS, the segment registers of the frame buffer and the point table,
# names its offset in a 16-bit register, which cannot exceed FFFFh; the table's own offsets are
# checked by the far table's unit test. Also: the software image holds no x87 instruction.
#
#   tests/dos/check_image.sh [build/dos]
set -euo pipefail
dir=${1:-build/dos}
elf=$dir/obj/lavalamp.elf
com=$dir/LAVALAMP.COM
failures=0

stack=$(awk '$1 == "STACK_SIZE" {print $3; exit} $2 == "STACK_SIZE" {print $1; exit}' "$dir/LAVALAMP.map")
bss_end=$(nm "$elf" | awk '$3 == "__bss_end" {print $1}')
file_end=$(nm "$elf" | awk '$3 == "__file_end" {print $1}')
top=$((0x$bss_end + stack))
size=$(stat -c %s "$com")
echo "LAVALAMP.COM: $size bytes, data to $(printf %04Xh $((0x$bss_end))), stack $(printf %04Xh $((stack))) bytes, up to $(printf %04Xh $top)"
[ $((0x$file_end - 0x100)) -eq "$size" ] || { echo "the file is not the image the map describes" >&2; failures=1; }
[ "$top" -le $((0xFFFE)) ] || { echo "image, data and stack pass FFFEh" >&2; failures=1; }
[ "$top" -le 65280 ] || { echo "more than 65,280 bytes with the stack" >&2; failures=1; }

far=$(objdump -d -m i8086 -j .text "$elf" | awk -F'\t' '$3 ~ /%[fg]s:/ {print $3}')
[ -n "$far" ] || { echo "no access through FS or GS found: the disassembly is not what was expected" >&2; failures=1; }
bad=$(printf '%s\n' "$far" | grep -Ev '%[fg]s:\((%bx|%si|%di|%bp|%bx,%si|%bx,%di|%bp,%si|%bp,%di)\)' || true)
if [ -n "$bad" ]; then
  echo "accesses through FS or GS with 32-bit or absolute addressing:" >&2
  printf '%s\n' "$bad" >&2
  failures=1
fi
echo "$(printf '%s\n' "$far" | wc -l) accesses through FS or GS, each with a 16-bit offset register"

# The software image runs where there may be no coprocessor: not one x87 instruction in it.
x87=$(objdump -d -m i8086 "$dir/obj/soft-image.o" | awk -F'\t' '$3 ~ /^f[a-z]/ {print $3}')
if [ -n "$x87" ]; then
  echo "x87 instructions in the software image:" >&2
  printf '%s\n' "$x87" >&2
  failures=1
fi
exit "$failures"
