// The read and choose stages of the planned run: each photo's dates read once into moments,
// whatever its format, and the date of the run's list that names it.
#pragma once

#include <string>
#include <vector>

#include "exif/Moment.h"

// What one file says about its time.
struct TPhotoDates {
  // Why the file cannot be read; "" when it was read.
  std::string Problem;
  // Each date as the file gives it; a moment with an empty Text is a date the file lacks.
  const TMoment& Of(TDateTag tag) const { return FDates[static_cast<size_t>(tag)]; }
  TMoment& Of(TDateTag tag) { return FDates[static_cast<size_t>(tag)]; }

 private:
  TMoment FDates[3];  // by TDateTag
};

// Opens the file, reads it by the format its content (or, failing that, its name) says, and
// gives its dates. Nothing the file holds makes it raise.
TPhotoDates ReadPhotoDates(const std::string& path);

// The stem a moment gives by default: its text with every ":" turned into "-".
std::string DefaultStem(const TMoment& moment);

// The first date of order that can name the photo, in chosen; false with the reasons of every
// date tried ("DateTimeOriginal is missing, DateTime is all zero") in why.
bool ChooseDate(const TPhotoDates& dates, const std::vector<TDateTag>& order, TMoment& chosen,
                std::string& why);
