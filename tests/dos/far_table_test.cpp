// On DOS, record i of the point table lies at offset i * 9 of a segment of its own, formed in
// 16 bits. For every table the program can reserve, each record's bytes lie at or below FFFFh;
// one record more than the largest table would not.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/far_table.h"
#include "sim/blob_field.h"

namespace {

TEST(FarTable, EveryRecordOfTheLargestTableLiesWithinItsSegment) {
  for (std::int32_t i = 0; i < sim::max_blob_count; ++i) {
    ASSERT_TRUE(runtime::far_record_fits(static_cast<std::uint32_t>(i), sizeof(sim::Blob))) << i;
  }
  EXPECT_EQ(runtime::far_record_offset(sim::max_blob_count - 1, sizeof(sim::Blob)), 65520u);
  EXPECT_FALSE(runtime::far_record_fits(sim::max_blob_count, sizeof(sim::Blob)));
}

TEST(FarTable, TheTableSizeThatIsReservedCoversEveryRecordRead) {
  // The program reserves count * 9 bytes, computed in 16 bits; for every admitted count that
  // is the whole table, so no record read lies beyond the block.
  for (std::int32_t count = 1; count <= sim::max_blob_count; ++count) {
    const auto size =
        static_cast<std::uint16_t>(static_cast<std::uint16_t>(count) * sizeof(sim::Blob));
    ASSERT_EQ(size, static_cast<std::uint32_t>(count) * sizeof(sim::Blob)) << count;
    ASSERT_LE(runtime::far_record_offset(static_cast<std::uint32_t>(count - 1), sizeof(sim::Blob)) +
                  sizeof(sim::Blob),
              size);
  }
}

TEST(FarTable, NativelyIsAPlainPointer) {
  sim::Blob blobs[2] = {};
  runtime::FarTable<sim::Blob> table = blobs;
  table[1] = sim::Blob{3, 4, 1};
  const runtime::FarTable<const sim::Blob> read_only = table;
  const sim::Blob b = read_only[1];
  EXPECT_EQ(b.x, 3);
  EXPECT_EQ(b.y, 4);
  EXPECT_EQ(b.is_sine, 1);
  EXPECT_EQ(&read_only[1], &blobs[1]);
}

}  // namespace
