// Text conversions of the engine that need no window: integers in decimal
// digits, as the accessible values of the scroll and progress bars read.
#include "base/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(DecimalText, GivesTheLibrarysDigitsOverTheWholeRange) {
    const long long cases[] = {0, 7, -1, 10, -10, 100, 2147483647, -2147483648LL, LLONG_MAX, LLONG_MIN};
    for (const long long value : cases)
        EXPECT_EQ(ex::decimalText(value), std::to_wstring(value)) << value;
}

}  // namespace
