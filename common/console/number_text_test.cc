// Numbers as the programs write them: integers, and reals at the edges of the sixteen digits,
// the point and the D exponent, out to the largest and smallest doubles.

#include "common/console/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

namespace tk {
namespace {

TEST(NumberText, Integers) {
  const struct {
    int value;
    std::string text;
  } cases[] = {
      {53, " 53 "},  {-1, "-1 "},        {0, " 0 "},          {7, " 7 "},
      {-10, "-10 "}, {32767, " 32767 "}, {-32768, "-32768 "}, {362, " 362 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_text(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumberText, RealsRoundedToSixteenDigits) {
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {1234, " 1234 "},
      {-2.5, "-2.5 "},
      {0.5, " .5 "},
      {-0.25, "-.25 "},
      {32768, " 32768 "},
      {-32768, "-32768 "},
      {1234.5678, " 1234.5678 "},
      {0.0001, " .0001 "},
      {1.5e-17, " 1.5D-17 "},
      {1e16, " 1D+16 "},
      {1e15, " 1000000000000000 "},
      {1.0 / 3, " .3333333333333333 "},
      {2.0 / 3, " .6666666666666666 "},
      {0.0, " 0 "},
      {-0.0, " 0 "},
      {100, " 100 "},
      {12345.678, " 12345.678 "},
      {12345678.9, " 12345678.9 "},
      {0.1, " .1 "},
      // The double nearest 0.3 lies below it; its sixteen digits round up to .3.
      {0.3, " .3 "},
      {0.1 + 0.2, " .3 "},
      {1.5e-5, " .000015 "},
      // Sixteen digits after the point at most: 1e-16 still fits, 1.5e-16 does not.
      {1e-16, " .0000000000000001 "},
      {1.5e-16, " 1.5D-16 "},
      {1e-17, " 1D-17 "},
      {9999999999999998.0, " 9999999999999998 "},
      {99999999999999999.0, " 1D+17 "},
      {123456789012345680.0, " 1.234567890123457D+17 "},
      {-1e22, "-1D+22 "},
      {1e100, " 1D+100 "},
      {-1.25e-100, "-1.25D-100 "},
      {2.5e-7, " .00000025 "},
      {123456789.125, " 123456789.125 "},
      // Exact halves between two sixteen-digit texts go to the even one.
      {1234567890123456.5, " 1234567890123456 "},
      {1234567890123457.5, " 1234567890123458 "},
      {1234567890123456.25, " 1234567890123456 "},
      {1234567890123456.75, " 1234567890123457 "},
      {-1234567890123455.5, "-1234567890123456 "},
      {std::numeric_limits<double>::max(), " 1.797693134862316D+308 "},
      {std::numeric_limits<double>::lowest(), "-1.797693134862316D+308 "},
      {std::numeric_limits<double>::min(), " 2.225073858507201D-308 "},
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324 "},
      {std::bit_cast<double>(std::uint64_t{0x40C81CD6C8B43958}), " 12345.678 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_text(c.value), c.text) << "value " << c.text;
  }
}

}  // namespace
}  // namespace tk
