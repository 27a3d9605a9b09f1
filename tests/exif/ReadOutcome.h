// Runs ReadExifData on bytes written to a temporary file and names the outcome.
#pragma once

#include <string>

#include "exif/kxExifStream.h"
#include "platform/Exception.h"
#include "tests/support/TempDir.h"

// "true", "false", or "error: " and the message of the exception that left ReadExifData.
inline std::string ReadOutcome(const TBytes& file, TStringList& list) {
  TTempDir dir;
  const std::string path = dir.Write("photo.jpg", file);
  try {
    return ReadExifData(path, list) ? "true" : "false";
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
