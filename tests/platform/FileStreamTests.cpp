// The file stream's views: whatever the order of the views and wherever they fall against its
// two blocks (the head, a later block, the end of the file), each shows exactly the file's
// bytes, and HasByteAt answers as the file's size does.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/FileStream.h"
#include "tests/support/TempDir.h"

namespace {

TBytes Numbered(size_t size) {
  TBytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + i / 256);
  return bytes;
}

// Views [offset, offset + count) and checks it against the file's bytes.
void ExpectView(TFileStream& stream, const TBytes& file, int64_t offset, int32_t count) {
  const uint8_t* bytes = nullptr;
  const int32_t held = stream.View(offset, count, bytes);
  const int64_t size = static_cast<int64_t>(file.size());
  const int64_t expected =
      offset < 0 || offset >= size ? 0 : std::min<int64_t>(count, size - offset);
  ASSERT_EQ(held, expected) << "view of " << count << " at " << offset;
  if (held > 0) {
    EXPECT_EQ(std::memcmp(bytes, file.data() + offset, static_cast<size_t>(held)), 0)
        << "view of " << count << " at " << offset;
  }
}

TEST(FileStreamView, ViewsAcrossTheBlocksShowTheFilesBytes) {
  constexpr int64_t H = TFileStream::HeadSize;
  constexpr int64_t R = 4 * TFileStream::FirstLaterSize;
  constexpr int32_t B = TFileStream::BlockSize;
  // Files ending inside the head, at its end, inside a later read, and well past both.
  for (const size_t size : {size_t{100}, size_t(H), size_t(H + R / 2), size_t(3 * B + 77)}) {
    SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
    TTempDir dir;
    const TBytes file = Numbered(size);
    TFileStream stream(dir.Write("f.bin", file), fmOpenRead | fmShareDenyWrite);
    const int64_t end = static_cast<int64_t>(size);
    // The edges, in an order that goes back and forth between the head and later places.
    const struct {
      int64_t offset;
      int32_t count;
    } views[] = {{0, 1024},         {H - 1, 2},  {H - 1024, 1024}, {H, 1024},  {4095, 1024},
                 {H + R - 1, 4},    {0, 12},     {end - 1, 1024},  {end, 1},   {end - 3, 3},
                 {H + 5000, 1024},  {H - 2, 12}, {2 * B - 1, B},   {0, B},     {-1, 4},
                 {H + R + 4096, 8}, {1, B},      {end - B, B},     {H, R + 1}, {12, 0}};
    for (const auto& v : views)
      ASSERT_NO_FATAL_FAILURE(ExpectView(stream, file, v.offset, v.count));
    // And many more at random, the same each run.
    std::mt19937 random(static_cast<unsigned>(size));
    for (int i = 0; i < 2000; ++i) {
      const int64_t offset = static_cast<int64_t>(random() % (size + 100));
      const int32_t count = static_cast<int32_t>(1 + random() % (i % 10 == 0 ? B : 1024));
      ASSERT_NO_FATAL_FAILURE(ExpectView(stream, file, offset, count));
      const int64_t probe = static_cast<int64_t>(random() % (size + 100));
      EXPECT_EQ(stream.HasByteAt(probe), probe < end) << "byte at " << probe;
    }
    EXPECT_FALSE(stream.HasByteAt(-1));
    EXPECT_TRUE(stream.HasByteAt(end - 1));
    EXPECT_FALSE(stream.HasByteAt(end));
  }
}

TEST(FileStreamView, AnEmptyFileShowsNothing) {
  TTempDir dir;
  TFileStream stream(dir.Write("empty.bin", {}), fmOpenRead | fmShareDenyWrite);
  const uint8_t* bytes = nullptr;
  EXPECT_EQ(stream.View(0, 1024, bytes), 0);
  EXPECT_EQ(stream.View(TFileStream::HeadSize, 1024, bytes), 0);
  EXPECT_FALSE(stream.HasByteAt(0));
}

}  // namespace
