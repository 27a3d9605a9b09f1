// What the fuzz targets share: a scratch folder of their own for the files they write, and the
// one way they report a finding (a message, then abort, so libFuzzer keeps the input).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The scratch folder, ending in "/": created on first use (in /dev/shm when there is one),
// removed when the process ends.
const std::string& ScratchFolder();

// Writes bytes to the file at path, replacing it.
void WriteBytes(const std::string& path, const uint8_t* data, size_t size);
void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);

// Prints "finding: " what, the detail, and aborts.
[[noreturn]] void Finding(std::string_view what, std::string_view detail = {});

// Bytes as printable text for a finding's message: control and high bytes as \xNN.
std::string Printable(std::string_view bytes);
