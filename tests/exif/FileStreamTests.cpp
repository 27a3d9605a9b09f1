// The buffered reader's window rules, byte order and failures, on bytes in memory; and the
// file stream's opening of files, on files written here.
#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "exif/kxFileStream.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/TempDir.h"

namespace {

TBytes Counting(size_t size) {
  TBytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  return bytes;
}

void ExpectOutOfBounds(const std::function<void()>& read) {
  try {
    read();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Out of bounds");
  }
}

TEST(FileStream, BufferWindowFollowsTheReadsThatMissIt) {
  const TBytes file = Counting(2000);
  TMemorySource source(file);
  TkxFileStream s(source);
  EXPECT_EQ(s.BufferStart(), 0);
  EXPECT_EQ(s.BufferLength(), 1024);
  EXPECT_EQ(s.ReadByteAt(1023), static_cast<uint8_t>(1023 * 7));
  EXPECT_EQ(s.BufferStart(), 0);
  EXPECT_EQ(s.ReadByteAt(1024), static_cast<uint8_t>(1024 * 7));
  EXPECT_EQ(s.BufferStart(), 1024);
  EXPECT_EQ(s.BufferLength(), 976);
  s.ReadByteAt(1023);  // one byte before the window refills the whole buffer from there
  EXPECT_EQ(s.BufferStart(), 1023);
  EXPECT_EQ(s.BufferLength(), 977);
  EXPECT_EQ(s.Position(), 1024);
}

TEST(FileStream, EmptyFileHasNoDataAndEveryReadFails) {
  const TBytes file = {};
  TMemorySource source(file);
  TkxFileStream s(source);
  EXPECT_TRUE(s.EndOfData());
  ExpectOutOfBounds([&] { s.ReadByte(); });
}

TEST(FileStream, ReadPastTheEndFailsAndLaterReadsInsideStillSucceed) {
  const TBytes file = Counting(1024);
  TMemorySource source(file);
  TkxFileStream s(source);
  ExpectOutOfBounds([&] { s.ReadByteAt(1024); });
  EXPECT_TRUE(s.EndOfData());
  EXPECT_EQ(s.ReadByteAt(0), 0);
  EXPECT_FALSE(s.EndOfData());
  ExpectOutOfBounds([&] { s.ReadByteAt(-1); });
  EXPECT_EQ(s.ReadByteAt(5), 35);
}

TEST(FileStream, WordsAndLongsFollowTheByteOrder) {
  const TBytes file = {0x12, 0x34, 0x56, 0x78};
  TMemorySource source(file);
  TkxFileStream s(source);
  EXPECT_TRUE(s.MotorolaOrder());
  EXPECT_EQ(s.ReadWord(), 0x1234);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadLong(), 0x12345678u);
  s.SetMotorolaOrder(false);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadWord(), 0x3412);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadLong(), 0x78563412u);
}

TEST(FileStream, FailedWordLeavesThePositionAfterTheBytesRead) {
  const TBytes file = {0x12, 0x34, 0x56};
  TMemorySource source(file);
  TkxFileStream s(source);
  EXPECT_EQ(s.ReadWord(), 0x1234);
  ExpectOutOfBounds([&] { s.ReadWord(); });
  EXPECT_EQ(s.Position(), 3);
}

TEST(FileStream, SetPositionPastTheEndIsNoticedOnlyByTheNextRead) {
  const TBytes file = Counting(10);
  TMemorySource source(file);
  TkxFileStream s(source);
  s.SetPosition(100000);
  EXPECT_FALSE(s.EndOfData());
  EXPECT_EQ(s.Position(), 100000);
  ExpectOutOfBounds([&] { s.ReadByte(); });
}

TEST(FileStream, ReadStringStoresWhatItReadBeforeFailing) {
  const TBytes file = BytesOf("abcdef");
  TMemorySource source(file);
  TkxFileStream s(source);
  std::string text = "xyzw";
  EXPECT_EQ(s.ReadString(text, 0), 0);
  EXPECT_EQ(text, "xyzw");
  s.SetPosition(4);
  ExpectOutOfBounds([&] { s.ReadString(text, 4); });
  EXPECT_EQ(text, "efzw");
}

TEST(FileStream, SpansAndSkipsFailExactlyWhereByteReadsWould) {
  // Past the first window and across many of them.
  const TBytes bytes = Counting(200000);
  TMemorySource source(bytes);
  TkxFileStream s(source);
  TBytes got;
  s.SetPosition(10);
  while (got.size() < bytes.size() - 10) {
    uint32_t n = 0;
    const uint8_t* at = s.ReadSpan(5000, n);
    ASSERT_GE(n, 1u);
    ASSERT_LE(n, static_cast<uint32_t>(TkxFileStream::BufferSize));
    got.insert(got.end(), at, at + n);
  }
  EXPECT_EQ(got, TBytes(bytes.begin() + 10, bytes.end()));
  EXPECT_EQ(s.Position(), 200000);
  uint32_t n = 0;
  ExpectOutOfBounds([&] { s.ReadSpan(1, n); });
  EXPECT_EQ(s.Position(), 200000);

  const struct {
    int32_t From;
    uint64_t Count;
    bool Readable;
  } skips[] = {{199000, 1000, true},
               {199000, 1001, false},
               {0, 200000, true},
               {0, 200001, false},
               {70000, 130000, true},
               {-5, 10, false},
               {0, uint64_t{1} << 40, false},
               {5, 0, true}};
  for (const auto& skip : skips) {
    SCOPED_TRACE(std::to_string(skip.From) + " + " + std::to_string(skip.Count));
    TkxFileStream fresh(source);
    fresh.SetPosition(skip.From);
    if (skip.Readable) {
      fresh.SkipBytes(skip.Count);
      EXPECT_EQ(fresh.Position(), skip.From + static_cast<int64_t>(skip.Count));
    } else {
      ExpectOutOfBounds([&] { fresh.CheckReadable(skip.Count); });
      ExpectOutOfBounds([&] { fresh.SkipBytes(skip.Count); });
      EXPECT_EQ(fresh.Position(), skip.From);
    }
  }
}

TEST(FileStream, FolderIsRefusedAsNoFile) {
  TTempDir dir;
  EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead | fmShareDenyWrite), EFOpenError);
}

TEST(FileStream, MissingFileRaisesTheOpenErrorWithItsPath) {
  TTempDir dir;
  const std::string path = dir.Path() + "missing.jpg";
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + path);
  }
}

TEST(FileStream, PathsOutsideTheLegacyCodePageOpen) {
  TTempDir dir;
  const std::string path =
      dir.Write("\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xE5\x86\x99\xE7\x9C\x9F.jpg", BytesOf("xy"));
  TFileStream file(path, fmOpenRead | fmShareDenyWrite);
  TkxFileStream s(file);
  EXPECT_EQ(s.ReadWord(), ('x' << 8) | 'y');
}

#ifndef _WIN32
// A named pipe called "x.jpg" with nobody writing to it: a blocking open would wait for a
// writer for ever, and the rename run with it.
TEST(FileStream, NamedPipeWithoutAWriterNeverBlocksTheOpen) {
  TTempDir dir;
  const std::string path = dir.Path() + "pipe.jpg";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  TFileStream file(path, fmOpenRead | fmShareDenyWrite);
  TkxFileStream s(file);
  EXPECT_THROW(s.ReadWord(), Exception);
}
#endif

TEST(FileStream, FileHeldOpenForWritingIsRefused) {
#ifndef _WIN32
  GTEST_SKIP() << "deny-write sharing exists on Windows only";
#else
  TTempDir dir;
  const std::string path = dir.Write("busy.jpg", BytesOf("xy"));
  std::ofstream writer(FsPath(path), std::ios::binary | std::ios::app);
  ASSERT_TRUE(writer.is_open());
  EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyWrite), EFOpenError);
  writer.close();
  EXPECT_NO_THROW(TFileStream(path, fmOpenRead | fmShareDenyWrite));
#endif
}

}  // namespace
