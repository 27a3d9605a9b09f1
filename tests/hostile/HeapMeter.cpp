#include "tests/hostile/HeapMeter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in a header in front of it, so that delete can count it off.
constexpr std::size_t HeaderSize = alignof(std::max_align_t);
// Requests beyond this are refused: a reader that asks for more has failed the measurement
// already, and the machine is spared the attempt.
constexpr std::size_t RefuseAbove = std::size_t{4} << 30;

std::size_t LiveBytes = 0;
std::size_t PeakBytes = 0;
std::size_t Blocks = 0;

void* Allocate(std::size_t size) noexcept {
  if (size > RefuseAbove || LiveBytes + size > RefuseAbove) {
    if (LiveBytes + size > PeakBytes) PeakBytes = LiveBytes + size;
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + HeaderSize));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  ++Blocks;
  LiveBytes += size;
  if (LiveBytes > PeakBytes) PeakBytes = LiveBytes;
  return block + HeaderSize;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(p) - HeaderSize;
  LiveBytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace HeapMeter {
std::size_t Live() { return LiveBytes; }
std::size_t Peak() { return PeakBytes; }
void ResetPeak() { PeakBytes = LiveBytes; }
std::size_t Allocations() { return Blocks; }
}  // namespace HeapMeter

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
