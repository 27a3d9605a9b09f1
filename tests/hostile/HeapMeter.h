// Counts the bytes and blocks that operator new hands out in this program, so that a
// measurement can report the peak of live heap memory that one piece of work reached, or that
// it allocated nothing.
#pragma once

#include <cstddef>

namespace HeapMeter {

// Bytes allocated through operator new and not yet freed.
std::size_t Live();
// The highest value of Live() since the last ResetPeak(), requests refused included.
std::size_t Peak();
// Starts a measurement: the peak becomes the present live size.
void ResetPeak();
// The number of blocks operator new has handed out so far.
std::size_t Allocations();

}  // namespace HeapMeter
