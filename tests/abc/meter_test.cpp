/*
 * Checks how the M: and L: fields become a meter and a unit note length, and how a clef name
 * becomes a shift. Each row fills the header of a new ConversionState and calls one reader on it,
 * so no field carries over from the row before.
 */
#include "abc/meter.h"

#include <gtest/gtest.h>

#include "core/fatal_error.h"
#include "support/conversion.h"

namespace stavix {
namespace {

TEST(Meter, ReadsSymbolsAndNumbersModulo256) {
  struct Case {
    const char* meter_field;
    int lower;
    int upper;  // -1: not a numeric meter
  };
  // Numbers are kept modulo 256, so 259/4 reads as 3/4 and 3/256 has a lower number of 0, which is
  // no meter. The lower numbers 98 and 99 coincide with the codes for common and cut time. For
  // 3/100008 the five digits read give 10000 - 39 * 256 = 16.
  const Case cases[] = {
      {"", kNoMeter, -1},     {"C", kCommonTime, -1},  {"c", kCommonTime, -1},
      {"C|", kCutTime, -1},   {"c |", kCutTime, -1},   {"3/4", 4, 3},
      {"6/8", 8, 6},          {"12/8", 8, 12},         {"3/16", 16, 3},
      {"3 / 4", 4, 3},        {" 3/ 4", 4, 3},         {"+3/4", 4, 3},
      {"3/0", kNoMeter, -1},  {"3/256", kNoMeter, -1}, {"2/98", kCommonTime, -1},
      {"2/99", kCutTime, -1}, {"259/4", 4, 3},         {"3/100008", 16, 3},  // only "10000" is read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("meter field '") + c.meter_field + "'");
    ConversionState state;
    state.header.meter_field = c.meter_field;
    const Meter meter = ReadMeter(state.header);
    EXPECT_EQ(meter.lower, c.lower);
    // Symbols and missing meters have no upper number to rely on, so it is compared for numeric
    // meters only.
    if (c.upper >= 0) {
      EXPECT_EQ(meter.upper, c.upper);
    }
  }
}

TEST(Meter, UnreadableMetersStopTheConversion) {
  for (const char* field : {"/4", "3/", "3/x", "x/4", "3/4/4", "C||", "+/4", "2+/8", "(2+x)/8"}) {
    SCOPED_TRACE(field);
    ConversionState state;
    state.header.meter_field = field;
    try {
      ReadMeter(state.header);
      ADD_FAILURE() << "no fatal exit";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.message, "Invalid time signature.");
    }
  }
  // The same error in a whole run must end it with status 1 and leave no output.
  const MemoryRun run = testing::Convert(testing::Tune("M:3/x\nK:C", "CDEF|"));
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.output_left);
  EXPECT_EQ(testing::LastLine(run), "Writing objects...Invalid time signature.");
}

TEST(Meter, UnitLengthComesFromTheLengthFieldOrElseTheMeter) {
  struct Case {
    const char* length_field;
    const char* meter_field;
    int code;  // -1: no note value
  };
  // The codes go up by one with each halving: 1/1 is 1, 1/8 is 4, 1/64 is 7. Without a length
  // field, a meter below 3/4 gives sixteenths: 2/4 and 3/8 yield 5, while 3/4 and 6/8 yield 4. In
  // a length field the lower number decides, so "3/8" and "8" both yield 4.
  const Case cases[] = {
      // From the meter.
      {"", "", 4},
      {"", "C", 4},
      {"", "C|", 4},  // 2/2
      {"", "3/4", 4},
      {"", "4/4", 4},
      {"", "6/8", 4},
      {"", "2/4", 5},
      {"", "3/8", 5},
      {"", "3/0", 4},
      {"", "2/98", 4},
      {"", "2/99", 4},  // read as cut time
      // From the length field, whatever the meter.
      {"1/1", "", 1},
      {"1/2", "", 2},
      {"1/4", "2/4", 3},
      {"1/8", "", 4},
      {"8", "", 4},
      {"3/8", "", 4},
      {"1/16", "", 5},
      {"1 / 16", "", 5},
      {"1/32", "", 6},
      {"1/64", "", 7},
      {"1/8", "none", 4},  // the meter is not read
      // Names no note value.
      {"1/3", "", -1},
      {"1/", "", -1},
      {"c", "", -1},
      {"1/128", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("L:") + c.length_field + " M:" + c.meter_field);
    ConversionState state;
    state.header.length_field = c.length_field;
    state.header.meter_field = c.meter_field;
    const std::optional<std::uint8_t> code = DeriveUnitLength(state.header);
    if (c.code < 0) {
      EXPECT_FALSE(code.has_value());
    } else {
      // This must stop the test if there is no code, because the next line dereferences the
      // optional.
      ASSERT_TRUE(code.has_value());
      EXPECT_EQ(*code, c.code);
    }
  }
}

TEST(Meter, ClefNamesGiveTheClefShift) {
  struct Case {
    const char* name;
    int shift;
  };
  // Case does not matter, and "bas" is enough for bass, so "bassoon" matches while "ba" does not.
  // A leading blank is not skipped: " bass" gives 0, like treble or an empty name.
  const Case cases[] = {{"bass", -2}, {"Bass", -2},  {"BASS", -2}, {"bassoon", -2}, {"alto", -1}, {"Alto", -1},
                        {"tenor", 1}, {"treble", 0}, {"ba", 0},    {"", 0},         {"bas", -2},  {" bass", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReadClefName(Text(c.name)), c.shift) << "'" << c.name << "'";
  }
}

}  // namespace
}  // namespace stavix
