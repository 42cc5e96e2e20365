// Properties every colour effect shares: neutral settings leave the image bit-identical
// without running a kernel, a mask strength of 0 protects a pixel, the 8-bit and float
// renders agree up to truncation, alpha is kept, and wild values from filter files store
// defined samples.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <memory>
#include <string>

#include "mods/ImageModVarAnimator.h"
#include "mods/tone_color/ImageModChannelMixer.h"
#include "mods/tone_color/ImageModColorBalance.h"
#include "mods/tone_color/ImageModColorTemperature.h"
#include "mods/tone_color/ImageModColorWheels.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModColorizeNoCurve.h"
#include "mods/tone_color/ImageModFilteredBW.h"
#include "mods/tone_color/ImageModHueBrightness.h"
#include "mods/tone_color/ImageModHueShift.h"
#include "mods/tone_color/ImageModSaturationCurve.h"
#include "mods/tone_color/ImageModSplitTone.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

using Factory = std::function<std::unique_ptr<ImageMod>()>;

// Stores the value first and then tells the mod, so that anything it derives from the entry sees
// the new number. The pointers are used unchecked: index must name an existing entry, and
// ensureFloat() has to come before asFloat().
void setFloat(ImageMod& mod, int index, float v)
{
    ModParameter* p = mod.parameterAt(index);
    p->ensureFloat();
    p->asFloat()->value = v;
    mod.parameterChanged(index);
}

// The counterpart of setFloat() for a choice entry. The value is a position in the list of
// choices, counted from 0, and is not checked against the length of that list.
void setChoice(ImageMod& mod, int index, int selected)
{
    ModParameter* p = mod.parameterAt(index);
    p->ensureChoice();
    p->asChoice()->selectedIndex = selected;
    mod.parameterChanged(index);
}

void setColour(ImageMod& mod, int index, const ColorRGBA& c)
{
    mod.parameterAt(index)->setColor(c);
    mod.parameterChanged(index);
}

// Pairs of position and value. The flat curves in this file hold .5 and change nothing, so this
// one departs from neutral both ways: .3 below it at the ends and .45 above it in the middle.
const char* kBump = "0 .2 .25 .5 .5 .95 .75 .5 1 .2";

// One effect with settings that visibly change an image. make builds a fresh mod on each call, so
// a test may alter its mod without touching the next test. twinLimit is the largest gap allowed
// between an 8-bit sample and its float counterpart, in steps of the 0 to 255 scale.
struct ActiveCase {
    std::string name;
    Factory make;
    float twinLimit;
};

// Shared by the mask, twin, alpha and wild value tests. A limit of 1.01 stands for one truncation,
// which loses less than 1, plus a little for float rounding; a second truncation on the way raises
// it to 2.01. A new case must really change a random image, since the mask test checks that too.
std::vector<ActiveCase> activeCases()
{
    std::vector<ActiveCase> cases;
    for (int method = 0; method < 8; ++method) {
        // The factories run after this loop has ended, so they capture method by value; a
        // reference would dangle. Index 3 is Dye in colorMethodNames(), the method with a second
        // truncation, hence its wider limit.
        cases.push_back({"ColoringCurve method " + std::to_string(method),
                         [method] {
                             return std::unique_ptr<ImageMod>(new ImageModColorizeCurve(
                                 0.8f, Curve("0 .2 .5 .9 1 .4"), ColorRGBA(200, 60, 10, 255), method, 2));
                         },
                         method == 3 ? 2.01f : 1.01f});
        cases.push_back({"SplitTone method " + std::to_string(method),
                         [method] {
                             auto m = std::make_unique<ImageModSplitTone>(0.7f, ColorRGBA(10, 30, 120, 255),
                                                                          ColorRGBA(250, 210, 90, 255));
                             // The constructor takes only the amount and the two colours, so the
                             // method has to be chosen through entry 3 afterwards.
                             setChoice(*m, 3, method);
                             return std::unique_ptr<ImageMod>(std::move(m));
                         },
                         method == 3 ? 2.01f : 1.01f});
    }
    cases.push_back({"Coloring", [] { return std::unique_ptr<ImageMod>(new ImageModColorizeNoCurve(0.6f, ColorRGBA(30, 200, 90, 255), 1)); }, 1.01f});
    cases.push_back({"ColorWheels",
                     [] {
                         // The wheels that createInstance() hands out are neutral, as
                         // neutralCases() shows, so all four colours are set here to get every
                         // step of the chain working.
                         auto m = std::make_unique<ImageModColorWheels>();
                         setColour(*m, 0, ColorRGBA(255, 128, 0, 60));
                         setColour(*m, 1, ColorRGBA(0, 0, 255, 255));
                         setColour(*m, 2, ColorRGBA(0, 255, 0, 128));
                         setColour(*m, 3, ColorRGBA(255, 0, 0, 200));
                         return std::unique_ptr<ImageMod>(std::move(m));
                     },
                     // Four chained steps: each reads the luminance its predecessor truncated (or
                     // not), and the steep wheel curves turn that into a few levels of strength.
                     8.0f});
    cases.push_back({"HueShift simple",
                     [] {
                         auto m = std::make_unique<ImageModHueShift>();
                         setFloat(*m, 1, 0.4f);
                         return std::unique_ptr<ImageMod>(std::move(m));
                     },
                     1.01f});
    for (int version = 1; version <= 3; ++version) {
        cases.push_back({"HueShift advanced v" + std::to_string(version),
                         [version] {
                             // The same curve runs through all three versions. Entry 0 picks the
                             // mode, and without the switch to 1 the curve would have no say in a
                             // mod that starts in Simple mode.
                             auto m = std::make_unique<ImageModHueShift>(0.9f, Curve(kBump), version);
                             setChoice(*m, 0, 1); // version 3 starts in Simple mode
                             return std::unique_ptr<ImageMod>(std::move(m));
                         },
                         1.01f});
        cases.push_back({"HueBrightness v" + std::to_string(version),
                         [version] { return std::unique_ptr<ImageMod>(new ImageModHueBrightness(0.9f, Curve(kBump), version)); },
                         // version 3 runs a gamma step and then a saturation step, each truncating
                         version == 3 ? 2.01f : 1.01f});
        cases.push_back({"HueSaturation v" + std::to_string(version),
                         [version] {
                             return std::unique_ptr<ImageMod>(new ImageModSaturationCurve(0.9f, Curve(kBump), version));
                         },
                         1.01f});
    }
    cases.push_back({"ColorMixer",
                     [] {
                         auto m = std::make_unique<ImageModChannelMixer>();
                         setFloat(*m, 1, 40.0f); // red output: 100 R + 40 G
                         // The weight entries belong to the output chosen in entry 3, so the order
                         // of these calls matters. The 40 is written while red is selected, and
                         // the choice then moves to blue before -30 is written. With the choice
                         // made first, both weights would land in the blue output.
                         setChoice(*m, 3, 2);
                         setFloat(*m, 0, -30.0f); // blue output: -30 R + 0 G + 100 B
                         return std::unique_ptr<ImageMod>(std::move(m));
                     },
                     1.01f});
    cases.push_back({"ColorBalance", [] { return std::unique_ptr<ImageMod>(new ImageModColorBalance(0.8f, 60, -40, 25)); }, 1.01f});
    // Four versions with an amount of either sign make eight cases. to_string() prints six
    // decimals, so a failure reads like "Temperature v1 0.700000".
    for (int version = 1; version <= 4; ++version)
        for (float amount : {0.7f, -0.6f})
            cases.push_back({"Temperature v" + std::to_string(version) + " " + std::to_string(amount),
                             [version, amount] {
                                 return std::unique_ptr<ImageMod>(new ImageModColorTemperature(amount, version));
                             },
                             1.01f});
    cases.push_back({"FilteredBW",
                     [] {
                         auto m = std::make_unique<ImageModFilteredBW>();
                         setFloat(*m, 1, 35.0f);
                         return std::unique_ptr<ImageMod>(std::move(m));
                     },
                     1.01f});
    return cases;
}

// Settings that must count as "nothing to do", reached in three ways: an amount of 0, a curve flat
// at .5, and the defaults from createInstance(). The cases with amount 0 keep a strong curve,
// colour or shift, so that the amount alone can be what makes them neutral. createInstance() is
// called on a temporary, and the unique_ptr takes over the new object it returns.
std::vector<std::pair<std::string, Factory>> neutralCases()
{
    return {
        {"ColoringCurve amount 0", [] { return std::unique_ptr<ImageMod>(new ImageModColorizeCurve(0.0f, Curve(kBump), ColorRGBA(255, 0, 0, 255), 1, 2)); }},
        {"Coloring amount 0", [] { return std::unique_ptr<ImageMod>(new ImageModColorizeNoCurve(0.0f, ColorRGBA(255, 0, 0, 255), 1)); }},
        {"SplitTone amount 0", [] { return std::unique_ptr<ImageMod>(new ImageModSplitTone(0.0f)); }},
        {"ColorWheels new", [] { return std::unique_ptr<ImageMod>(ImageModColorWheels().createInstance()); }},
        {"HueShift new", [] { return std::unique_ptr<ImageMod>(ImageModHueShift().createInstance()); }},
        {"HueShift advanced flat", [] { return std::unique_ptr<ImageMod>(new ImageModHueShift(1.0f, Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"), 2)); }},
        {"HueShift advanced amount 0", [] { return std::unique_ptr<ImageMod>(new ImageModHueShift(0.0f, Curve(kBump), 2)); }},
        {"HueBrightness new", [] { return std::unique_ptr<ImageMod>(ImageModHueBrightness().createInstance()); }},
        {"HueBrightness amount 0", [] { return std::unique_ptr<ImageMod>(new ImageModHueBrightness(0.0f, Curve(kBump), 1)); }},
        {"HueSaturation new", [] { return std::unique_ptr<ImageMod>(ImageModSaturationCurve().createInstance()); }},
        {"HueSaturation amount 0", [] { return std::unique_ptr<ImageMod>(new ImageModSaturationCurve(0.0f, Curve(kBump), 3)); }},
        {"ColorMixer new", [] { return std::unique_ptr<ImageMod>(ImageModChannelMixer().createInstance()); }},
        {"ColorBalance new", [] { return std::unique_ptr<ImageMod>(ImageModColorBalance().createInstance()); }},
        {"ColorBalance amount 0", [] { return std::unique_ptr<ImageMod>(new ImageModColorBalance(0.0f, 100, 100, 100)); }},
        {"Temperature new", [] { return std::unique_ptr<ImageMod>(ImageModColorTemperature().createInstance()); }},
    };
}

// The mask serves as the detector. A kernel asks it for strengths while rendering, as the test
// with strength 0 confirms for the active cases, so a count of 0 after both renders means that
// neither the 8-bit nor the float path got as far as its pixels. Comparing images alone would not
// tell an early return from a kernel that happens to write back what it read.
TEST(ColorEffects, NeutralSettingsLeaveTheImageBitIdenticalWithoutAKernel)
{
    const ByteImage input = randomByteImage(23, 11, 4, 77);
    for (const auto& [name, make] : neutralCases()) {
        std::unique_ptr<ImageMod> mod = make();
        TestMask mask(0.5f);
        const ApplyContext context = maskContext(&mask);
        ByteImage image(input);
        mod->render8(image, &context);
        EXPECT_TRUE(sameSamples(image, input)) << name;
        FloatImage f = toFloat(input);
        mod->renderFloat(f, &context);
        EXPECT_TRUE(sameSamples(f, toFloat(input))) << name;
        EXPECT_EQ(mask.queries.load(), 0) << name;
    }
}

// Strength 0 has to give back the exact input in each of the eight methods and in both sample
// formats. A method that converted the pixel and back without blending by strength would show up
// here as a changed sample.
TEST(ColorEffects, FlatColoringCurveRunsButChangesNothing)
{
    // Only Amount 0 stops a Coloring Curve early; a flat curve gives strength 0 everywhere.
    ImageModColorizeCurve mod(1.0f, Curve("0 .5 1 .5"), ColorRGBA(255, 0, 0, 255), 1, 2);
    const ByteImage input = randomByteImage(23, 11, 4, 77);
    for (int method = 0; method < 8; ++method) {
        mod.parameterAt(3)->asChoice()->selectedIndex = method;
        ByteImage image(input);
        mod.render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, input)) << method;
        FloatImage f = toFloat(input);
        mod.renderFloat(f, nullptr);
        EXPECT_TRUE(sameSamples(f, toFloat(input))) << method;
    }
}

TEST(ColorEffects, MaskStrengthZeroLeavesEveryPixel)
{
    const ByteImage input = randomByteImage(31, 9, 4, 5);
    for (const ActiveCase& c : activeCases()) {
        std::unique_ptr<ImageMod> mod = c.make();
        TestMask mask(0.0f);
        const ApplyContext context = maskContext(&mask);
        ByteImage image(input);
        mod->render8(image, &context);
        EXPECT_TRUE(sameSamples(image, input)) << c.name;
        FloatImage f = toFloat(input);
        mod->renderFloat(f, &context);
        EXPECT_TRUE(sameSamples(f, toFloat(input))) << c.name;
        // An untouched image could also come from a mod that returned early. Queries above 0 show
        // that the kernel ran and that it was the mask that held it back.
        EXPECT_GT(mask.queries.load(), 0) << c.name;

        // And the same mod unmasked does change the image, so the test means something.
        ByteImage changed(input);
        mod->render8(changed, nullptr);
        EXPECT_FALSE(sameSamples(changed, input)) << c.name;
    }
}

// Both renders start from the same samples, as toFloat() keeps the 0 to 255 scale. If the exact
// result is 99.8, the float image holds 99.8 and the 8-bit image 99, a gap of 0.8 that passes a
// limit of 1.01. Larger limits belong to effects whose later steps start from a value already
// truncated.
TEST(ColorEffects, EightBitAndFloatRendersAgreeUpToTruncation)
{
    const ByteImage input = randomByteImage(40, 25, 3, 99);
    for (const ActiveCase& c : activeCases()) {
        std::unique_ptr<ImageMod> mod = c.make();
        ByteImage image(input);
        FloatImage f = toFloat(input);
        mod->render8(image, nullptr);
        mod->renderFloat(f, nullptr);
        EXPECT_LE(largestTwinGap(image, f), c.twinLimit) << c.name;
    }
}

TEST(ColorEffects, AlphaIsKeptAndClonesRenderAlike)
{
    const ByteImage input = randomByteImage(17, 6, 4, 31);
    for (const ActiveCase& c : activeCases()) {
        std::unique_ptr<ImageMod> mod = c.make();
        // The clone is taken before the first render, so it cannot profit from anything the
        // original prepares while rendering. equals() is asked after both have rendered, which
        // also catches a render that alters the settings being compared.
        std::unique_ptr<ImageMod> clone = cloneOf(*mod);
        ByteImage image(input);
        mod->render8(image, nullptr);
        // With four channels, alpha sits at samples 3, 7, 11 and so on.
        for (size_t i = 3; i < input.sampleCount(); i += 4)
            ASSERT_EQ(image.data[i], input.data[i]) << c.name;
        ByteImage fromClone(input);
        clone->render8(fromClone, nullptr);
        EXPECT_TRUE(sameSamples(image, fromClone)) << c.name;
        EXPECT_TRUE(mod->equals(*clone)) << c.name;
    }
}

// Frames per loop of the Float and colour hover animators, by target entry. The Color Mixer
// divides its durations in single precision (3.05 s: 61 frames); every other effect builds
// its animators with the double quotient (3.05 s: 60 frames, 3 s: 59, 1 s: 19). The method
// cycles of 8 x 1.81 s go through the choice helper.
TEST(ColorEffects, HoverAnimatorPeriods)
{
    // The name of the entry an animator drives, and the period expected of it in frames.
    struct Period {
        const char* entry;
        int frames;
    };
    struct Case {
        const char* name;
        Factory make;
        std::vector<Period> periods;
    };
    auto own = [](ImageMod* m) { return std::unique_ptr<ImageMod>(m); };
    // At 20 frames a second, 8 x 1.81 s = 14.48 s comes to 289.6 frames, which truncates to the
    // 289 of the method cycles. The factories hold own by reference, so it must be declared before
    // this array and outlive it.
    const Case cases[] = {
        {"ColorMixer", [&] { return own(new ImageModChannelMixer()); }, {{"RedR", 47}, {"BlueG", 55}, {"GreenB", 61}}},
        {"ColorBalance", [&] { return own(new ImageModColorBalance()); },
         {{"Amount", 51}, {"Red", 47}, {"Green", 55}, {"Blue", 60}}},
        {"Temperature", [&] { return own(new ImageModColorTemperature()); }, {{"Amount", 59}}},
        {"FilteredBW", [&] { return own(new ImageModFilteredBW()); }, {{"Hue", 59}}},
        {"SplitTone", [&] { return own(new ImageModSplitTone()); },
         {{"Amount", 19}, {"Dark Color", 55}, {"Light Color", 63}}},
        {"HueShift", [&] { return own(new ImageModHueShift()); }, {{"Simple Amount", 88}}},
        {"HueBrightness", [&] { return own(new ImageModHueBrightness()); }, {{"Amount", 88}, {"Hue Region", 59}}},
        {"HueSaturation", [&] { return own(new ImageModSaturationCurve()); }, {{"Hue Region", 59}}},
        {"ColoringCurve", [&] { return own(new ImageModColorizeCurve()); }, {{"Color", 59}, {"Color Method", 289}}},
        {"Coloring", [&] { return own(new ImageModColorizeNoCurve()); }, {{"Color", 59}, {"Color Method", 289}}},
        {"ColorWheels", [&] { return own(new ImageModColorWheels()); },
         {{"Shadows", 59}, {"Midtones", 54}, {"Highlights", 46}, {"Color Method", 289}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ImageMod> mod = c.make();
        size_t found = 0;
        for (int i = 0; i < mod->animators.count; ++i) {
            ImageModVarAnimator* a = mod->animators.items[i];
            // Gets its value in one of the two branches below; any other animator type leaves the
            // iteration before it is read.
            int frames;
            if (auto* f = dynamic_cast<ImageModVarAnimatorFloat*>(a))
                frames = f->period;
            else if (auto* colour = dynamic_cast<ImageModVarAnimatorColorHSVA*>(a))
                frames = colour->period;
            else
                continue; // curve tracks: the animator helper's own count
            const std::string entry = a->target()->name.c_str();
            // The comparison runs both ways. An animator on an entry missing from the list fails
            // through this flag, while a listed entry without an animator leaves found short of
            // the list's size. Color Balance, for example, must reach exactly 4.
            bool listed = false;
            for (const Period& p : c.periods)
                if (entry == p.entry) {
                    EXPECT_EQ(frames, p.frames) << c.name << " " << entry;
                    listed = true;
                }
            EXPECT_TRUE(listed) << c.name << " has an animator on " << entry;
            found += listed ? 1 : 0;
        }
        EXPECT_EQ(found, c.periods.size()) << c.name;
    }
}

TEST(ColorEffects, HugeValuesFromFilterFilesLeaveAlphaAlone)
{
    // Filter files hand over any finite float, also far outside an entry's limits.
    const float wild[] = {FLT_MAX, -FLT_MAX, 1e20f, -1e-30f};
    for (const ActiveCase& c : activeCases()) {
        // Besides the huge values there is -1e-30f, which is nearly 0 but not equal to it, so a
        // comparison with 0 does not treat it as neutral.
        for (float w : wild) {
            std::unique_ptr<ImageMod> mod = c.make();
            // Floats, colours and the hue offset of curves take the wild value together in one
            // mod. Choices are left alone, so the method or mode under test stays the one its case
            // selected.
            for (int i = 0; i < mod->parameterCount(); ++i) {
                ModParameter* p = mod->parameterAt(i);
                if (ImageModVariableDataFloat* f = p->asFloat()) {
                    f->value = w;
                    mod->parameterChanged(i);
                } else if (ImageModVariableDataColor* col = p->asColor()) {
                    col->color = ColorRGBA(w, -w, w, w);
                    mod->parameterChanged(i);
                } else if (ImageModVariableDataCurve* curve = p->asCurve()) {
                    curve->curve.hueOffset = w;
                }
            }
            // Under the sanitizers: no undefined conversion, no stray access. Here: the
            // effects write colour samples only, so every alpha sample keeps its value.
            const ByteImage input = randomByteImage(9, 4, 4, 3);
            ByteImage image(input);
            mod->render8(image, nullptr);
            FloatImage f = toFloat(input);
            // Samples 0 and 5 are colour samples, the red of the first pixel and the green of the
            // second. NaN must not go into an alpha sample, because it compares unequal to itself
            // and the check below would fail even for an untouched value.
            f.data[0] = NAN;
            f.data[5] = INFINITY;
            f.data[7] = -1e30f; // an alpha sample
            // Copied after the three samples are planted, so that -1e30 is the alpha expected at
            // sample 7.
            const FloatImage inputF(f);
            mod->renderFloat(f, nullptr);
            for (size_t i = 3; i < input.sampleCount(); i += 4) {
                ASSERT_EQ(image.data[i], input.data[i]) << c.name << " " << w << " sample " << i;
                ASSERT_EQ(f.data[i], inputF.data[i]) << c.name << " " << w << " sample " << i;
            }
        }
    }
}

} // namespace
