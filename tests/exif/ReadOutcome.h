// Runs ReadExifData on bytes in memory and names the outcome.
#pragma once

#include <string>

#include "exif/kxExifStream.h"
#include "platform/Exception.h"
#include "tests/support/JpegBuilder.h"

// "true", "false", or "error: " and the message of the exception that left ReadExifData.
inline std::string ReadOutcome(const TBytes& file, TStringList& list) {
  TMemorySource source(file);
  TTagListSink sink(list);
  try {
    return ReadExifData(source, sink) ? "true" : "false";
  } catch (const Exception& e) {
    return "error: " + e.Message();
  }
}

inline std::string ReadOutcome(const TBytes& file) {
  TStringList list;
  return ReadOutcome(file, list);
}

inline std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}
