#include "platform/IniFile.h"

#include <string_view>

#include "platform/FileReplace.h"
#include "platform/StringList.h"
#include "platform/TextConversion.h"

namespace {

// Lines that a write adds take the line ending of the file they go into; a new file, or one
// without any line ending, takes the platform's own.
#ifdef _WIN32
constexpr std::string_view PlatformLineEnding = "\r\n";
#else
constexpr std::string_view PlatformLineEnding = "\n";
#endif

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the file: its text is [Begin, End), without the line ending ("\n" or "\r\n");
// the next line begins at Next. The last line may have no ending.
struct TLine {
  size_t Begin;
  size_t End;
  size_t Next;
  bool HasEnding;
};

// Calls onLine for each line in order while it returns true. A UTF-8 byte order mark at the
// start of the file is no part of the first line.
template <class OnLine>
void ForEachLine(std::string_view content, OnLine onLine) {
  size_t pos = content.substr(0, Utf8ByteOrderMark.size()) == Utf8ByteOrderMark
                   ? Utf8ByteOrderMark.size()
                   : 0;
  while (pos < content.size()) {
    const size_t newLine = content.find('\n', pos);
    TLine line{pos, content.size(), content.size(), newLine != std::string_view::npos};
    if (line.HasEnding) {
      line.End = newLine;
      line.Next = newLine + 1;
    }
    if (line.End > line.Begin && content[line.End - 1] == '\r') --line.End;
    if (!onLine(line)) return;
    pos = line.Next;
  }
}

// Where a key stands in the file, or where it would go.
struct TKeySpot {
  bool SectionFound = false;
  // A new key of the section goes here: after the section's last entry, else after its header.
  size_t InsertAt = 0;
  bool InsertAfterUnendedLine = false;  // the line before InsertAt is the last and has no ending
  bool KeyFound = false;
  size_t ValueBegin = 0;  // right after the key's "="
  size_t LineEnd = 0;     // the end of the key's line, before its line ending
};

// Finds the first key named ident in the first section named section. A section runs from its
// header ("[" name "]", blanks around the name ignored) to the next header; its entries are its
// lines that are neither blank nor comments (";"), and a key is an entry with a "=".
TKeySpot FindKey(std::string_view content, std::string_view section, std::string_view ident) {
  TKeySpot spot;
  bool inSection = false;
  ForEachLine(content, [&](const TLine& line) {
    const std::string_view text = Trim(content.substr(line.Begin, line.End - line.Begin));
    if (!text.empty() && text.front() == '[') {
      const size_t close = text.find(']');
      if (close == std::string_view::npos) return true;  // neither a header nor a key
      if (inSection) return false;
      inSection = SameTextIgnoringCase(Trim(text.substr(1, close - 1)), section);
      if (inSection) {
        spot.SectionFound = true;
        spot.InsertAt = line.Next;
        spot.InsertAfterUnendedLine = !line.HasEnding;
      }
      return true;
    }
    if (!inSection || text.empty() || text.front() == ';') return true;
    spot.InsertAt = line.Next;
    spot.InsertAfterUnendedLine = !line.HasEnding;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos ||
        !SameTextIgnoringCase(Trim(text.substr(0, equals)), ident))
      return true;
    spot.KeyFound = true;
    spot.ValueBegin = static_cast<size_t>(text.data() - content.data()) + equals + 1;
    spot.LineEnd = line.End;
    return false;
  });
  return spot;
}

std::string_view LineEndingOf(std::string_view content) {
  const size_t newLine = content.find('\n');
  if (newLine == std::string_view::npos) return PlatformLineEnding;
  return newLine > 0 && content[newLine - 1] == '\r' ? "\r\n" : "\n";
}

// Cuts text to at most maxLength bytes without splitting a UTF-8 sequence.
std::string CutToLength(std::string text, size_t maxLength) {
  if (text.size() <= maxLength) return text;
  size_t cut = maxLength;
  for (int back = 0; back < 3 && cut > 0 && IsContinuationByte(text[cut]); ++back) --cut;
  text.resize(cut);
  return text;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The run-time string-to-integer conversion: leading blanks, an optional sign, then decimal
// digits that fit in 32 signed bits, or hexadecimal digits after "$", "x" or "X" that fit in 32
// bits, taken as a signed 32-bit value. The whole text must convert.
bool StrToInt32(std::string_view text, int32_t& result) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  if (i == text.size()) return false;
  const int base = hex ? 16 : 10;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0 || digit >= base) return false;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > (hex ? 0xFFFFFFFFu : 0x80000000u)) return false;
  }
  if (!hex && !negative && value > 0x7FFFFFFF) return false;
  // Two's complement: hexadecimal FFFFFFFF is -1, and a sign negates the 32-bit value.
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = 0u - bits;
  result = static_cast<int32_t>(bits);
  return true;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) const {
  std::string content;
  if (ReadWholeFile(FFileName, content) != TReadResult::Read) return def;
  const TKeySpot spot = FindKey(content, section, ident);
  if (!spot.KeyFound) return def;
  std::string_view value =
      Trim(std::string_view(content).substr(spot.ValueBegin, spot.LineEnd - spot.ValueBegin));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  std::string text(value);
  // A value that is no UTF-8 was written in the legacy code page, as older versions did.
  if (!IsValidUtf8(text)) text = LegacyTextToUtf8(text);
  return CutToLength(std::move(text), MaxValueLength);
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                              int32_t def) const {
  std::string text = ReadString(section, ident, std::string());
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.replace(0, 2, "$");  // in place: "$" + substr trips a false -Wrestrict in GCC 12
  int32_t result;
  return StrToInt32(text, result) ? result : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
  if (HasLineBreak(section) || section.find(']') != std::string::npos || HasLineBreak(ident) ||
      ident.find('=') != std::string::npos || HasLineBreak(value))
    throw EIniFileException(FFileName);
  std::string content;
  if (ReadWholeFile(FFileName, content) == TReadResult::Failed) throw EIniFileException(FFileName);

  const TKeySpot spot = FindKey(content, section, ident);
  const std::string_view ending = LineEndingOf(content);
  if (spot.KeyFound) {
    content.replace(spot.ValueBegin, spot.LineEnd - spot.ValueBegin, value);
  } else if (spot.SectionFound) {
    std::string line = spot.InsertAfterUnendedLine ? std::string(ending) : std::string();
    line.append(ident).append("=").append(value).append(ending);
    content.insert(spot.InsertAt, line);
  } else {
    if (!content.empty() && content.back() != '\n') content.append(ending);
    content.append("[").append(section).append("]").append(ending);
    content.append(ident).append("=").append(value).append(ending);
  }
  if (!ReplaceFileAtomically(FFileName, content)) throw EIniFileException(FFileName);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
  WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}
