// make-photos: writes a folder of camera-like JPEG files with distinct DateTime values for the
// rename benchmark. Four templates of our own making (both byte orders, with and without a JFIF
// segment) are built once; each file is a template with its dates written in.
//
// usage: make-photos [--headers] FOLDER COUNT EXPECTED
//   --headers each file ends after its Exif segment: what a rename reads of it, at a fraction
//             of the disk space (for folders of 100,000 photos)
//   FOLDER    created if missing; receives DSC00001.jpg ... (COUNT files, 1 to 999999; six
//             digits from 100,000 files on)
//   EXPECTED  receives the names the files must have after a rename, one a line, sorted
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<uint8_t>;

// A small deterministic generator, so that every run makes the same files.
class TRandom {
 public:
  explicit TRandom(uint64_t seed) : FState(seed) {}
  uint32_t Next() {
    FState ^= FState << 13;
    FState ^= FState >> 7;
    FState ^= FState << 17;
    return static_cast<uint32_t>(FState >> 16);
  }
  uint32_t Below(uint32_t bound) { return Next() % bound; }

 private:
  uint64_t FState;
};

void PutBe16(TBytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void Append(TBytes& out, const TBytes& more) { out.insert(out.end(), more.begin(), more.end()); }

void Append(TBytes& out, std::initializer_list<uint8_t> more) {
  for (const uint8_t b : more) out.push_back(b);
}

void AppendText(TBytes& out, const char* text) {
  out.insert(out.end(), text, text + std::strlen(text));
}

// ---------------------------------------------------------------------------------------------
// Baseline JPEG image data: YCbCr 4:2:0, Huffman coded. Luminance blocks carry a random DC step
// and sometimes one AC coefficient, so the scan has the size and look of real coded data.

struct THuffmanTable {
  uint8_t Bits[16];  // number of codes of each length 1..16
  std::vector<uint8_t> Values;
};

// The DC tables of the JPEG standard's typical tables, and small AC tables that hold only the
// two symbols the encoder uses (end of block, and run 0 / size 1).
const THuffmanTable LumaDc{{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const THuffmanTable ChromaDc{{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const THuffmanTable SmallAc{{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x00, 0x01}};

struct TCode {
  uint16_t Bits = 0;
  uint8_t Length = 0;
};

// Canonical codes from a table's code counts, indexed by symbol.
std::vector<TCode> CodesOf(const THuffmanTable& huffman) {
  std::vector<TCode> codes(256);
  uint16_t code = 0;
  size_t k = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < huffman.Bits[length - 1]; ++i) {
      codes[huffman.Values[k++]] = TCode{code, static_cast<uint8_t>(length)};
      ++code;
    }
    code = static_cast<uint16_t>(code << 1);
  }
  return codes;
}

class TBitWriter {
 public:
  explicit TBitWriter(TBytes& out) : FOut(out) {}
  void Put(uint32_t bits, int length) {
    for (int i = length - 1; i >= 0; --i) {
      FAcc = static_cast<uint8_t>(FAcc << 1 | ((bits >> i) & 1));
      if (++FCount == 8) Flush();
    }
  }
  // Pads the last byte with 1 bits, as the standard asks.
  void Finish() {
    while (FCount != 0) Put(1, 1);
  }

 private:
  void Flush() {
    FOut.push_back(FAcc);
    if (FAcc == 0xFF) FOut.push_back(0x00);  // a coded FF byte is followed by a stuffed 00
    FAcc = 0;
    FCount = 0;
  }
  TBytes& FOut;
  uint8_t FAcc = 0;
  int FCount = 0;
};

void PutCoefficient(TBitWriter& w, const TCode& code, int value, int size) {
  w.Put(code.Bits, code.Length);
  if (size == 0) return;
  const int raw = value > 0 ? value : value + (1 << size) - 1;
  w.Put(static_cast<uint32_t>(raw), size);
}

int SizeOf(int value) {
  int magnitude = value < 0 ? -value : value, size = 0;
  while (magnitude != 0) {
    magnitude >>= 1;
    ++size;
  }
  return size;
}

void AppendSegment(TBytes& out, uint8_t marker, const TBytes& body) {
  out.push_back(0xFF);
  out.push_back(marker);
  PutBe16(out, static_cast<uint16_t>(body.size() + 2));
  Append(out, body);
}

void AppendHuffmanTable(TBytes& body, uint8_t classAndId, const THuffmanTable& huffman) {
  body.push_back(classAndId);
  body.insert(body.end(), huffman.Bits, huffman.Bits + 16);
  Append(body, huffman.Values);
}

// Everything of a baseline JPEG after its start-of-image marker and APP segments: quantization
// and Huffman tables, frame header, scan header, coded data and end-of-image marker.
TBytes ImageSegments(uint16_t width, uint16_t height, uint32_t seed) {
  TBytes out;
  TBytes dqt;
  for (uint8_t table = 0; table < 2; ++table) {
    dqt.push_back(table);
    for (int i = 0; i < 64; ++i) dqt.push_back(static_cast<uint8_t>(2 + i / (table ? 3 : 4)));
  }
  AppendSegment(out, 0xDB, dqt);

  TBytes sof{8};
  PutBe16(sof, height);
  PutBe16(sof, width);
  Append(sof, {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  AppendSegment(out, 0xC0, sof);

  TBytes dht;
  AppendHuffmanTable(dht, 0x00, LumaDc);
  AppendHuffmanTable(dht, 0x10, SmallAc);
  AppendHuffmanTable(dht, 0x01, ChromaDc);
  AppendHuffmanTable(dht, 0x11, SmallAc);
  AppendSegment(out, 0xC4, dht);

  AppendSegment(out, 0xDA, TBytes{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});

  const std::vector<TCode> lumaDc = CodesOf(LumaDc), chromaDc = CodesOf(ChromaDc),
                           ac = CodesOf(SmallAc);
  TRandom random(seed);
  TBitWriter w(out);
  int predictor = 0;
  const int mcus = ((width + 15) / 16) * ((height + 15) / 16);
  for (int m = 0; m < mcus; ++m) {
    for (int b = 0; b < 4; ++b) {
      // Steps of 8 to 31 towards the other side keep the DC value near the middle.
      const int step = 8 + static_cast<int>(random.Below(24));
      const int diff = predictor > 0 ? -step : step;
      predictor += diff;
      PutCoefficient(w, lumaDc[SizeOf(diff)], diff, SizeOf(diff));
      if (random.Below(3) != 0) PutCoefficient(w, ac[0x01], random.Below(2) ? 1 : -1, 1);
      PutCoefficient(w, ac[0x00], 0, 0);  // end of block
    }
    for (int c = 0; c < 2; ++c) {
      PutCoefficient(w, chromaDc[0], 0, 0);
      PutCoefficient(w, ac[0x00], 0, 0);
    }
  }
  w.Finish();
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

// ---------------------------------------------------------------------------------------------
// TIFF structure of the Exif segment. Directories are laid out in the order they are made,
// each followed by the values that do not fit in its entries; the thumbnail comes last.

enum : uint16_t { tBYTE = 1, tASCII = 2, tSHORT = 3, tLONG = 4, tRATIONAL = 5, tUNDEFINED = 7 };
enum : uint16_t { tSRATIONAL = 10 };

class TTiffWriter {
 public:
  explicit TTiffWriter(bool intel) : FIntel(intel) {}

  int AddDirectory() {
    FDirs.emplace_back();
    return static_cast<int>(FDirs.size()) - 1;
  }

  void Ascii(int dir, uint16_t tag, const std::string& text, int* mark = nullptr) {
    TBytes v(text.begin(), text.end());
    v.push_back(0);
    Add(dir, tag, tASCII, static_cast<uint32_t>(v.size()), v, mark);
  }
  void Bytes(int dir, uint16_t tag, uint16_t type, const TBytes& v) {
    Add(dir, tag, type, static_cast<uint32_t>(v.size()), v);
  }
  void Shorts(int dir, uint16_t tag, std::initializer_list<uint16_t> values) {
    TBytes v;
    for (uint16_t x : values) Put16(v, x);
    Add(dir, tag, tSHORT, static_cast<uint32_t>(values.size()), v);
  }
  void Long(int dir, uint16_t tag, uint32_t value) {
    TBytes v;
    Put32(v, value);
    Add(dir, tag, tLONG, 1, v);
  }
  void Rationals(int dir, uint16_t tag, uint16_t type,
                 std::initializer_list<std::pair<int32_t, int32_t>> values) {
    TBytes v;
    for (const auto& [n, d] : values) {
      Put32(v, static_cast<uint32_t>(n));
      Put32(v, static_cast<uint32_t>(d));
    }
    Add(dir, tag, type, static_cast<uint32_t>(values.size()), v);
  }
  // A LONG entry holding the offset of another directory.
  void Pointer(int dir, uint16_t tag, int target) {
    Add(dir, tag, tLONG, 1, TBytes(4));
    FDirs[dir].Entries.back().Target = target;
  }
  // JPEGInterchangeFormat and its length, for the thumbnail placed after the directories.
  void Thumbnail(int dir, const TBytes& jpeg) {
    FThumbnail = jpeg;
    Add(dir, 0x0201, tLONG, 1, TBytes(4));
    FDirs[dir].Entries.back().Target = ThumbnailTarget;
    Long(dir, 0x0202, static_cast<uint32_t>(jpeg.size()));
  }
  void SetNext(int dir, int target) { FDirs[dir].Next = target; }

  // The values of the entry added last to dir go after all other values of dir, as some
  // cameras store their maker note.
  void PlaceValuesLast(int dir) { FDirs[dir].Entries.back().ValuesLast = true; }

  // The TIFF bytes; marks receive the offsets of the marked values from the TIFF header.
  TBytes Build(std::vector<uint32_t>& marks) const {
    // First pass: where every directory and every out-of-line value goes.
    std::vector<uint32_t> dirAt(FDirs.size());
    std::vector<std::vector<uint32_t>> valueAt(FDirs.size());
    uint32_t at = 8;
    for (size_t d = 0; d < FDirs.size(); ++d) {
      const std::vector<TEntry>& entries = FDirs[d].Entries;
      dirAt[d] = at;
      at += 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
      valueAt[d].assign(entries.size(), 0);
      for (const bool last : {false, true}) {
        for (size_t i = 0; i < entries.size(); ++i) {
          if (!OutOfLine(entries[i]) || entries[i].ValuesLast != last) continue;
          valueAt[d][i] = at;
          at += Padded(entries[i].Values.size());
        }
      }
    }
    const uint32_t thumbnailAt = at;

    // Second pass: the bytes, in the same order.
    TBytes out;
    AppendText(out, FIntel ? "II" : "MM");
    Put16(out, 42);
    Put32(out, 8);
    for (size_t d = 0; d < FDirs.size(); ++d) {
      const TDirectory& dir = FDirs[d];
      Put16(out, static_cast<uint16_t>(dir.Entries.size()));
      for (size_t i = 0; i < dir.Entries.size(); ++i) {
        const TEntry& e = dir.Entries[i];
        Put16(out, e.Tag);
        Put16(out, e.Type);
        Put32(out, e.Count);
        if (e.Target == ThumbnailTarget) {
          Put32(out, thumbnailAt);
        } else if (e.Target >= 0) {
          Put32(out, dirAt[static_cast<size_t>(e.Target)]);
        } else if (OutOfLine(e)) {
          if (e.Mark >= 0) SetMark(marks, e.Mark, valueAt[d][i]);
          Put32(out, valueAt[d][i]);
        } else {
          if (e.Mark >= 0) SetMark(marks, e.Mark, static_cast<uint32_t>(out.size()));
          TBytes field = e.Values;
          field.resize(4);
          Append(out, field);
        }
      }
      Put32(out, dir.Next >= 0 ? dirAt[static_cast<size_t>(dir.Next)] : 0);
      for (const bool last : {false, true}) {
        for (size_t i = 0; i < dir.Entries.size(); ++i) {
          const TEntry& e = dir.Entries[i];
          if (!OutOfLine(e) || e.ValuesLast != last) continue;
          Append(out, e.Values);
          out.resize(valueAt[d][i] + Padded(e.Values.size()), 0);
        }
      }
    }
    if (out.size() != thumbnailAt) {
      std::fprintf(stderr, "make-photos: TIFF layout out of step\n");
      std::exit(1);
    }
    Append(out, FThumbnail);
    return out;
  }

  void Put16(TBytes& out, uint16_t v) const {
    const uint8_t lo = static_cast<uint8_t>(v), hi = static_cast<uint8_t>(v >> 8);
    out.push_back(FIntel ? lo : hi);
    out.push_back(FIntel ? hi : lo);
  }
  void Put32(TBytes& out, uint32_t v) const {
    const uint16_t lo = static_cast<uint16_t>(v), hi = static_cast<uint16_t>(v >> 16);
    Put16(out, FIntel ? lo : hi);
    Put16(out, FIntel ? hi : lo);
  }

 private:
  static constexpr int NoTarget = -1;
  static constexpr int ThumbnailTarget = -2;
  struct TEntry {
    uint16_t Tag, Type;
    uint32_t Count;
    TBytes Values;
    int Target = NoTarget;
    int Mark = -1;
    bool ValuesLast = false;
  };

  // Values of more than four bytes go after the directory, each starting at an even offset.
  static bool OutOfLine(const TEntry& e) { return e.Target == NoTarget && e.Values.size() > 4; }
  static uint32_t Padded(size_t size) { return static_cast<uint32_t>((size + 1) & ~size_t{1}); }
  struct TDirectory {
    std::vector<TEntry> Entries;
    int Next = -1;
  };

  void Add(int dir, uint16_t tag, uint16_t type, uint32_t count, const TBytes& v,
           int* mark = nullptr) {
    TEntry e{tag, type, count, v};
    if (mark) {
      *mark = FMarkCount++;
      e.Mark = *mark;
    }
    FDirs[dir].Entries.push_back(e);
  }
  static void SetMark(std::vector<uint32_t>& marks, int mark, uint32_t offset) {
    if (marks.size() <= static_cast<size_t>(mark)) marks.resize(static_cast<size_t>(mark) + 1);
    marks[static_cast<size_t>(mark)] = offset;
  }

  bool FIntel;
  std::vector<TDirectory> FDirs;
  TBytes FThumbnail;
  int FMarkCount = 0;
};

// ---------------------------------------------------------------------------------------------
// The camera templates.

struct TCamera {
  bool Intel;
  bool Jfif;
  const char* Make;
  const char* Model;
  const char* Software;
  uint32_t MakerNoteSize;
  bool MakerNoteLast;  // after the Exif directory's other values, not in tag order
};

// Makers and models of our own invention; the maker notes are opaque to every reader.
const TCamera Cameras[] = {
    {true, false, "Halden", "HX-20", "HX-20 Firmware 1.04", 20 * 1024 + 612, false},
    {false, true, "Kestrel Imaging", "K7 Mark II", "K7M2 v2.1.0", 27 * 1024 + 88, true},
    {true, true, "Orvin", "OV-5D", "OV-5D Ver.3.02", 33 * 1024 + 340, true},
    {false, false, "Tarsus", "T-900", "T900 1.1", 39 * 1024 + 700, false},
};

// A file made from a template: where its four dates go.
struct TTemplate {
  TBytes Bytes;
  uint32_t DateTimeAt, OriginalAt, DigitizedAt, GpsDateAt;
  size_t ExifEnd;  // the size of the file cut after its Exif segment
};

// A maker note in a layout of its own: a signature, a table of made-up records pointing into a
// data area, then the data (sensor and lens calibration, a preview: bytes of no pattern).
TBytes MakerNote(const TCamera& camera, const TTiffWriter& order, TRandom& random) {
  TBytes note;
  AppendText(note, camera.Make);
  note.resize(8, 0);
  const uint16_t records = 48;
  order.Put16(note, records);
  const uint32_t dataStart = 8 + 2 + records * 12u;
  const uint32_t dataSize = camera.MakerNoteSize - dataStart;
  for (uint16_t i = 0; i < records; ++i) {
    order.Put16(note, static_cast<uint16_t>(0x0001 + i));
    order.Put16(note, static_cast<uint16_t>(i % 3 ? tUNDEFINED : tSHORT));
    const uint32_t size = dataSize / records;
    order.Put32(note, size);
    order.Put32(note, dataStart + i * size);
  }
  while (note.size() < camera.MakerNoteSize) note.push_back(static_cast<uint8_t>(random.Next()));
  return note;
}

TTemplate MakeTemplate(const TCamera& camera, uint32_t seed) {
  TRandom random(seed);
  TTiffWriter t(camera.Intel);
  const int ifd0 = t.AddDirectory(), exif = t.AddDirectory(), interop = t.AddDirectory(),
            gps = t.AddDirectory(), ifd1 = t.AddDirectory();
  const std::string sampleDate = "2000:01:01 00:00:00";
  int dateTime, original, digitized, gpsDate;

  t.Ascii(ifd0, 0x010F, camera.Make);
  t.Ascii(ifd0, 0x0110, camera.Model);
  t.Shorts(ifd0, 0x0112, {1});
  t.Rationals(ifd0, 0x011A, tRATIONAL, {{300, 1}});
  t.Rationals(ifd0, 0x011B, tRATIONAL, {{300, 1}});
  t.Shorts(ifd0, 0x0128, {2});
  t.Ascii(ifd0, 0x0131, camera.Software);
  t.Ascii(ifd0, 0x0132, sampleDate, &dateTime);
  t.Ascii(ifd0, 0x013B, "");
  t.Shorts(ifd0, 0x0213, {2});
  t.Ascii(ifd0, 0x8298, "");
  t.Pointer(ifd0, 0x8769, exif);
  t.Pointer(ifd0, 0x8825, gps);
  t.SetNext(ifd0, ifd1);

  t.Rationals(exif, 0x829A, tRATIONAL, {{1, 250}});
  t.Rationals(exif, 0x829D, tRATIONAL, {{56, 10}});
  t.Shorts(exif, 0x8822, {3});
  t.Shorts(exif, 0x8827, {400});
  t.Shorts(exif, 0x8830, {2});
  t.Bytes(exif, 0x9000, tUNDEFINED, {'0', '2', '3', '1'});
  t.Ascii(exif, 0x9003, sampleDate, &original);
  t.Ascii(exif, 0x9004, sampleDate, &digitized);
  t.Ascii(exif, 0x9010, "+01:00");
  t.Bytes(exif, 0x9101, tUNDEFINED, {1, 2, 3, 0});
  t.Rationals(exif, 0x9201, tSRATIONAL, {{8, 1}});
  t.Rationals(exif, 0x9202, tRATIONAL, {{497, 100}});
  t.Rationals(exif, 0x9204, tSRATIONAL, {{-1, 3}});
  t.Rationals(exif, 0x9205, tRATIONAL, {{30, 10}});
  t.Shorts(exif, 0x9207, {5});
  t.Shorts(exif, 0x9209, {16});
  t.Rationals(exif, 0x920A, tRATIONAL, {{350, 10}});
  TBytes makerNote = MakerNote(camera, t, random);
  t.Bytes(exif, 0x927C, tUNDEFINED, makerNote);
  if (camera.MakerNoteLast) t.PlaceValuesLast(exif);
  TBytes comment(264, 0);
  std::memcpy(comment.data(), "ASCII\0\0\0", 8);
  std::fill(comment.begin() + 8, comment.end(), ' ');
  t.Bytes(exif, 0x9286, tUNDEFINED, comment);
  t.Ascii(exif, 0x9290, "00");
  t.Ascii(exif, 0x9291, "00");
  t.Ascii(exif, 0x9292, "00");
  t.Bytes(exif, 0xA000, tUNDEFINED, {'0', '1', '0', '0'});
  t.Shorts(exif, 0xA001, {1});
  t.Long(exif, 0xA002, 1600);
  t.Long(exif, 0xA003, 1200);
  t.Pointer(exif, 0xA005, interop);
  t.Rationals(exif, 0xA20E, tRATIONAL, {{1600000, 236}});
  t.Rationals(exif, 0xA20F, tRATIONAL, {{1200000, 157}});
  t.Shorts(exif, 0xA210, {2});
  t.Shorts(exif, 0xA217, {2});
  t.Bytes(exif, 0xA300, tUNDEFINED, {3});
  t.Bytes(exif, 0xA301, tUNDEFINED, {1});
  t.Shorts(exif, 0xA401, {0});
  t.Shorts(exif, 0xA402, {0});
  t.Shorts(exif, 0xA403, {0});
  t.Rationals(exif, 0xA404, tRATIONAL, {{1, 1}});
  t.Shorts(exif, 0xA405, {52});
  t.Shorts(exif, 0xA406, {0});
  char serial[16];
  std::snprintf(serial, sizeof serial, "%08u", 4000000 + seed % 100000);
  t.Ascii(exif, 0xA431, serial);
  t.Ascii(exif, 0xA434, "18-55mm f/3.5-5.6");

  t.Ascii(interop, 0x0001, "R98");
  t.Bytes(interop, 0x0002, tUNDEFINED, {'0', '1', '0', '0'});

  t.Bytes(gps, 0x0000, tBYTE, {2, 3, 0, 0});
  t.Ascii(gps, 0x0001, "N");
  t.Rationals(gps, 0x0002, tRATIONAL, {{47, 1}, {22, 1}, {3318, 100}});
  t.Ascii(gps, 0x0003, "E");
  t.Rationals(gps, 0x0004, tRATIONAL, {{8, 1}, {32, 1}, {4127, 100}});
  t.Bytes(gps, 0x0005, tBYTE, {0});
  t.Rationals(gps, 0x0006, tRATIONAL, {{40850, 100}});
  t.Rationals(gps, 0x0007, tRATIONAL, {{12, 1}, {0, 1}, {0, 1}});
  t.Ascii(gps, 0x0012, "WGS-84");
  t.Ascii(gps, 0x001D, "2000:01:01", &gpsDate);

  t.Shorts(ifd1, 0x0103, {6});
  t.Rationals(ifd1, 0x011A, tRATIONAL, {{72, 1}});
  t.Rationals(ifd1, 0x011B, tRATIONAL, {{72, 1}});
  t.Shorts(ifd1, 0x0128, {2});
  TBytes thumbnail{0xFF, 0xD8};
  Append(thumbnail, ImageSegments(320, 240, seed + 1));
  t.Thumbnail(ifd1, thumbnail);

  std::vector<uint32_t> marks;
  const TBytes tiff = t.Build(marks);

  TTemplate result;
  TBytes& out = result.Bytes;
  out = {0xFF, 0xD8};
  if (camera.Jfif) {
    TBytes jfif;
    AppendText(jfif, "JFIF");
    Append(jfif, {0, 1, 1, 1, 0, 72, 0, 72, 0, 0});
    AppendSegment(out, 0xE0, jfif);
  }
  TBytes app1;
  AppendText(app1, "Exif");
  Append(app1, {0, 0});
  Append(app1, tiff);
  if (app1.size() + 2 > 0xFFFF) {
    std::fprintf(stderr, "make-photos: the Exif segment of %s is too large\n", camera.Model);
    std::exit(1);
  }
  AppendSegment(out, 0xE1, app1);
  const uint32_t tiffAt = static_cast<uint32_t>(out.size() - tiff.size());
  result.ExifEnd = out.size();
  Append(out, ImageSegments(1600, 1200, seed + 2));
  result.DateTimeAt = tiffAt + marks[static_cast<size_t>(dateTime)];
  result.OriginalAt = tiffAt + marks[static_cast<size_t>(original)];
  result.DigitizedAt = tiffAt + marks[static_cast<size_t>(digitized)];
  result.GpsDateAt = tiffAt + marks[static_cast<size_t>(gpsDate)];
  return result;
}

// ---------------------------------------------------------------------------------------------

struct TDate {
  int Year, Month, Day, Hour, Minute, Second;
};

// The civil date and time of a count of seconds since 1970-01-01 00:00:00 (proleptic
// Gregorian calendar).
TDate DateOf(int64_t seconds) {
  const int64_t days = seconds / 86400, rest = seconds % 86400;
  const int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
  return {year,
          month,
          day,
          static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60),
          static_cast<int>(rest % 60)};
}

}  // namespace

int main(int argc, char** argv) {
  const bool headers = argc > 1 && std::strcmp(argv[1], "--headers") == 0;
  if (headers) {
    --argc;
    ++argv;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-photos [--headers] FOLDER COUNT EXPECTED\n");
    return 2;
  }
  const std::string folder = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  if (count <= 0 || count > 999999) {
    std::fprintf(stderr, "make-photos: COUNT must be 1 to 999999\n");
    return 2;
  }
  const int digits = count > 99999 ? 6 : 5;
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    std::perror(folder.c_str());
    return 1;
  }

  std::vector<TTemplate> templates;
  for (size_t i = 0; i < std::size(Cameras); ++i) {
    templates.push_back(MakeTemplate(Cameras[i], 0x9E3779B97F4A7C15ull * (i + 1)));
  }

  // Distinct, increasing capture times: a shot every 7 to 66 seconds from 2019-03-02 08:00:00.
  TRandom random(42);
  int64_t when = 1551513600;
  std::vector<std::string> expected;
  for (long i = 1; i <= count; ++i) {
    when += 7 + random.Below(60);
    const TDate d = DateOf(when);
    char exifDate[20], gpsDate[11], newName[32], name[32];
    std::snprintf(exifDate, sizeof exifDate, "%04d:%02d:%02d %02d:%02d:%02d", d.Year, d.Month,
                  d.Day, d.Hour, d.Minute, d.Second);
    std::snprintf(gpsDate, sizeof gpsDate, "%04d:%02d:%02d", d.Year, d.Month, d.Day);
    std::snprintf(newName, sizeof newName, "%04d-%02d-%02d %02d-%02d-%02d.jpg", d.Year, d.Month,
                  d.Day, d.Hour, d.Minute, d.Second);
    std::snprintf(name, sizeof name, "DSC%0*ld.jpg", digits, i);
    expected.emplace_back(newName);

    TTemplate& t = templates[static_cast<size_t>(i) % templates.size()];
    std::memcpy(&t.Bytes[t.DateTimeAt], exifDate, 19);
    std::memcpy(&t.Bytes[t.OriginalAt], exifDate, 19);
    std::memcpy(&t.Bytes[t.DigitizedAt], exifDate, 19);
    std::memcpy(&t.Bytes[t.GpsDateAt], gpsDate, 10);

    const std::string path = folder + "/" + name;
    const size_t size = headers ? t.ExifEnd : t.Bytes.size();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(t.Bytes.data(), 1, size, f) != size || std::fclose(f) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }

  std::sort(expected.begin(), expected.end());
  FILE* list = std::fopen(argv[3], "w");
  if (!list) {
    std::perror(argv[3]);
    return 1;
  }
  for (const std::string& n : expected) std::fprintf(list, "%s\n", n.c_str());
  return std::fclose(list) == 0 ? 0 : 1;
}
