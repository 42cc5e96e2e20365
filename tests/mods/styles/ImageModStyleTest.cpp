// What every camera look shares: its two entries, kind, clones, Amount 0, values that a
// filter file or the Remix commands can give, and tile margins.

#include "mods/styles/ImageModStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <type_traits>
#include <utility>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModMono.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;
using ModPtr = std::unique_ptr<ImageMod>;

class LookTest : public ::testing::TestWithParam<LookCase> {};

std::string caseName(const ::testing::TestParamInfo<LookCase>& info) { return info.param.label; }

// A picture with every kind of content the stages react to: greys, saturated colours,
// black and white, and a gradient; alpha varies in the four-channel forms.
template <typename T>
ImageBuffer<T> picture(int channels)
{
    const ByteImage bytes = tonetest::randomByteImage(29, 17, channels, 1234u + uint32_t(channels));
    ImageBuffer<T> image(bytes.width, bytes.height, channels);
    for (size_t i = 0; i < bytes.sampleCount(); ++i)
        image.data[i] = T(bytes.data[i]);
    for (int k = 0; k < image.colorChannels; ++k) {
        image.pixelAt(0, 0)[k] = T(0);
        image.pixelAt(1, 0)[k] = T(255);
    }
    return image;
}

template <typename T>
bool allFinite(const ImageBuffer<T>& image)
{
    if constexpr (std::is_same_v<T, float>) {
        for (size_t i = 0; i < image.sampleCount(); ++i)
            if (!std::isfinite(image.data[i]))
                return false;
    }
    return true;
}

TEST_P(LookTest, EntriesKindAndLabel)
{
    ModPtr look(GetParam().make());
    EXPECT_EQ(look->kind(), KindStyle);
    EXPECT_EQ(look->stage(), StageEffect);
    EXPECT_EQ(std::string(look->label().c_str()), std::string(look->name.c_str()) + " Camera");
    EXPECT_GT(look->description.length(), 1);
    ASSERT_EQ(look->parameterCount(), 2);

    const ModParameter& amount = *look->parameterAt(0);
    EXPECT_STREQ(amount.name.c_str(), "Amount");
    EXPECT_TRUE(amount.visible);
    EXPECT_EQ(amount.controlStyle, 0);
    const ImageModVariableDataFloat* a = amount.asFloat();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->value, 1.0f);
    EXPECT_EQ(a->minimum, 0.0f);
    EXPECT_EQ(a->maximum, 1.0f);
    EXPECT_TRUE(a->clampMinimum && a->clampMaximum);
    EXPECT_EQ(a->sliderMinimum, 0.0f);
    EXPECT_EQ(a->sliderMaximum, 1.0f);
    EXPECT_TRUE(a->useDisplayRange);
    EXPECT_EQ(a->displayMinimum, 0.0f);
    EXPECT_EQ(a->displayMaximum, 100.0f);

    ModParameter& variation = *look->parameterAt(1);
    EXPECT_STREQ(variation.name.c_str(), "Variation");
    EXPECT_STREQ(variation.caption().c_str(), "Remix");
    EXPECT_TRUE(variation.visible);
    EXPECT_EQ(variation.controlStyle, 0);
    const ImageModVariableDataFloat* v = variation.asFloat();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value, 0.0f);
    EXPECT_FALSE(v->clampMinimum || v->clampMaximum);
    EXPECT_EQ(v->sliderMinimum, 0.0f);
    EXPECT_EQ(v->sliderMaximum, 100.0f);
    EXPECT_FALSE(v->useDisplayRange);

    // The Remix commands and the randomiser find the entry by its name.
    const GrowArray<ModParameter*> listed = look->variationParameters();
    ASSERT_EQ(listed.count, 1);
    EXPECT_EQ(listed.items[0], &variation);
}

TEST_P(LookTest, AmountZeroLeavesTheImageBitIdentical)
{
    tonetest::TestMask mask(0.5f);
    RenderGeometry geometry;
    geometry.outputWidth = 29;
    geometry.outputHeight = 17;
    ApplyContext masked = tonetest::maskContext(&mask);
    masked.geometry = &geometry;
    // Amount 0, a NaN Amount (a damaged file), and an Amount entry that holds no Float.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way == 0 ? "Amount 0" : (way == 1 ? "Amount NaN" : "Amount not a Float"));
        ModPtr look(GetParam().make());
        look->parameterAt(1)->asFloat()->value = 37.5f;
        if (way == 0)
            look->parameterAt(0)->asFloat()->value = 0.0f;
        else if (way == 1)
            look->parameterAt(0)->asFloat()->value = std::numeric_limits<float>::quiet_NaN();
        else
            look->parameterAt(0)->setColor(ColorRGBA(1.0f, 2.0f, 3.0f, 255.0f));
        for (const int channels : {1, 3, 4}) {
            for (const ApplyContext* context : {static_cast<const ApplyContext*>(nullptr),
                                                static_cast<const ApplyContext*>(&masked)}) {
                const ByteImage bytes = picture<uint8_t>(channels);
                const FloatImage floats = picture<float>(channels);
                ByteImage b(bytes);
                FloatImage f(floats);
                look->render8(b, context);
                look->renderFloat(f, context);
                EXPECT_TRUE(tonetest::sameSamples(b, bytes)) << channels << " channels";
                EXPECT_TRUE(tonetest::sameSamples(f, floats)) << channels << " channels";
            }
        }
        EXPECT_EQ(mask.queries.load(), 0);
        if (GetParam().stages) {
            StageRecorder none;
            GetParam().stages(*look, none, nullptr);
            EXPECT_EQ(none.size(), 0u);
        }
    }
}

TEST_P(LookTest, ACloneKeepsTheVersionAndTheValues)
{
    ModPtr look(GetParam().make());
    look->parameterAt(0)->asFloat()->value = 0.625f;
    look->parameterAt(1)->asFloat()->value = -123.25f;
    ModPtr fresh(look->createInstance());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(typeid(*fresh), typeid(*look));
    // A look whose constructor takes no version starts at version 1; copyFrom brings it.
    EXPECT_EQ(fresh->version, GetParam().versioned ? look->version : 1);
    EXPECT_EQ(fresh->parameterAt(0)->asFloat()->value, 1.0f) << "a new look starts at full Amount";
    EXPECT_EQ(fresh->parameterAt(1)->asFloat()->value, 0.0f) << "a new look starts at Remix 0";
    fresh->copyFrom(*look);
    EXPECT_TRUE(fresh->equals(*look));
    EXPECT_EQ(fresh->version, look->version);
    EXPECT_EQ(fresh->parameterAt(0)->asFloat()->value, 0.625f);
    EXPECT_EQ(fresh->parameterAt(1)->asFloat()->value, -123.25f);
    FloatImage a = picture<float>(4), b = picture<float>(4);
    look->renderFloat(a, nullptr);
    fresh->renderFloat(b, nullptr);
    EXPECT_TRUE(tonetest::sameSamples(a, b));
    if (GetParam().stages) {
        StageRecorder one, two;
        GetParam().stages(*look, one, nullptr);
        GetParam().stages(*fresh, two, nullptr);
        ASSERT_EQ(one.size(), two.size());
        for (size_t i = 0; i < one.size(); ++i)
            EXPECT_TRUE(one[i].equals(two[i])) << "stage " << i;
    }
}

// Remix values of any size or sign (the randomiser's thousands, "Remix Down" below zero,
// anything a file stores) and Amounts outside 0..1 from files give finite samples.
TEST_P(LookTest, RemixAndAmountValuesOfAnySizeGiveFiniteSamples)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float remixes[] = {0.0f, 10.0f, -10.0f, 4800.0f, -50.0f, -400.0f, 1e30f, -1e30f, 3e38f, -3e38f,
                             inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    const float amounts[] = {1.0f, 0.5f, 1.5f, -0.5f, 2.0f, 40.0f, -40.0f};
    for (const float r : remixes)
        for (const float a : amounts) {
            SCOPED_TRACE("Remix " + std::to_string(r) + ", Amount " + std::to_string(a));
            ModPtr look(GetParam().make());
            look->parameterAt(0)->asFloat()->value = a;
            look->parameterAt(1)->asFloat()->value = r;
            FloatImage f = picture<float>(4);
            ByteImage b = picture<uint8_t>(3);
            look->renderFloat(f, nullptr);
            look->render8(b, nullptr);
            EXPECT_TRUE(allFinite(f));
        }
}

TEST_P(LookTest, TheMarginIsThatOfTheBlurAndZeroWithoutOne)
{
    ModPtr look(GetParam().make());
    for (const float remix : {0.0f, 55.0f, -4321.0f}) {
        look->parameterAt(1)->asFloat()->value = remix;
        for (const int size : {1, 640, 4000, 6000}) {
            const int32_t margin = look->tileMargin(size, size / 2 + 1, 1.0f);
            if (!GetParam().blurs) {
                EXPECT_EQ(margin, 0) << size;
                continue;
            }
            EXPECT_GE(margin, 0);
            if (size >= 640)
                EXPECT_GT(margin, 0) << size;
            // The larger side sets it, and the scale does not enter.
            EXPECT_EQ(look->tileMargin(size / 2 + 1, size, 7.0f), margin);
        }
    }
}

// Both renders are the recipe's stages run in order; from the same 8-bit input, each
// stage's twins stay within a few levels, so the looks' 8-bit and float renders differ only
// by what their stages' own 8-bit arithmetic adds up to.
TEST_P(LookTest, TwinsRunTheSameStagesAndPartOnlyByEachStagesTruncation)
{
    if (!GetParam().stages)
        return;
    ModPtr look(GetParam().make());
    look->parameterAt(0)->asFloat()->value = 0.8f;
    look->parameterAt(1)->asFloat()->value = 17.0f;
    RenderGeometry geometry;
    geometry.outputWidth = 29;
    geometry.outputHeight = 17;
    ApplyContext context;
    context.geometry = &geometry;
    StageRecorder stages;
    GetParam().stages(*look, stages, &context);
    if (stages.size() == 0)
        return; // Mono at version 2: one pass of its own (tests/mods/styles/ImageModMonoTest.cpp)
    for (const int channels : {3, 4}) {
        const ByteImage bytes = picture<uint8_t>(channels);
        ByteImage whole8(bytes), chain8(bytes);
        FloatImage wholeF = tonetest::toFloat(bytes), chainF = tonetest::toFloat(bytes);
        look->render8(whole8, &context);
        look->renderFloat(wholeF, &context);
        ByteImage step8(bytes);
        for (size_t i = 0; i < stages.size(); ++i) {
            stages[i].render8(chain8, &context);
            stages[i].renderFloat(chainF, &context);
            FloatImage stepF = tonetest::toFloat(step8);
            stages[i].render8(step8, &context);
            stages[i].renderFloat(stepF, &context);
            float gap = 0.0f;
            for (size_t k = 0; k < stepF.sampleCount(); ++k)
                gap = std::max(gap, std::fabs(clampSample(stepF.data[k]) - float(step8.data[k])));
            // Color Correction truncates after each of its nine steps (its own tests).
            const float allowed = std::string(stages[i].name.c_str()) == "Color Correction" ? 9.0f : 6.0f;
            EXPECT_LE(gap, allowed) << "stage " << i << " \"" << stages[i].name.c_str() << "\"";
        }
        EXPECT_TRUE(tonetest::sameSamples(whole8, chain8)) << channels << " channels";
        EXPECT_TRUE(tonetest::sameSamples(wholeF, chainF)) << channels << " channels";
        EXPECT_TRUE(tonetest::sameSamples(whole8, step8)) << channels << " channels";
    }
}

// A look renders its stages over one row block after another. Each pixel must still come out
// with the bits of the stages run one after the other over the whole image, in recipe order:
// with and without a region of a larger output (the vignettes and grains read their place),
// for 8-bit and float, three and four channels, and images cut into many blocks on several
// threads.
template <typename T>
void expectBlocksRenderTheChain(const LookCase& lookCase, ImageMod& look, const ApplyContext* context,
                                const std::string& what)
{
    for (const int channels : {3, 4}) {
        const ByteImage bytes = tonetest::randomByteImage(613, 157, channels, 99u + uint32_t(channels));
        ImageBuffer<T> image(bytes.width, bytes.height, channels);
        for (size_t i = 0; i < bytes.sampleCount(); ++i)
            image.data[i] = T(bytes.data[i]);
        if constexpr (std::is_same_v<T, float>) {
            // Samples beyond 0..255 and fractions, as earlier effects of a list leave them.
            image.data[0] = -40.5f;
            image.data[7] = 300.25f;
            for (size_t i = 11; i < image.sampleCount(); i += 13)
                image.data[i] += 0.37f;
        }
        ImageBuffer<T> chain(image);
        seedThreadRand15(7u);
        StageRenderer<T> oneAfterAnother(chain);
        lookCase.stages(look, oneAfterAnother, context);
        seedThreadRand15(7u);
        tone::renderStep(look, image, context);
        EXPECT_TRUE(tonetest::sameSamples(image, chain)) << what << ", " << channels << " channels";
    }
}

TEST_P(LookTest, RowBlocksRenderTheBitsOfTheStagesOneAfterAnother)
{
    if (!GetParam().stages)
        return;
    {
        ModPtr look(GetParam().make());
        StageRecorder stages;
        GetParam().stages(*look, stages, nullptr);
        if (stages.size() == 0)
            return; // Mono at version 2: one pass of its own
    }
    RenderGeometry region;
    region.outputWidth = 700;
    region.outputHeight = 400;
    region.regionX = 31;
    region.regionY = 77;
    ApplyContext inRegion;
    inRegion.geometry = &region;
    inRegion.contextValue = 3;
    const std::pair<float, float> values[] = {{1.0f, 0.0f}, {0.8f, 17.0f}, {1.0f, 100.0f}};
    for (const auto& [amount, remix] : values)
        for (const ApplyContext* context : {static_cast<const ApplyContext*>(nullptr), static_cast<const ApplyContext*>(&inRegion)}) {
            ModPtr look(GetParam().make());
            look->parameterAt(0)->asFloat()->value = amount;
            look->parameterAt(1)->asFloat()->value = remix;
            const std::string what = "Amount " + std::to_string(amount) + ", Remix " + std::to_string(remix) +
                                     (context ? ", in a region" : "");
            expectBlocksRenderTheChain<uint8_t>(GetParam(), *look, context, what + ", 8-bit");
            expectBlocksRenderTheChain<float>(GetParam(), *look, context, what + ", float");
        }
}

// Checks the Float entries of each stage a look hands on as its recipe computed them
// (the sink's limiting off), on the stage itself: no copy is kept, which over the
// hundreds of recipes of a look would cost nearly as much as the recipes.
class StageValueCheck : public StageSink {
public:
    StageValueCheck() { limitsValues = false; }

    float amount = 0.0f, remix = 0.0f; // the look's values, for the messages
    int outside = 0;                   // entries beyond the range of an entry that clamps
    std::string first;                 // the first of them
    std::string notFinite;             // the first entry that is not finite, if any

protected:
    void run(ImageMod& stage, const ApplyContext*) override
    {
        for (int32_t i = 0; i < stage.parameterCount(); ++i) {
            const ImageModVariableDataFloat* f = stage.parameterAt(i)->asFloat();
            if (!f)
                continue;
            if (!std::isfinite(f->value)) {
                if (notFinite.empty())
                    notFinite = describe(stage, i, f->value);
                continue;
            }
            if ((f->clampMinimum && f->value < f->minimum) || (f->clampMaximum && f->value > f->maximum)) {
                if (outside++ == 0)
                    first = describe(stage, i, f->value);
            }
        }
    }

private:
    std::string describe(const ImageMod& stage, int32_t index, float value) const
    {
        return std::string(stage.name.c_str()) + " entry " + std::to_string(index) + " = " + std::to_string(value) +
               " at Amount " + std::to_string(amount) + ", Remix " + std::to_string(remix);
    }
};

// The sink keeps stage values in the ranges the stages accept; for Amounts 0..1 and any
// Remix the recipes never need that, so the limiting changes no look a user can make.
TEST_P(LookTest, AmountsUpToOneKeepEveryStageValueInItsRange)
{
    if (!GetParam().stages)
        return;
    ModPtr look(GetParam().make());
    StageValueCheck check;
    // Stage values follow the Amount in straight lines (some clipped), so its ends and middle
    // cover it; Remix values spread over thousands of units reach each cosine term near both
    // of its ends.
    for (const float a : {0.001f, 0.5f, 1.0f})
        for (int step = -150; step <= 150; ++step) {
            const float r = float(step) * 37.37f + float(step % 3) * 1e4f;
            look->parameterAt(0)->asFloat()->value = a;
            look->parameterAt(1)->asFloat()->value = r;
            check.amount = a;
            check.remix = r;
            GetParam().stages(*look, check, nullptr);
            ASSERT_TRUE(check.notFinite.empty()) << check.notFinite;
        }
    EXPECT_EQ(check.outside, 0) << check.first;
}

INSTANTIATE_TEST_SUITE_P(Looks, LookTest, ::testing::ValuesIn(lookCases()), caseName);

// Colorcross and Mono take starting values, but a new one made from another starts at full
// Amount and no Remix, and keeps the other's version.
TEST(ImageModStyle, ColorcrossAndMonoStartAtAmountOneAndRemixZero)
{
    ImageModColorcross cross(0.25f, 77.0f, 5);
    ImageModMono mono(0.5f, -12.0f, 1);
    EXPECT_EQ(cross.parameterAt(0)->asFloat()->value, 0.25f);
    EXPECT_EQ(cross.parameterAt(1)->asFloat()->value, 77.0f);
    EXPECT_EQ(mono.parameterAt(0)->asFloat()->value, 0.5f);
    EXPECT_EQ(mono.parameterAt(1)->asFloat()->value, -12.0f);
    for (const ImageMod* source : {static_cast<const ImageMod*>(&cross), static_cast<const ImageMod*>(&mono)}) {
        ModPtr fresh(source->createInstance());
        EXPECT_EQ(typeid(*fresh), typeid(*source));
        EXPECT_EQ(fresh->version, source->version);
        EXPECT_EQ(fresh->parameterAt(0)->asFloat()->value, 1.0f);
        EXPECT_EQ(fresh->parameterAt(1)->asFloat()->value, 0.0f);
    }
}

// The randomiser gives 5000 - (n mod 1000000) x 0.01 for the C library's 15-bit draws.
TEST(ImageModStyle, RandomizedRemixValuesLieBetween4672And5000)
{
    ImageModMono look;
    std::srand(20240);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 10000; ++i) {
        look.randomizeVariation();
        const float v = look.parameterAt(1)->asFloat()->value;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, 4672.33f);
    EXPECT_LE(highest, 5000.0f);
    EXPECT_LT(lowest, 4700.0f) << "the draws cover the range";
    EXPECT_GT(highest, 4970.0f) << "the draws cover the range";
    EXPECT_EQ(look.parameterAt(0)->asFloat()->value, 1.0f) << "Amount is not randomised";
}

} // namespace
