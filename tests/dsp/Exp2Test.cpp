#include "Exp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace plumo;

namespace {

std::uint32_t bits(float x)
{
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

} // namespace

// The block exponential gives std::exp2's bits: a dense sweep of the range it
// computes itself (every 509th float of either sign up to 128), the edges
// around +-100 where it hands over, the specials, and runs of every length
// so that the four-lane body and the tail both see each value.
TEST(Exp2Floats, SameBitsAsTheLibraryExponential)
{
    std::vector<float> x;
    for (std::uint32_t u = 0; u <= bits(128.0f); u += 509)
    {
        float v;
        std::memcpy(&v, &u, sizeof v);
        x.push_back(v);
        x.push_back(-v);
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : { 100.0f, -100.0f, std::nextafter(100.0f, inf), std::nextafter(-100.0f, -inf), 127.9f, 128.0f,
                     -149.0f, -150.0f, -200.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), -0.0f,
                     std::numeric_limits<float>::denorm_min(), 1e-30f, -1e-30f, 0.5f / 32.0f, -0.5f / 32.0f })
        x.push_back(v);

    std::vector<float> y(x.size());
    exp2Floats(x.data(), y.data(), static_cast<unsigned>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(bits(y[i]), bits(std::exp2(x[i]))) << x[i];

    // In place, in short runs at every offset.
    for (unsigned n = 1; n <= 9; ++n)
    {
        std::vector<float> z(x.end() - 40, x.end());
        exp2Floats(z.data() + 1, z.data() + 1, n);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(bits(z[1 + i]), bits(std::exp2(x[x.size() - 39 + i]))) << n << " " << i;
    }
}
