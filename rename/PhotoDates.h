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
  // The first directory's chain is damaged: the walk that stops at damage gives nothing, for
  // the reason in Unreadable ("the EXIF data cannot be read (Out of bounds)").
  bool DamagedAtTop = false;
  std::string Unreadable;
  // The camera, as EXIF names it.
  std::string Make, Model;
  // Each date as the file gives it; a moment with an empty Text is a date the file lacks.
  const TMoment& Of(TDateTag tag) const { return FDates[static_cast<size_t>(tag)]; }
  TMoment& Of(TDateTag tag) { return FDates[static_cast<size_t>(tag)]; }
  // For a date that only reading past damage gave ("read despite a damaged Exif directory"),
  // what was passed over; "" for a date that the walk which stops at damage reads too. Such a
  // date must be a valid calendar date to count.
  const std::string& DamageNote(TDateTag tag) const { return FNotes[static_cast<size_t>(tag)]; }
  std::string& DamageNote(TDateTag tag) { return FNotes[static_cast<size_t>(tag)]; }

 private:
  TMoment FDates[3];  // by TDateTag
  std::string FNotes[3];
};

// Opens the file, reads it by the format its content (or, failing that, its name) says, and
// gives its dates. Reads past damaged entries and directories: a date read whole counts, and
// the note says what was passed over. Nothing the file holds makes it raise.
TPhotoDates ReadPhotoDates(const std::string& path);

// The stem a moment gives by default: its text with every ":" turned into "-".
std::string DefaultStem(const TMoment& moment);

// The first date of order that can name the photo, in chosen, with its damage note in note;
// false with the reasons of every date tried ("DateTimeOriginal is missing, DateTime is all
// zero") in why, or, for a file whose first directory is damaged and that gave none, that its
// EXIF cannot be read.
bool ChooseDate(const TPhotoDates& dates, const std::vector<TDateTag>& order, TMoment& chosen,
                std::string& note, std::string& why);
