// make-mixed FOLDER COUNT: writes the other kinds of a phone and camera roll for the mixed
// round of the benchmark, COUNT files in blocks of twelve: five HEIC photos, two of them Live
// Photos with their MOV, one MP4 from an Android phone, two DNG and two PNG files. The JPEG
// share of the roll is linked in by bench/run.sh from the benchmark's camera photos.
//
// Each file has its real layout and its real size, the image and movie data being holes in a
// sparse file: a HEIC has its ftyp and meta boxes, then an mdat holding the Exif item and
// 1.5 MiB of tiles; a MOV has its 3 MiB mdat first and its moov (movie header, a track's worth
// of boxes and Apple's keys) at the end, as phones write them; a DNG has its directories first
// and 20 MiB of strips after them; a PNG its eXIf chunk before a 600 KiB IDAT. The metadata
// boxes are built by the builders the tests use. Every file gets its own second.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/BmffBuilder.h"
#include "tests/support/ContainerBuilder.h"

namespace {

// A file as written: bytes, then holes and bytes in turn.
class TSparseFile {
 public:
  explicit TSparseFile(const std::string& path) : FPath(path), FOut(path, std::ios::binary) {}
  void Bytes(const TBytes& bytes) {
    FOut.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    FSize += bytes.size();
  }
  void Hole(uint64_t count) {
    FOut.seekp(static_cast<std::streamoff>(count), std::ios::cur);
    FSize += count;
  }
  bool Close() {
    FOut.close();
    std::error_code error;
    std::filesystem::resize_file(FPath, FSize, error);  // a hole at the end, too
    return FOut.good() && !error;
  }

 private:
  std::string FPath;
  std::ofstream FOut;
  uint64_t FSize = 0;
};

// "YYYY:MM:DD HH:MM:SS" of the file's own second, counted from 2021-06-01 08:00:00, with the
// separators given: ':' ' ' ':' for EXIF, '-' 'T' ':' for Apple's keys.
std::string DateOf(int second, char date, char between, char time) {
  const int day = 1 + second / 36000;  // ten hours of photos a day
  const int inDay = 8 * 3600 + second % 36000;
  char text[32];
  std::snprintf(text, sizeof text, "2021%c06%c%02d%c%02d%c%02d%c%02d", date, date, day, between,
                inDay / 3600, time, inDay / 60 % 60, time, inDay % 60);
  return text;
}

TExifBuilder PhoneExif(const std::string& make, const std::string& model, const std::string& at) {
  TExifBuilder b(make != "Apple");
  const int ifd0 = b.AddDirectory();
  const int exif = b.AddDirectory();
  b.AddEntry(ifd0, 0x010F, ttAscii, static_cast<uint32_t>(make.size() + 1), b.Ascii(make));
  b.AddEntry(ifd0, 0x0110, ttAscii, static_cast<uint32_t>(model.size() + 1), b.Ascii(model));
  b.AddEntry(ifd0, 0x0112, ttShort, 1, b.Shorts({1}));
  b.AddEntry(ifd0, 0x0131, ttAscii, 7, b.Ascii("16.4.1"));
  b.AddEntry(ifd0, 0x0132, ttAscii, 20, b.Ascii(at));
  b.AddPointer(ifd0, 0x8769, exif);
  b.AddEntry(exif, 0x829A, ttRational, 1, b.Rationals({{1, 120}}));
  b.AddEntry(exif, 0x829D, ttRational, 1, b.Rationals({{178, 100}}));
  b.AddEntry(exif, 0x8827, ttShort, 1, b.Shorts({50}));
  b.AddEntry(exif, 0x9003, ttAscii, 20, b.Ascii(at));
  b.AddEntry(exif, 0x9004, ttAscii, 20, b.Ascii(at));
  b.AddEntry(exif, 0x9011, ttAscii, 7, b.Ascii("+02:00"));
  b.AddEntry(exif, 0x927C, ttUndefined, 2048, TBytes(2048, 0x5A));  // a maker note
  return b;
}

bool WriteHeic(const std::string& path, int second) {
  THeifBuilder heif;
  // The primary item is the image grid; its tiles are the mdat's hole after the Exif item.
  heif.AddItem("grid", TBytes(8, 0), THeifBuilder::InIdat);
  for (int tile = 0; tile < 48; ++tile) heif.AddItem("hvc1", {}, THeifBuilder::InMdat);
  heif.AddExif(PhoneExif("Apple", "iPhone 13", DateOf(second, ':', ' ', ':')),
               THeifBuilder::InMdat);
  TBytes file = heif.File();
  // The mdat ends the file: it grows by the tiles' bytes.
  const std::vector<size_t> ends = TopLevelBoxEnds(file);
  const size_t mdat = ends[ends.size() - 2];
  constexpr uint32_t Tiles = 1536 * 1024;
  const uint32_t size = (uint32_t{file[mdat]} << 24 | uint32_t{file[mdat + 1]} << 16 |
                         uint32_t{file[mdat + 2]} << 8 | file[mdat + 3]) +
                        Tiles;
  for (int i = 0; i < 4; ++i) file[mdat + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  TSparseFile out(path);
  out.Bytes(file);
  out.Hole(Tiles);
  return out.Close();
}

// A track's worth of boxes, as a movie's moov holds them: sample tables of a few seconds.
TBytes Track() {
  return Box("trak",
             Box("tkhd", TBytes(84, 0)) +
                 Box("mdia", Box("mdhd", TBytes(24, 0)) + Box("hdlr", TBytes(32, 0)) +
                                 Box("minf", Box("stbl", Box("stsz", TBytes(6000, 0)) +
                                                             Box("stco", TBytes(800, 0))))));
}

bool WriteMovie(const std::string& path, int second, bool apple, uint64_t mdatBytes) {
  // The movie header's time, in seconds since 1904 in UTC: 2021-06-01 00:00 UTC is 3705350400,
  // and the file's second is told at +02:00.
  const uint64_t utc = 3705350400ull + uint64_t(second / 36000) * 86400 + 8 * 3600 +
                       uint64_t(second % 36000) - 2 * 3600;
  TBytes moov = MovieHeader(0, utc, utc) + Track() + Track();
  if (apple) {
    moov = moov + AppleMetadata({{"com.apple.quicktime.make", "Apple"},
                                 {"com.apple.quicktime.model", "iPhone 13"},
                                 {"com.apple.quicktime.creationdate",
                                  DateOf(second, '-', 'T', ':') + "+0200"}});
  }
  TSparseFile out(path);
  out.Bytes(apple ? FileTypeBox("qt  ", {"qt  "}) : FileTypeBox("isom", {"isom", "iso2", "mp41"}));
  out.Bytes(Box("wide", {}));
  out.Bytes(Be32(static_cast<uint32_t>(mdatBytes + 8)) + BytesOf("mdat"));
  out.Hole(mdatBytes);
  out.Bytes(Box("moov", moov));
  return out.Close();
}

bool WriteDng(const std::string& path, int second) {
  TExifBuilder b = PhoneExif("Halden", "HX-20", DateOf(second, ':', ' ', ':'));
  TSparseFile out(path);
  out.Bytes(b.Tiff());
  out.Hole(20 * 1024 * 1024);
  return out.Close();
}

bool WritePng(const std::string& path, int second) {
  const TBytes exif = PhoneExif("Orvin", "OV-5D", DateOf(second, ':', ' ', ':')).Tiff();
  const TBytes head = PngFile({PngChunk("eXIf", exif)});
  constexpr uint32_t Idat = 600 * 1024;
  TSparseFile out(path);
  out.Bytes(TBytes(head.begin(), head.end() - 12));  // all but IEND
  out.Bytes(Be32(Idat) + BytesOf("IDAT"));
  out.Hole(Idat + 4);  // the data and its CRC
  out.Bytes(PngChunk("IEND", {}));
  return out.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-mixed FOLDER COUNT\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const int count = std::atoi(argv[2]);
  std::filesystem::create_directories(folder);
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    const int block = i / 12, place = i % 12;
    const int second = i * 7;  // every file its own second, Live Photo pairs apart
    char stem[32];
    if (place < 5) {
      std::snprintf(stem, sizeof stem, "IMG_%05d", block * 5 + place);
      ok = ok && WriteHeic(folder + stem + ".HEIC", second);
    } else if (place < 7) {
      // The Live Photo movies of the block's first two HEIC photos, same stem, same second.
      std::snprintf(stem, sizeof stem, "IMG_%05d", block * 5 + place - 5);
      ok = ok && WriteMovie(folder + stem + ".MOV", (i - 5) * 7, true, 3 * 1024 * 1024);
    } else if (place == 7) {
      std::snprintf(stem, sizeof stem, "VID_%05d", block);
      ok = ok && WriteMovie(folder + stem + ".mp4", second, false, 12 * 1024 * 1024);
    } else if (place < 10) {
      std::snprintf(stem, sizeof stem, "RAW_%05d", block * 2 + place - 8);
      ok = ok && WriteDng(folder + stem + ".dng", second);
    } else {
      std::snprintf(stem, sizeof stem, "Screenshot_%05d", block * 2 + place - 10);
      ok = ok && WritePng(folder + stem + ".png", second);
    }
  }
  if (!ok) {
    std::fprintf(stderr, "make-mixed: cannot write the files in %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
