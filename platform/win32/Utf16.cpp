#include "platform/win32/Utf16.h"

#include <windows.h>

#include <cstdint>

#include "platform/TextConversion.h"

namespace {

std::wstring ToUtf16(const std::string& text, DWORD flags) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), result.data(),
                      length);
  return result;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The three-byte form of a surrogate at text[at], ED A0..BF 80..BF, as SystemNameToUtf8 writes
// an unpaired one; its code unit in unit.
bool SurrogateFormAt(const std::string& text, size_t at, wchar_t& unit) {
  if (text.size() - at < 3) return false;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
  if (byte(0) != 0xED || byte(1) < 0xA0 || byte(1) > 0xBF || !IsContinuationByte(text[at + 2]))
    return false;
  unit = static_cast<wchar_t>(0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
  return true;
}

}  // namespace

std::wstring Utf8ToUtf16(const std::string& text) { return ToUtf16(text, 0); }

bool Utf8ToUtf16Exact(const std::string& text, std::wstring& wide) {
  wide = ToUtf16(text, MB_ERR_INVALID_CHARS);
  return wide.empty() == text.empty();
}

std::string Utf16ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string result(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length,
                      nullptr, nullptr);
  return result;
}

std::string SystemNameToUtf8(const std::wstring& name) {
  // Written out rather than through WideCharToMultiByte, which can only refuse or substitute.
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = name[i];
    if (IsHighSurrogate(c) && i + 1 < name.size() && IsLowSurrogate(name[i + 1])) {
      AppendUtf8(out, 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) +
                          (static_cast<uint32_t>(name[i + 1]) - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, static_cast<uint32_t>(c));
    }
  }
  return out;
}

std::wstring Utf8ToSystemName(const std::string& text) {
  // The system converts the runs between surrogate forms, as the lenient conversion does.
  std::wstring wide;
  size_t run = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    wchar_t unit;
    if (!SurrogateFormAt(text, at, unit)) continue;
    wide += ToUtf16(text.substr(run, at - run), 0);
    wide += unit;
    at += 2;
    run = at + 1;
  }
  wide += ToUtf16(text.substr(run), 0);
  return wide;
}
