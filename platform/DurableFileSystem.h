// The system calls under TDurableFile, one backend per platform. Each returns 0 or the system's
// error code, which DurableErrorText turns into its text.
#pragma once

#include <cstdint>
#include <string>

// Creates and opens path for writing; fails when it exists.
int DurableCreate(const std::string& path, intptr_t& handle);
// Writes all size bytes, retrying short writes.
int DurableWrite(intptr_t handle, const char* data, size_t size);
// Forces the file's data to the disk (fsync / FlushFileBuffers).
int DurableSync(intptr_t handle);
// Forces the folder entry of a new file to the disk, where the system needs it.
int DurableSyncFolderOf(const std::string& path);
void DurableClose(intptr_t handle);
std::string DurableErrorText(int code);
