#include "DspTestSupport.h"
#include "pedals/Grindel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumo;

TEST(GrindelInputShaper, FirstFrameIsThePlainCurveThenTheAveragedForm)
{
    GrindelSpace::InputShaper shaper;
    shaper.Clear();
    const float x0 = 2.0f, x1 = -1.5f;
    const float v0 = 0.16f * x0;
    const float32x2_k y0 = shaper.Process(float32x2_k(x0, -x0));
    EXPECT_EQ(y0[0], 22.888638f * (v0 + 0.0f) / (std::sqrt(1.0f + v0 * v0) + 0.0f));
    EXPECT_EQ(y0[1], -y0[0]);

    // From the second frame: the divided difference of the antiderivative,
    // finite for equal consecutive inputs and equal to the plain curve there.
    const float v1 = 0.16f * x1;
    const float y1 = shaper.Process(float32x2_k(x1))[0];
    const double exact = 22.888638 * (std::sqrt(1.0 + double(v1) * v1) - std::sqrt(1.0 + double(v0) * v0)) /
                         (double(v1) - double(v0));
    EXPECT_NEAR(y1, exact, 1e-5);
    const float y2 = shaper.Process(float32x2_k(x1))[0];
    EXPECT_NEAR(y2, 22.888638f * v1 / std::sqrt(1.0f + v1 * v1), 1e-6f);
}
