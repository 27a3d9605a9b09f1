// UTF-8 inside, UTF-16 at the Windows edge. Texts shown to the user convert leniently; paths and
// names convert exactly, so a name never turns into another name on its way to or from the disk.
#pragma once

#include <string>

// Lenient, for texts that are only shown: an invalid sequence becomes U+FFFD.
std::wstring Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::wstring& text);

// Exact: false, and wide left empty, when text is not valid UTF-8 (MB_ERR_INVALID_CHARS).
bool Utf8ToUtf16Exact(const std::string& text, std::wstring& wide);

// A name or path that the system handed out, as UTF-8. Valid UTF-16 gives its UTF-8; an unpaired
// surrogate keeps its own three-byte form (ED A0..BF xx), which is not valid UTF-8, so every
// exact conversion refuses the name: nothing can open or rename another file in its place.
std::string SystemNameToUtf8(const std::wstring& name);

// The way back, for a text that returns to the system as it came (an edit box's text, which may
// be such a name): SystemNameToUtf8(Utf8ToSystemName(t)) == t for every t it gave. Valid UTF-8
// and the three-byte forms of surrogates convert exactly; any other byte that is no UTF-8
// becomes U+FFFD.
std::wstring Utf8ToSystemName(const std::string& text);
