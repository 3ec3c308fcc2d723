// Settings compare bit for bit: what decides whether a pass's count is still wanted after a
// yield, and whether a worker's count is taken.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "compute/picture_settings.h"

namespace {

struct BitsCase {
    const char* name;
    Extended a, b;
    bool same;
};

const BitsCase kBits[] = {
    {"equal values", -1.2L, -1.2L, true},
    {"zeros of both signs", 0.0L, -0.0L, false},
    {"the next value", 0.25L, 0.25L + 0x1p-65L, false},
    {"a NaN and itself", std::numeric_limits<Extended>::quiet_NaN(),
     std::numeric_limits<Extended>::quiet_NaN(), true},
    {"NaNs of both signs", std::numeric_limits<Extended>::quiet_NaN(),
     -std::numeric_limits<Extended>::quiet_NaN(), false},
};

TEST(ExactExtended, ComparesTheEightyBits)
{
    for (const BitsCase& c : kBits) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TExactExtended(c.a) == TExactExtended(c.b), c.same);
        TPictureSettings a, b;
        a.Step = c.a;
        b.Step = c.b;
        EXPECT_EQ(a == b, c.same);
    }
}

TEST(ExactExtended, IgnoresThePaddingAfterTheEightyBits)
{
    static_assert(sizeof(TExactExtended) == sizeof(Extended));
    TExactExtended a(-0.5L), b(-0.5L);
    std::memset(reinterpret_cast<unsigned char*>(&b) + 10, 0xA5, sizeof(Extended) - 10);
    EXPECT_TRUE(a == b);
}

}  // namespace
