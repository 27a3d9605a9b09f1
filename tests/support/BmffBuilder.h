// Builds ISO base media files box by box, so that each container reader's test shows the boxes
// it depends on: HEIF files with items (an Exif item from TExifBuilder::Tiff()), CR3 box trees
// and QuickTime movie boxes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/JpegBuilder.h"

using TUuidBytes = std::array<uint8_t, 16>;
extern const TUuidBytes CanonBoxUuid;  // 85c0b687-820f-11e0-8111-f4ce462b6a48
extern const TUuidBytes XmpUuid;       // be7acfcb-97a9-42e8-9c71-999491e3afac

TBytes Be32(uint32_t v);
TBytes Be64(uint64_t v);
// Text and its closing NUL.
TBytes NulText(const std::string& text);

// A box with a 32-bit size; type is four bytes ("\251day" for the copyright-sign types).
TBytes Box(const std::string& type, const TBytes& data);
// A box whose type is a number: an item of Apple's item list, named by its key's index.
TBytes Box(uint32_t type, const TBytes& data);
TBytes FullBox(const std::string& type, uint8_t version, uint32_t flags, const TBytes& data);
// A box whose size is in the 64-bit field (size field 1).
TBytes LargeBox(const std::string& type, const TBytes& data);
TBytes UuidBox(const TUuidBytes& uuid, const TBytes& data);
TBytes FileTypeBox(const std::string& major, const std::vector<std::string>& compatible);

// Where each top-level box of a whole file ends: a file cut there is a whole file of fewer
// boxes.
std::vector<size_t> TopLevelBoxEnds(const TBytes& file);

// HEIF items.
TBytes ItemInfoEntry(uint8_t version, uint32_t id, const std::string& type,
                     const std::string& contentType = "", uint16_t protection = 0);
// An item info box of the entries, counting count of them (version 0 for counts below 65536).
TBytes ItemInfoBox(const std::vector<TBytes>& entries, uint32_t count);
TBytes ItemInfoBox(const std::vector<TBytes>& entries);
struct TExtent {
  uint64_t Offset = 0, Length = 0;
};
struct TItemLocation {
  uint32_t Id = 0;
  uint8_t Method = 0;  // construction method: 0 file, 1 idat, 2 item
  uint16_t DataReference = 0;
  uint64_t BaseOffset = 0;
  std::vector<TExtent> Extents;
};
struct TLocationSizes {
  uint8_t Offset = 4, Length = 4, BaseOffset = 0, Index = 0;
};
// An item location box; count, when given, replaces the number of items.
TBytes ItemLocationBox(uint8_t version, const TLocationSizes& sizes,
                       const std::vector<TItemLocation>& items,
                       std::optional<uint32_t> count = std::nullopt);
// An Exif item's bytes: the 4-byte offset to the TIFF header, "Exif" 00 00 when exifMarker
// (the offset is then 6), the TIFF structure.
TBytes ExifItem(const TBytes& tiff, bool exifMarker = true);

// A HEIF file: ftyp, meta (hdlr, pitm, iinf, iloc, idat), then an mdat with the items kept in
// the file, so that the last of them ends the file.
class THeifBuilder {
 public:
  enum TPlace { InIdat, InMdat };
  explicit THeifBuilder(std::string major = "heic",
                        std::vector<std::string> compatible = {"mif1", "heic"})
      : FMajor(std::move(major)), FCompatible(std::move(compatible)) {}

  // Adds an item and returns its id (1, 2, ...); the first one is the primary item.
  uint32_t AddItem(const std::string& type, const TBytes& data, TPlace place,
                   const std::string& contentType = "");
  uint32_t AddExif(const TExifBuilder& exif, TPlace place) {
    return AddItem("Exif", ExifItem(exif.Tiff()), place);
  }
  uint32_t AddXmp(const std::string& packet, TPlace place) {
    return AddItem("mime", BytesOf(packet), place, "application/rdf+xml");
  }

  uint8_t InfeVersion = 2;
  uint8_t IlocVersion = 1;  // 0 has no construction method: every item InMdat
  TLocationSizes Sizes;

  TBytes File() const;
  // Where File() puts the item's first byte.
  int64_t ItemStart(uint32_t id) const;
  // Where File() puts an Exif item's TIFF header.
  int64_t TiffStart(uint32_t id) const { return ItemStart(id) + 4 + 6; }

 private:
  struct TItem {
    std::string Type, ContentType;
    TBytes Data;
    TPlace Place;
  };
  TBytes Meta(int64_t mdatDataStart) const;
  int64_t MetaEnd() const;

  std::string FMajor;
  std::vector<std::string> FCompatible;
  std::vector<TItem> FItems;
};

// A CR3 file: ftyp "crx ", moov (the Canon box with CNCV, CMT1, CMT2, CMT3, CMT4, then a movie
// header), the XMP box when xmp is not empty, an mdat. Empty boxes are left out.
TBytes Cr3File(const TBytes& cmt1, const TBytes& cmt2, const TBytes& cmt4,
               const std::string& xmp = "");

// QuickTime boxes.
// A movie header of version 0 (32-bit times) or 1 (64-bit times), its other fields zero.
TBytes MovieHeader(uint8_t version, uint64_t creation, uint64_t modification);
// Apple's metadata box (moov/meta, a plain box): hdlr 'mdta', keys, and an item list whose
// items hold each key's UTF-8 text in a data box.
TBytes AppleMetadata(const std::vector<std::pair<std::string, std::string>>& keysAndTexts);
// A data box of UTF-8 text (type 1).
TBytes DataBox(const std::string& text);
// QuickTime user data text: 2-byte length, 2-byte language, the text.
TBytes UserDataText(const std::string& type, const std::string& text);
