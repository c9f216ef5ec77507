// The point table's element access. Natively the table is an ordinary array and FarTable<T> a
// plain pointer. On DOS the table is a memory block of its own, up to 64 KB beside the program's
// 64 KB segment: FarTable<T> holds that block's segment, and record i lies at the 16-bit offset
// i * sizeof(T) in it, read and written through a segment register of its own. `table[i]` reads
// a whole record as `const T record = table[i];` and stores one as `table[i] = record;`, in
// either build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "hw/dos.h"

namespace runtime {

// Where record i of a table of `size`-byte records begins within its segment, and whether the
// record's last byte still lies at or below offset FFFFh: for a table whose byte size fits in 16
// bits, as every table the program reserves does, each of its records does.
constexpr std::uint32_t far_record_offset(std::uint32_t index, std::uint32_t size) {
  return index * size;
}
constexpr bool far_record_fits(std::uint32_t index, std::uint32_t size) {
  return far_record_offset(index, size) + size - 1 <= 0xFFFF;
}

#if defined(LAVALAMP_DOS)

template <typename T>
class FarRecord {
 public:
  constexpr FarRecord(std::uint16_t segment, std::uint16_t offset)
      : segment_(segment), offset_(offset) {}

  operator T() const {  // NOLINT(google-explicit-constructor): reads as the record itself
    std::remove_const_t<T> record;
    dos::far_read(segment_, offset_, &record, sizeof(T));
    return record;
  }

  const FarRecord& operator=(const std::remove_const_t<T>& record) const {
    dos::far_write(segment_, offset_, &record, sizeof(T));
    return *this;
  }

 private:
  std::uint16_t segment_;
  std::uint16_t offset_;
};

template <typename T>
class FarTable {
 public:
  constexpr FarTable() = default;
  constexpr FarTable(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): as a pointer's
  constexpr explicit FarTable(std::uint16_t segment) : segment_(segment) {}
  // A table of records may be handed on as a table of read-only records.
  template <typename U>
  constexpr FarTable(FarTable<U> other)  // NOLINT(google-explicit-constructor)
      : segment_(other.segment()) {}

  constexpr std::uint16_t segment() const { return segment_; }

  // The offset is formed in 16 bits: it wraps at 64 KB, as real-mode addressing does.
  FarRecord<T> operator[](std::int32_t index) const {
    return FarRecord<T>(segment_, static_cast<std::uint16_t>(far_record_offset(
                                      static_cast<std::uint32_t>(index), sizeof(T))));
  }

 private:
  std::uint16_t segment_ = 0;
};

template <typename T>
FarTable<T> table_at(dos::MemoryAddress block) {
  return FarTable<T>(block.segment);
}

#else

template <typename T>
using FarTable = T*;

template <typename T>
FarTable<T> table_at(dos::MemoryAddress block) {
  return static_cast<T*>(static_cast<void*>(block));
}

#endif

}  // namespace runtime
