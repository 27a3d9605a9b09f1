/*
 * Builds ISO base media file bytes for reader tests. Every box starts with a big-endian 32-bit
 * size counting its own 8 header bytes; the full, large and UUID forms put version and flags, a
 * 64-bit size or 16 UUID bytes before the payload. THeifBuilder keeps items in the order added and
 * lays a file out as ftyp, meta, then an mdat of the items placed there. The iloc offsets derive
 * from the length of ftyp plus meta, which those offsets cannot change, and ItemStart repeats that
 * layout arithmetic. The remaining functions assemble camera raw and movie box trees from the same
 * helpers.
 */
#include "tests/support/BmffBuilder.h"

const TUuidBytes CanonBoxUuid = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                 0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
const TUuidBytes XmpUuid = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                            0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

namespace {

// Writes the low `bytes` bytes of v, most significant first; higher bytes are dropped, so
// BigEndian(0x01020304, 3) gives 02 03 04.
TBytes BigEndian(uint64_t v, int bytes) {
  TBytes out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

// Shorter types are padded with spaces and longer ones cut to four: "crx" becomes "crx ".
TBytes FourBytes(const std::string& type) {
  TBytes out = BytesOf(type);
  out.resize(4, ' ');
  return out;
}

}  // namespace

TBytes Be32(uint32_t v) { return BigEndian(v, 4); }
TBytes Be64(uint64_t v) { return BigEndian(v, 8); }
TBytes NulText(const std::string& text) { return BytesOf(text) + TBytes{0}; }

TBytes Box(const std::string& type, const TBytes& data) {
  // The size counts the 4-byte size and the 4-byte type: 10 bytes of data make a box of 18.
  return Be32(static_cast<uint32_t>(8 + data.size())) + FourBytes(type) + data;
}

TBytes Box(uint32_t type, const TBytes& data) {
  return Be32(static_cast<uint32_t>(8 + data.size())) + Be32(type) + data;
}

TBytes FullBox(const std::string& type, uint8_t version, uint32_t flags, const TBytes& data) {
  // Version and 24-bit flags open the payload and so count in the box size, 4 bytes more.
  return Box(type, TBytes{version} + BigEndian(flags, 3) + data);
}

TBytes LargeBox(const std::string& type, const TBytes& data) {
  // The 32-bit field holds 1, and the 64-bit size counts a 16-byte header: 10 bytes of data give
  // 26.
  return Be32(1) + FourBytes(type) + Be64(16 + data.size()) + data;
}

TBytes UuidBox(const TUuidBytes& uuid, const TBytes& data) {
  return Box("uuid", TBytes(uuid.begin(), uuid.end()) + data);
}

TBytes FileTypeBox(const std::string& major, const std::vector<std::string>& compatible) {
  TBytes data = FourBytes(major) + Be32(0);
  for (const std::string& brand : compatible) data = data + FourBytes(brand);
  return Box("ftyp", data);
}

std::vector<size_t> TopLevelBoxEnds(const TBytes& file) {
  std::vector<size_t> ends;
  // A header needs 8 bytes, so a trailing fragment shorter than that is not counted.
  for (size_t at = 0; at + 8 <= file.size();) {
    const size_t size = size_t{file[at]} << 24 | size_t{file[at + 1]} << 16 |
                        size_t{file[at + 2]} << 8 | file[at + 3];
    // A size below 8, such as the 0 or 1 that other box forms use, ends the scan there.
    if (size < 8) break;
    at += size;
    ends.push_back(at);
  }
  return ends;
}

TBytes ItemInfoEntry(uint8_t version, uint32_t id, const std::string& type,
                     const std::string& contentType, uint16_t protection) {
  // Version 2 stores the id in 16 bits, keeping its low half; any other version uses 32.
  TBytes data = version == 2 ? Be16(static_cast<uint16_t>(id)) : Be32(id);
  data = data + Be16(protection) + FourBytes(type) + NulText("");
  // Only "mime" items carry a content type.
  if (type == "mime") data = data + NulText(contentType);
  return FullBox("infe", version, 0, data);
}

TBytes ItemInfoBox(const std::vector<TBytes>& entries, uint32_t count) {
  // count decides the version, not entries.size(): 65535 still fits version 0, while 65536 needs
  // version 1 and a 32-bit count.
  const uint8_t version = count < 0x10000 ? 0 : 1;
  TBytes data = version == 0 ? Be16(static_cast<uint16_t>(count)) : Be32(count);
  for (const TBytes& entry : entries) data = data + entry;
  return FullBox("iinf", version, 0, data);
}

TBytes ItemInfoBox(const std::vector<TBytes>& entries) {
  return ItemInfoBox(entries, static_cast<uint32_t>(entries.size()));
}

TBytes ItemLocationBox(uint8_t version, const TLocationSizes& sizes,
                       const std::vector<TItemLocation>& items, std::optional<uint32_t> count) {
  // A given count may disagree with the number of items actually written.
  const uint32_t itemCount = count ? *count : static_cast<uint32_t>(items.size());
  const int idSize = version < 2 ? 2 : 4;
  // The first byte packs the offset and length sizes and the second the base offset and index
  // sizes, four bits each; with the defaults they are 0x44 and 0x00. Version 0 forces the index
  // nibble to 0.
  TBytes data{static_cast<uint8_t>(sizes.Offset << 4 | sizes.Length),
              static_cast<uint8_t>(sizes.BaseOffset << 4 | (version == 0 ? 0 : sizes.Index))};
  // Appended in place: a table of thousands of extents stays quick to build.
  const auto put = [&data](uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(itemCount, idSize);
  for (const TItemLocation& item : items) {
    put(item.Id, idSize);
    if (version >= 1) put(item.Method, 2);
    put(item.DataReference, 2);
    // A field size of 0 writes no bytes at all, since put's loop never runs.
    put(item.BaseOffset, sizes.BaseOffset);
    put(item.Extents.size(), 2);
    for (const TExtent& extent : item.Extents) {
      // Index fields are written, as 0, in versions 1 and above only.
      if (version >= 1) put(0, sizes.Index);
      put(extent.Offset, sizes.Offset);
      put(extent.Length, sizes.Length);
    }
  }
  return FullBox("iloc", version, 0, data);
}

TBytes ExifItem(const TBytes& tiff, bool exifMarker) {
  // With the marker, the leading 32-bit 6 points past the "Exif" 00 00 that follows; without it, 0
  // puts the TIFF header right after.
  return exifMarker ? Be32(6) + BytesOf("Exif") + TBytes{0, 0} + tiff : Be32(0) + tiff;
}

uint32_t THeifBuilder::AddItem(const std::string& type, const TBytes& data, TPlace place,
                               const std::string& contentType) {
  FItems.push_back({type, contentType, data, place});
  // The id is the item's 1-based position in FItems.
  return static_cast<uint32_t>(FItems.size());
}

TBytes THeifBuilder::Meta(int64_t mdatDataStart) const {
  std::vector<TBytes> entries;
  std::vector<TItemLocation> locations;
  TBytes idat, mdat;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TItem& item = FItems[i];
    const uint32_t id = static_cast<uint32_t>(i + 1);
    entries.push_back(ItemInfoEntry(InfeVersion, id, item.Type, item.ContentType));
    TItemLocation location;
    location.Id = id;
    if (item.Place == InIdat) {
      location.Method = 1;
      // Method 1 offsets count from the start of the idat data, so each idat item starts where the
      // earlier ones end.
      location.Extents = {{idat.size(), item.Data.size()}};
      idat = idat + item.Data;
    } else {
      // mdat offsets are absolute in the file: mdatDataStart plus the bytes of the earlier mdat
      // items.
      location.Extents = {{static_cast<uint64_t>(mdatDataStart) + mdat.size(), item.Data.size()}};
      mdat = mdat + item.Data;
    }
    locations.push_back(location);
  }
  // The hdlr holds a pre-defined 0, handler "pict", 12 reserved zero bytes and an empty name; pitm
  // names item 1 the primary item.
  TBytes children = FullBox("hdlr", 0, 0, Be32(0) + BytesOf("pict") + TBytes(12, 0) + NulText("")) +
                    FullBox("pitm", 0, 0, Be16(1)) + ItemInfoBox(entries) +
                    ItemLocationBox(IlocVersion, Sizes, locations);
  // idat is added only when some item lives there, and it is meta's last child.
  if (!idat.empty()) children = children + Box("idat", idat);
  return FullBox("meta", 0, 0, children);
}

int64_t THeifBuilder::MetaEnd() const {
  // The meta box's size does not depend on the offsets it holds.
  return static_cast<int64_t>((FileTypeBox(FMajor, FCompatible) + Meta(0)).size());
}

TBytes THeifBuilder::File() const {
  TBytes mdat;
  for (const TItem& item : FItems) {
    if (item.Place == InMdat) mdat = mdat + item.Data;
  }
  // MetaEnd() is where the mdat box begins; 8 more skip its header to its first data byte.
  TBytes file = FileTypeBox(FMajor, FCompatible) + Meta(MetaEnd() + 8);
  if (!mdat.empty()) file = file + Box("mdat", mdat);
  return file;
}

int64_t THeifBuilder::ItemStart(uint32_t id) const {
  // idat is the meta box's last box; the mdat follows the meta box.
  int64_t idatAt = MetaEnd(), mdatAt = MetaEnd() + 8;
  for (const TItem& item : FItems) {
    if (item.Place == InIdat) idatAt -= static_cast<int64_t>(item.Data.size());
  }
  // Each earlier item moves the start in its own place: with idat items of 10 and 5 bytes around
  // an mdat item of 20, the third starts at MetaEnd - 15 + 10 and the second at MetaEnd + 8.
  for (uint32_t i = 0; i + 1 < id; ++i)
    (FItems[i].Place == InIdat ? idatAt : mdatAt) += static_cast<int64_t>(FItems[i].Data.size());
  return FItems[id - 1].Place == InIdat ? idatAt : mdatAt;
}

TBytes Cr3File(const TBytes& cmt1, const TBytes& cmt2, const TBytes& cmt4, const std::string& xmp) {
  TBytes canon = Box("CNCV", BytesOf("CanonCR3_001/00.09.00/00.00.00"));
  if (!cmt1.empty()) canon = canon + Box("CMT1", cmt1);
  if (!cmt2.empty()) canon = canon + Box("CMT2", cmt2);
  // CMT3 is always written, as 16 zero bytes; the other CMT boxes only when not empty.
  canon = canon + Box("CMT3", TBytes(16, 0));
  if (!cmt4.empty()) canon = canon + Box("CMT4", cmt4);
  // moov holds the UUID box with these children, then a movie header with zero times.
  TBytes file = FileTypeBox("crx ", {"crx ", "isom"}) +
                Box("moov", UuidBox(CanonBoxUuid, canon) + MovieHeader(0, 0, 0));
  if (!xmp.empty()) file = file + UuidBox(XmpUuid, BytesOf(xmp));
  return file + Box("mdat", TBytes(32, 0xEE));
}

TBytes MovieHeader(uint8_t version, uint64_t creation, uint64_t modification) {
  const int timeSize = version == 1 ? 8 : 4;
  // times, time scale, duration, then rate, volume, matrix, predefined fields, next track ID
  TBytes data = BigEndian(creation, timeSize) + BigEndian(modification, timeSize) + Be32(600) +
                BigEndian(0, timeSize) + TBytes(80, 0);
  return FullBox("mvhd", version, 0, data);
}

TBytes DataBox(const std::string& text) { return Box("data", Be32(1) + Be32(0) + BytesOf(text)); }

TBytes AppleMetadata(const std::vector<std::pair<std::string, std::string>>& keysAndTexts) {
  TBytes keys = Be32(static_cast<uint32_t>(keysAndTexts.size()));
  TBytes list;
  uint32_t index = 0;
  for (const auto& [key, text] : keysAndTexts) {
    // Each key entry counts its own 8 bytes of size and namespace: a 5-byte key gives 13.
    keys = keys + Be32(static_cast<uint32_t>(8 + key.size())) + BytesOf("mdta") + BytesOf(key);
    // Items are named by their key's 1-based index, so the first text goes to key 1.
    list = list + Box(++index, DataBox(text));
  }
  // This meta is a plain box, unlike the full meta box that THeifBuilder writes.
  return Box("meta",
             FullBox("hdlr", 0, 0, Be32(0) + BytesOf("mdta") + TBytes(12, 0) + NulText("")) +
                 FullBox("keys", 0, 0, keys) + Box("ilst", list));
}

TBytes UserDataText(const std::string& type, const std::string& text) {
  constexpr uint16_t LanguageEnglish = 0x15C7;
  // The length is the text's byte count cut to 16 bits.
  return Box(type,
             Be16(static_cast<uint16_t>(text.size())) + Be16(LanguageEnglish) + BytesOf(text));
}
