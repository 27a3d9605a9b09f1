// The system calls under TNewFile, one set per backend: the fault hook, the order of the steps
// and the loop that finishes short writes are written once, in NewFile.cpp, above them. Each call
// that fails stores the system's reason in *why, when why is not null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/NewFile.h"

namespace NewFileBackend {

// Creates path for writing, shared for reading, with the attributes kept when there are any.
TCreateResult Create(const std::string& path, const TKeptAttributes& kept, intptr_t& handle,
                     std::string* why);
// One write of up to size bytes at the end of the file; written tells how many went out.
bool Write(intptr_t handle, const char* data, size_t size, size_t& written, std::string* why);
// The system's reason for a write that wrote nothing: the disk is full.
std::string WroteNothingReason();
bool Flush(intptr_t handle, std::string* why);
bool Close(intptr_t handle, std::string* why);
// Puts the entries of folder (a path that ends in a separator, or "" for the current folder)
// on the disk.
bool SyncFolder(const std::string& folder, std::string* why);

}  // namespace NewFileBackend
