#include "tests/support/ContainerBuilder.h"

#include <array>

namespace {

TBytes Be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

TBytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

uint32_t Crc32(const TBytes& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Writes deflate bits, least significant first; Huffman codes go most significant first.
class TBitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  TBytes Done() {
    if (FCount > 0) FOut.push_back(FByte);
    return FOut;
  }

 private:
  void Bit(uint32_t bit) {
    FByte = static_cast<uint8_t>(FByte | bit << FCount);
    if (++FCount == 8) {
      FOut.push_back(FByte);
      FByte = 0;
      FCount = 0;
    }
  }
  TBytes FOut;
  uint8_t FByte = 0;
  int FCount = 0;
};

// The zlib header of a deflate stream with a 32 KiB window and no dictionary.
const TBytes ZlibHeader = {0x78, 0x01};

}  // namespace

TBytes PngChunk(const std::string& type, const TBytes& data) {
  const TBytes typed = BytesOf(type) + data;
  return Be32(static_cast<uint32_t>(data.size())) + typed + Be32(Crc32(typed));
}

TBytes PngFile(const std::vector<TBytes>& chunks) {
  // IHDR: 1 x 1, 8-bit greyscale.
  TBytes out = TBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'} +
               PngChunk("IHDR", Be32(1) + Be32(1) + TBytes{8, 0, 0, 0, 0});
  for (const TBytes& chunk : chunks) out = out + chunk;
  return out + PngChunk("IEND", {});
}

TBytes PngText(const std::string& keyword, const TBytes& text) {
  return BytesOf(keyword) + TBytes{0} + text;
}

TBytes PngCompressedText(const std::string& keyword, const TBytes& zlib) {
  return BytesOf(keyword) + TBytes{0, 0} + zlib;
}

TBytes PngInternationalText(const std::string& keyword, bool compressed, const TBytes& text) {
  return BytesOf(keyword) + TBytes{0, static_cast<uint8_t>(compressed ? 1 : 0), 0, 0, 0} + text;
}

TBytes RawProfile(const std::string& name, const TBytes& bytes) {
  static constexpr char Hex[] = "0123456789abcdef";
  static constexpr size_t DigitsPerLine = 72;
  std::string text = "\n" + name + "\n" +
                     std::string(8 - std::to_string(bytes.size()).size(), ' ') +
                     std::to_string(bytes.size()) + "\n";
  for (size_t i = 0; i < bytes.size(); ++i) {
    text += Hex[bytes[i] >> 4];
    text += Hex[bytes[i] & 0x0F];
    if ((i + 1) % (DigitsPerLine / 2) == 0 || i + 1 == bytes.size()) text += '\n';
  }
  return BytesOf(text);
}

TBytes ZlibStored(const TBytes& bytes) {
  static constexpr size_t MaxStored = 65535;
  TBytes out = ZlibHeader;
  size_t at = 0;
  do {
    const size_t length = std::min(MaxStored, bytes.size() - at);
    const bool last = at + length == bytes.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00, then the byte boundary
    const uint16_t len = static_cast<uint16_t>(length);
    out = out + TBytes{static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                       static_cast<uint8_t>(~len), static_cast<uint8_t>(~len >> 8)};
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < bytes.size());
  return out + TBytes{0, 0, 0, 0};  // Adler-32, not checked by the reader
}

TBytes ZlibRun(uint8_t byte, uint32_t count) {
  static constexpr uint32_t LongestLength = 258;
  TBitWriter bits;
  bits.Bits(1, 1);  // BFINAL
  bits.Bits(1, 2);  // BTYPE 01: fixed codes
  // Literals 0-143 are the 8-bit codes 0x30 up, 144-255 the 9-bit codes 0x190 up.
  byte < 144 ? bits.Code(0x30u + byte, 8) : bits.Code(0x190u + byte - 144, 9);
  uint32_t left = count - 1;
  for (; left >= LongestLength; left -= LongestLength) {
    bits.Code(0xC5, 8);  // length symbol 285 (258 bytes): codes 280-287 are 0xC0 up
    bits.Code(0, 5);     // distance code 0: distance 1
  }
  for (; left > 0; --left)
    byte < 144 ? bits.Code(0x30u + byte, 8) : bits.Code(0x190u + byte - 144, 9);
  bits.Code(0, 7);  // end of block, symbol 256
  return ZlibHeader + bits.Done() + TBytes{0, 0, 0, 0};
}

TBytes WebpChunk(const std::string& fourcc, const TBytes& data) {
  TBytes out = BytesOf(fourcc) + Le32(static_cast<uint32_t>(data.size())) + data;
  if (data.size() % 2 == 1) out.push_back(0);
  return out;
}

TBytes WebpFile(const std::vector<TBytes>& chunks) {
  TBytes body = BytesOf("WEBP");
  for (const TBytes& chunk : chunks) body = body + chunk;
  return BytesOf("RIFF") + Le32(static_cast<uint32_t>(body.size())) + body;
}

TBytes WithMagic(TBytes tiff, uint16_t magic) {
  const bool intel = tiff[0] == 'I';
  tiff[2] = static_cast<uint8_t>(intel ? magic : magic >> 8);
  tiff[3] = static_cast<uint8_t>(intel ? magic >> 8 : magic);
  return tiff;
}

TBytes RafFile(const TBytes& jpeg) {
  static constexpr uint32_t HeaderSize = 92;
  TBytes header = BytesOf("FUJIFILMCCD-RAW 0201FF383501") + BytesOf("X-T1");
  header.resize(84, 0);
  header = header + Be32(HeaderSize) + Be32(static_cast<uint32_t>(jpeg.size()));
  return header + jpeg + TBytes(16, 0x5A);
}

std::string XmpPacket(const std::string& body) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
         body +
         "\n </rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";
}

TBytes JpegWithApp1(const std::vector<TBytes>& payloads) {
  TBytes out{0xFF, 0xD8};
  for (const TBytes& payload : payloads)
    out = out + TBytes{0xFF, 0xE1} + Be16(static_cast<uint16_t>(2 + payload.size())) + payload;
  // A tiny scan: SOS with its header, one byte of data, EOI.
  return out + TBytes{0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0xFF, 0xD9};
}

TBytes XmpApp1(const std::string& packet) {
  return BytesOf("http://ns.adobe.com/xap/1.0/") + TBytes{0} + BytesOf(packet);
}
