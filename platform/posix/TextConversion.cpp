#include "platform/TextConversion.h"

std::string LegacyTextToUtf8(const std::string& text) { return text; }
