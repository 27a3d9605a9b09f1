// Wildcard matching of one entry name against a mask, as a directory search does it.
#pragma once

#include <string_view>

// "*" matches any run of bytes, "?" any one byte; ASCII letters match without regard to case.
bool MatchesMask(std::string_view name, std::string_view mask);

// Whether an entry with attribute word attr passes a search's attribute filter: hidden, system,
// volume-label and directory entries are found only when the filter holds their bit.
bool PassesAttributeFilter(unsigned attr, unsigned filter);
