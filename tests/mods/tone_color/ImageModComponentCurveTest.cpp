/*
 * Checks which channels a component curve changes for a given component choice, held in entry 2. A
 * falling curve makes a treated sample differ from its input, so the tests compare samples before
 * and after instead of working out exact values.
 */
#include "mods/tone_color/ImageModComponentCurve.h"

#include <gtest/gtest.h>

#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

struct ComponentCase {
    int index;
    // The channels that must change when the choice has this index.
    bool red, green, blue;
};

class ComponentChoice : public ::testing::TestWithParam<ComponentCase> {};

TEST_P(ComponentChoice, ChangesExactlyTheChosenChannels)
{
    const ComponentCase c = GetParam();
    // The curve falls from 1 to 0, so samples well away from mid grey, such as these, cannot stay
    // put.
    ImageModComponentCurve mod(1.0f, Curve("0 1 1 0"));
    tone::setChoiceIndex(mod, 2, c.index);
    ByteImage image = pixels8({{200, 100, 50, 77}}, 4);
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0] != 200, c.red);
    EXPECT_EQ(image.data[1] != 100, c.green);
    EXPECT_EQ(image.data[2] != 50, c.blue);
    EXPECT_EQ(image.data[3], 77);
}

// Indices 0 to 2 pick one channel and 3 to 5 a pair; 6 lies past them and changes nothing.
INSTANTIATE_TEST_SUITE_P(Components, ComponentChoice,
                         ::testing::Values(ComponentCase{0, true, false, false}, ComponentCase{1, false, true, false},
                                           ComponentCase{2, false, false, true}, ComponentCase{3, true, true, false},
                                           ComponentCase{4, false, true, true}, ComponentCase{5, true, false, true},
                                           ComponentCase{6, false, false, false}));

TEST(ImageModComponentCurve, OneChannelImageChangesOnlyThroughRed)
{
    for (int index : {0, 1, 2, 3, 4, 5}) {
        ImageModComponentCurve mod(1.0f, Curve("0 1 1 0"));
        tone::setChoiceIndex(mod, 2, index);
        ByteImage grey(2, 1, 1);
        grey.data[0] = 10;
        grey.data[1] = 200;
        mod.render8(grey, nullptr);
        // The choices that include red: red alone, red with green, and red with blue.
        const bool redChosen = index == 0 || index == 3 || index == 5;
        EXPECT_EQ(grey.data[0] != 10, redChosen) << index;
    }
}

TEST(ImageModComponentCurve, AChoiceOfAnotherTypeMeansRed)
{
    ImageModComponentCurve mod(1.0f, Curve("0 1 1 0"));
    // Turns the choice entry into a float, so there is no selected index to read and red is used.
    mod.parameterAt(2)->ensureFloat();
    ByteImage image = pixels8({{200, 100, 50}});
    mod.render8(image, nullptr);
    EXPECT_NE(image.data[0], 200);
    EXPECT_EQ(image.data[1], 100);
}

} // namespace
