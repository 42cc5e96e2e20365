/*
 * Checks how selector masks turn a pixel into a strength from 0 to 1, and how a selected mask
 * paints that strength as a colour preview. A bitmap selector answers from a mask captured
 * earlier, not from the image it is handed. For the preview, the tests call prepareMask first and
 * renderFloat afterwards, and call prepareMask again once a parameter has changed. The last test
 * checks the falloff function by itself against worked values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ModTestFakes.h"
#include "mods/ImageModSelector.h"

using namespace modfakes;

TEST(ImageModSelectorTest, BaseSettings)
{
    ConstMask mask(0.3f);
    EXPECT_EQ(mask.kind(), KindSelector);
    EXPECT_EQ(mask.stage(), StageEffect);
    EXPECT_FALSE(mask.hasHoverPreview());
    ASSERT_NE(mask.previewColorParameter, nullptr);
    // Compares pointers, not contents: the member has to refer to the last list entry itself, so
    // that a change made through either one is seen by both.
    EXPECT_EQ(mask.previewColorParameter, mask.parameters.items[mask.parameters.count - 1]);
    EXPECT_STREQ(mask.previewColorParameter->name.c_str(), "Preview Color");
    const ImageModVariableDataChoice* choice = mask.previewColorParameter->asChoice();
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->optionGroups.count, 1);
    ASSERT_EQ(choice->optionGroups.items[0].count, 4);
    EXPECT_STREQ(choice->optionGroups.items[0].items[3].c_str(), "None");
    EXPECT_EQ(choice->selectedIndex, 0);
    EXPECT_EQ(choice->separatorAfter, -1);
}

TEST(ImageModSelectorTest, EmptyPointerArrayAnswersOne)
{
    ImageModSelectorPointerArray array;
    EXPECT_STREQ(array.name.c_str(), "Selector Pointer Array");
    EXPECT_EQ(array.parameters.count, 0);
    EXPECT_EQ(array.previewColorParameter, nullptr);
    ByteImage b = byteImage(1, 1, 3, 0);
    FloatImage f = floatImage(1, 1, 3, 0.0f);
    // With no selectors to combine, the neutral answer is full strength, the opposite of the
    // bitmap selector without a capture below.
    EXPECT_FLOAT_EQ(array.maskValue8(b, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(array.maskValueFloat(f, 0, 0), 1.0f);
}

TEST(ImageModSelectorTest, BitmapSelectorWithoutCaptureAnswersZero)
{
    ImageModBitmapSelector bitmap;
    EXPECT_STREQ(bitmap.name.c_str(), "Bitmap Selector");
    FloatImage f = floatImage(2, 2, 3, 0.0f);
    EXPECT_FLOAT_EQ(bitmap.maskValueFloat(f, 1, 1), 0.0f);
}

TEST(ImageModSelectorTest, CapturedMaskKeepsCaptureTimeValues)
{
    FloatImage image(3, 2, 3);
    // Pixel i holds i x 40 in its three channels, 0 to 200, so the six mask values all differ and
    // a swapped row or column would show.
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            image.data[i * 3 + k] = float(i * 40);
    SampleMask live;
    ImageModBitmapSelector bitmap;
    bitmap.captureMaskFloat(live, image);
    ASSERT_NE(bitmap.capturedMask, nullptr);
    EXPECT_EQ(bitmap.capturedMask->fPixelWidth, 1);
    EXPECT_EQ(bitmap.capturedMask->colorChannels, 1);
    // A selector that read the live image would now answer 1 everywhere.
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = 255.0f; // the image changes after the capture
    // For example x = 1, y = 1 is pixel 4, so the expected value is 160 / 255, about 0.627.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_FLOAT_EQ(bitmap.maskValueFloat(image, x, y), float((y * 3 + x) * 40) / 255.0f);
    // Outside the captured bitmap (an image that grew since) it answers 0, never reads past it.
    EXPECT_FLOAT_EQ(bitmap.maskValueFloat(image, 3, 0), 0.0f);
    // Row 2 starts at index 6, one past the six captured values, whereas x = 3 in row 0 gives
    // index 3, which lies inside the buffer. So each coordinate needs its own bound.
    EXPECT_FLOAT_EQ(bitmap.maskValueFloat(image, 0, 2), 0.0f);

    ByteImage bytes = byteImage(2, 1, 4, 51);
    bitmap.captureMask8(live, bytes); // replaces the earlier capture
    EXPECT_EQ(bitmap.capturedMask->width, 2);
    EXPECT_FLOAT_EQ(bitmap.maskValue8(bytes, 1, 0), 51.0f / 255.0f);

    ByteImage empty(0, 0, 3);
    // Capturing an empty image also replaces the old mask: pixel (0, 0) answered 51 / 255 before
    // and must now answer 0.
    bitmap.captureMask8(live, empty);
    EXPECT_FLOAT_EQ(bitmap.maskValue8(bytes, 0, 0), 0.0f);
}

TEST(ImageModSelectorTest, PreviewPaintsOnlyWhenSelectedAndNotNone)
{
    ConstMask mask(1.0f);
    mask.prepareMask(floatImage(1, 1, 3, 0.0f), nullptr);
    FloatImage image = floatImage(2, 2, 4, 100.0f);

    mask.renderFloat(image, nullptr); // not selected
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_FLOAT_EQ(image.data[i], 100.0f);

    mask.selected = true;
    mask.previewColorParameter->asChoice()->selectedIndex = 3; // None
    mask.renderFloat(image, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_FLOAT_EQ(image.data[i], 100.0f);

    mask.previewColorParameter->asChoice()->selectedIndex = 1; // Green
    mask.renderFloat(image, nullptr);
    for (int p = 0; p < 4; ++p) {
        EXPECT_FLOAT_EQ(image.data[p * 4 + 0], 0.0f);
        EXPECT_FLOAT_EQ(image.data[p * 4 + 1], 255.0f);
        EXPECT_FLOAT_EQ(image.data[p * 4 + 2], 0.0f);
        EXPECT_FLOAT_EQ(image.data[p * 4 + 3], 100.0f); // alpha stays
    }

    // Half strength in blue; the 8-bit render of a mask does nothing.
    mask.parameters.items[0]->asFloat()->value = 0.5f;
    // Called again because the strength entry changed from 1 to 0.5 after the first prepareMask.
    mask.prepareMask(image, nullptr);
    mask.previewColorParameter->asChoice()->selectedIndex = 2;
    FloatImage grey = floatImage(1, 3, 3, 100.0f);
    mask.renderFloat(grey, nullptr);
    // Red blends as 0.5 x 100 + 0.5 x 0 = 50, and blue below as 50 + 127.5 = 177.5.
    EXPECT_FLOAT_EQ(grey.data[0], 50.0f);
    EXPECT_FLOAT_EQ(grey.data[2], 0.5f * 100.0f + 0.5f * 255.0f);
    ByteImage bytes = byteImage(1, 1, 3, 100);
    mask.render8(bytes, nullptr);
    EXPECT_EQ(bytes.data[0], 100);
}

TEST(ImageModSelectorTest, PreviewOnAOneChannelImageStaysInsideThePixel)
{
    ConstMask mask(1.0f);
    mask.selected = true;
    mask.prepareMask(floatImage(1, 1, 1, 0.0f), nullptr);
    FloatImage grey = floatImage(3, 1, 1, 10.0f);
    mask.renderFloat(grey, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(grey.data[i], 255.0f); // red into the only sample
}

// One row of inputs for selectorFalloff with its expected result; low shapes the side below the
// pivot and high the side above it.
struct FalloffCase {
    float t, pivot, low, high, expected;
};

TEST(ImageModSelectorTest, SelectorFalloffTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Below the pivot the result is pivot x (t / pivot)^low, so the first row gives 0.5 x 0.5^2 =
    // 0.125. Above it the curve is mirrored: 1 - 0.5 x 0.5^2 = 0.875. At the pivot the exponents
    // do not matter. NaN needs its own row, because comparisons such as t <= 0 are false for it.
    const FalloffCase cases[] = {
        {0.25f, 0.5f, 2.0f, 2.0f, 0.125f},
        {0.75f, 0.5f, 2.0f, 2.0f, 0.875f},
        {0.5f, 0.5f, 3.0f, 7.0f, 0.5f},
        {0.5f, 0.5f, 0.2f, 1.5f, 0.5f},
        {0.0f, 0.5f, 2.0f, 2.0f, 0.0f},
        {-1.0f, 0.5f, 2.0f, 2.0f, 0.0f},
        {nan, 0.5f, 2.0f, 2.0f, 0.0f},
        {1.0f, 0.5f, 2.0f, 2.0f, 1.0f},
        {4.0f, 0.5f, 2.0f, 2.0f, 1.0f},
        {0.5f, 0.0f, 2.0f, 2.0f, 0.75f}, // the ease-out E(a) of the hue mask
    };
    for (const FalloffCase& c : cases)
        EXPECT_FLOAT_EQ(selectorFalloff(c.t, c.pivot, c.low, c.high), c.expected)
            << c.t << " " << c.pivot << " " << c.low << " " << c.high;
}
