#include "platform/ByteSource.h"

int32_t TMemorySource::View(int64_t offset, int32_t count, const uint8_t*& bytes) {
  if (offset < 0 || count <= 0 || static_cast<uint64_t>(offset) >= FBytes.size()) return 0;
  const uint64_t available = FBytes.size() - static_cast<uint64_t>(offset);
  bytes = FBytes.data() + offset;
  return available < static_cast<uint64_t>(count) ? static_cast<int32_t>(available) : count;
}

int32_t TSubSource::View(int64_t offset, int32_t count, const uint8_t*& bytes) {
  // Checked by subtraction: neither sum may pass the 64-bit range.
  if (offset < 0 || count <= 0 || offset >= FLength || offset > INT64_MAX - FStart) return 0;
  if (count > FLength - offset) count = static_cast<int32_t>(FLength - offset);
  return FSource.View(FStart + offset, count, bytes);
}
