// The Saloon look: its white vignette.

#include "mods/styles/ImageModSaloon.h"

#include <gtest/gtest.h>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/photographic/ImageModVignette.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

TEST(ImageModSaloon, TheVignetteLightensTheCorners)
{
    ImageModSaloon look;
    const StageRecorder s = recordStages(look, 1.0f, 0.0f);
    ASSERT_EQ(s.size(), 5u);
    ASSERT_EQ(typeid(s[1]), typeid(ImageModVignette));
    EXPECT_EQ(floatAt(s[1], 0), -0.8f);
    EXPECT_EQ(floatAt(s[1], 2), 0.842f);
    // On a flat grey picture the corner ends lighter than the centre.
    FloatImage grey(60, 40, 3);
    for (size_t i = 0; i < grey.sampleCount(); ++i)
        grey.data[i] = 100.0f;
    RenderGeometry geometry;
    geometry.outputWidth = 60;
    geometry.outputHeight = 40;
    ApplyContext context;
    context.geometry = &geometry;
    look.renderFloat(grey, &context);
    EXPECT_GT(grey.pixelAt(0, 0)[0], grey.pixelAt(30, 20)[0] + 10.0f);
}

} // namespace
