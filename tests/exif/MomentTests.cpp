// Which date texts hold a calendar date and time, and the fields read from them.
#include <gtest/gtest.h>

#include "exif/Moment.h"

namespace {

TEST(Moment, ExifDateTextsAreValidOnlyForRealCalendarMoments) {
  const struct {
    const char* Text;
    bool Valid;
    int Fields[6];
  } rows[] = {
      {"2005:06:12 14:33:01", true, {2005, 6, 12, 14, 33, 1}},
      {"2008:02:29 23:59:59", true, {2008, 2, 29, 23, 59, 59}},
      {"2000:02:29 00:00:00", true, {2000, 2, 29, 0, 0, 0}},
      {"2005:06:12 14:33:01  ", true, {2005, 6, 12, 14, 33, 1}},
      {"1900:02:29 00:00:00", false, {}},
      {"2007:02:29 00:00:00", false, {}},
      {"2005:13:40 25:61:61", false, {}},
      {"0000:00:00 00:00:00", false, {}},
      {"2005:06:12 24:00:00", false, {}},
      {"2005:06:12 14:33:60", false, {}},
      {"2005-06-12 14:33:01", false, {}},
      {"2005:06:12 14:33:01x", false, {}},
      {"2005:06:12", false, {}},
      {" 2005:06:12 14:33:01", false, {}},
      {"", false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text);
    TMoment m;
    m.Text = row.Text;
    ParseExifDateText(m);
    EXPECT_EQ(m.Valid, row.Valid);
    if (!row.Valid) continue;
    const int got[6] = {m.Year, m.Month, m.Day, m.Hour, m.Minute, m.Second};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], row.Fields[i]) << i;
  }
}

}  // namespace
