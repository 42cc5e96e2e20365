// Cross-effect tests over every concrete effect and mask: clones, filter-file round trips,
// stacks through the processing pipeline, masks before effects, region renders, and
// unclamped values from filter files.

#include "AllModsSupport.h"

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/OutputRender.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "mods/Curve.h"
#include "mods/FilterFile.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/ImageModLuminanceSelector.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModSpotSelector.h"
#include "mods/ModParameter.h"
#include "mods/ModRegistry.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/tone_color/ImageModColorBalance.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModHueShift.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "mods/utility/ImageModAspectRatio.h"
#include "mods/utility/ImageModBorderPlain.h"
#include "mods/utility/ImageModConstrainSize.h"
#include "mods/utility/ImageModCrop.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "tests/support/ModGroup.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <typeinfo>

using namespace integration;

namespace {

using ModPtr = std::unique_ptr<ImageMod>;

ImageMod* cloneOf(const ImageMod& mod)
{
    ImageMod* copy = mod.createInstance();
    if (copy)
        copy->copyFrom(mod);
    return copy;
}

// The images every render compare uses: float and 8-bit, 3 and 4 channels.
struct TestImages {
    FloatImage float3 = randomFloatImage(13, 9, 3, 11);
    FloatImage float4 = randomFloatImage(13, 9, 4, 12);
    ByteImage byte3 = randomByteImage(13, 9, 3, 13);
    ByteImage byte4 = randomByteImage(13, 9, 4, 14);
};

const TestImages& images()
{
    static const TestImages i;
    return i;
}

// A mask that varies over the test images, for the masked render paths.
ImageModGradientSelector& testMask()
{
    static ImageModGradientSelector mask;
    return mask;
}

void expectSameRenders(ImageMod& expected, ImageMod& actual)
{
    const TestImages& i = images();
    ImageModSelector& m = testMask();
    EXPECT_TRUE(renderMaskedFingerprint(expected, i.float4, m) == renderMaskedFingerprint(actual, i.float4, m))
        << "masked, float";
    EXPECT_TRUE(renderMaskedFingerprint(expected, i.byte3, m) == renderMaskedFingerprint(actual, i.byte3, m))
        << "masked, 8-bit";
    EXPECT_TRUE(renderFingerprint(expected, i.float3) == renderFingerprint(actual, i.float3)) << "float, 3 channels";
    EXPECT_TRUE(renderFingerprint(expected, i.float4) == renderFingerprint(actual, i.float4)) << "float, 4 channels";
    EXPECT_TRUE(renderFingerprint(expected, i.byte3) == renderFingerprint(actual, i.byte3)) << "8-bit, 3 channels";
    EXPECT_TRUE(renderFingerprint(expected, i.byte4) == renderFingerprint(actual, i.byte4)) << "8-bit, 4 channels";
}

void expectSameIdentity(const ImageMod& expected, const ImageMod& actual)
{
    EXPECT_EQ(typeid(expected), typeid(actual));
    EXPECT_TRUE(expected.equals(actual));
    EXPECT_TRUE(actual.equals(expected));
    EXPECT_EQ(expected.name, actual.name);
    EXPECT_EQ(expected.version, actual.version);
    EXPECT_EQ(expected.parameterCount(), actual.parameterCount());
    EXPECT_EQ(expected.enabled, actual.enabled);
}

// Cases not run, each with the file that explains why: behaviour by design, and faults in
// files whose owners are still changing them.
const std::map<std::string, std::string>& knownFaults()
{
    static const std::map<std::string, std::string> faults = {
        // Not a fault: the painted picture is kept with the document, not in the filter file
        // (mods/FilterFile.cpp writes Tag entries as "unknown"), so a read-back mask is empty.
        {"file/ImageSelectorPainted", "the painted picture is not part of a filter file (mods/FilterFile.cpp)"},
        // By design: the legacy exposure applies no mask; looks use it step by step.
        {"masked/GammaLegacy", "the legacy exposure does not consult the mask (mods/styles/ImageModGammaLegacy.cpp)"},
        {"masked/GammaLegacyV1", "the legacy exposure does not consult the mask (mods/styles/ImageModGammaLegacy.cpp)"},
        // By design: these legacy renders change the whole image whatever the mask says.
        {"masked/LuminanceCurve", "does not consult the mask (mods/styles/ImageModLuminanceCurve.cpp)"},
        {"masked/RGBCombinedCurve", "does not consult the mask (mods/styles/ImageModRGBCombinedCurve.cpp)"},
        {"masked/LabCurves", "does not consult the mask (mods/styles/ImageModLabCurves.cpp)"},
        {"masked/Tint", "does not consult the mask (mods/styles/ImageModTint.cpp)"},
        {"masked/WhiteBalanceLegacy", "does not consult the mask (mods/styles/ImageModWhiteBalance.cpp)"},
        {"masked/RGBSwap", "does not consult the mask (mods/styles/ImageModRGBSwap.cpp)"},
        {"masked/SelectiveColor", "does not consult the mask (mods/styles/ImageModSelectiveColor.cpp)"},
        {"masked/ColorCorrector", "does not consult the mask (mods/styles/ImageModColorCorrector.cpp)"},
        {"masked/ColorFilter", "does not consult the mask (mods/styles/ImageModColorFilter.cpp)"},
        {"masked/Colorize", "does not consult the mask (mods/styles/ImageModColorize.cpp)"},
        {"masked/Dye", "does not consult the mask (mods/styles/ImageModDye.cpp)"},
        {"masked/DyeV1", "does not consult the mask (mods/styles/ImageModDye.cpp)"},
        {"masked/Noise", "does not consult the mask (mods/styles/ImageModNoise.cpp)"},
        {"masked/NoiseV2", "does not consult the mask (mods/styles/ImageModNoise.cpp)"},
        {"masked/NoiseV1", "does not consult the mask (mods/styles/ImageModNoise.cpp)"},
        // By design: Color Correction truncates after each of its nine clamped steps per
        // pixel, so its twins part by up to nine levels (its own tests bound that).
        {"twins/ColorCorrector", "nine truncations per pixel (mods/styles/ImageModColorCorrector.cpp)"},
        // By design: the grains inside a buffer draw from the thread's own generator, so two
        // renders of one mod differ; only grains of the border band repeat
        // (mods/styles/ImageModGrainLegacy.cpp and its own tests). It ignores the mask, too.
        {"masked/GrainLegacy", "random interior grains; no mask (mods/styles/ImageModGrainLegacy.cpp)"},
        {"clone/GrainLegacy", "random interior grains (mods/styles/ImageModGrainLegacy.cpp)"},
        {"file/GrainLegacy", "random interior grains (mods/styles/ImageModGrainLegacy.cpp)"},
        {"animate/GrainLegacy", "random interior grains (mods/styles/ImageModGrainLegacy.cpp)"},
        {"pipeline/GrainLegacy", "random interior grains (mods/styles/ImageModGrainLegacy.cpp)"},
        {"fullmask/GrainLegacy", "random interior grains (mods/styles/ImageModGrainLegacy.cpp)"},
        {"twins/GrainLegacy", "random interior grains (mods/styles/ImageModGrainLegacy.cpp)"},
        {"region/GrainLegacy", "random interior grains (mods/styles/ImageModGrainLegacy.cpp)"},
        {"stack/GrainLegacy", "random interior grains (mods/styles/ImageModGrainLegacy.cpp)"},
        {"masked/GrainV1", "renders Grain Legacy: random interior grains (mods/photographic/ImageModGrainFast.cpp)"},
        {"clone/GrainV1", "renders Grain Legacy: random interior grains (mods/photographic/ImageModGrainFast.cpp)"},
        {"file/GrainV1", "renders Grain Legacy: random interior grains (mods/photographic/ImageModGrainFast.cpp)"},
        {"animate/GrainV1", "renders Grain Legacy: random interior grains (mods/photographic/ImageModGrainFast.cpp)"},
        {"pipeline/GrainV1", "renders Grain Legacy: random interior grains (mods/photographic/ImageModGrainFast.cpp)"},
        {"fullmask/GrainV1", "renders Grain Legacy: random interior grains (mods/photographic/ImageModGrainFast.cpp)"},
        {"twins/GrainV1", "renders Grain Legacy: random interior grains (mods/photographic/ImageModGrainFast.cpp)"},
        {"region/GrainV1", "renders Grain Legacy: random interior grains (mods/photographic/ImageModGrainFast.cpp)"},
        {"stack/GrainV1", "renders Grain Legacy: random interior grains (mods/photographic/ImageModGrainFast.cpp)"},
        // By design: in the RGB Curves kernel the mask strength takes the place of the
        // (hidden) Amount instead of multiplying it.
        {"fullmask/RGBCurves", "a mask replaces the hidden Amount (mods/tone_color/ImageModRGBCurves.cpp)"},
        // By design: Multi Tool of version 1 runs its exposure step through the legacy
        // exposure, which applies no mask (its Contrast and Saturation steps do), so the
        // unmasked area changes too (mods/tone_color/ImageModMultiTool.cpp).
        {"masked/MultiToolV1", "its exposure step is the legacy exposure, which applies no mask (mods/tone_color/ImageModMultiTool.cpp)"},
        // By design: a look hands the mask to every stage, and these looks have stages that
        // apply none (the legacy curves, exposure, colour filter and grain, or a pixel pass
        // of their own), so they change the unmasked area too (mods/styles/ImageModStyle.h).
        {"masked/Look1958", "a stage applies no mask (mods/styles/ImageMod1958.cpp)"},
        {"masked/Look1962", "a stage applies no mask (mods/styles/ImageMod1962.cpp)"},
        {"masked/Look1974", "a stage applies no mask (mods/styles/ImageMod1974.cpp)"},
        {"masked/LookAutochrome", "a stage applies no mask (mods/styles/ImageModAutochrome.cpp)"},
        {"masked/LookColorcross", "its pixel pass applies no mask (mods/styles/ImageModColorcross.cpp)"},
        {"masked/LookMatte", "a stage applies no mask (mods/styles/ImageModMatteLegacy.cpp)"},
        {"masked/LookMono", "its pixel pass applies no mask (mods/styles/ImageModMono.cpp)"},
        {"masked/LookSilver", "a stage applies no mask (mods/styles/ImageModSilver.cpp)"},
        {"masked/Look1983", "a stage applies no mask (mods/styles/ImageMod1983.cpp)"},
        {"masked/LookHelga", "a stage applies no mask (mods/styles/ImageModHelga.cpp)"},
        {"masked/LookHipster", "a stage applies no mask (mods/styles/ImageModHipster.cpp)"},
        {"masked/LookInstant", "a stage applies no mask (mods/styles/ImageModInstant.cpp)"},
        {"masked/LookItaliano", "a stage applies no mask (mods/styles/ImageModItaliano.cpp)"},
        {"masked/LookPlastic", "a stage applies no mask (mods/styles/ImageModPlastic.cpp)"},
        {"masked/LookPoolside", "a stage applies no mask (mods/styles/ImageModPoolside.cpp)"},
        {"masked/LookSaloon", "a stage applies no mask (mods/styles/ImageModSaloon.cpp)"},
        {"masked/LookSkater", "a stage applies no mask (mods/styles/ImageModSkater.cpp)"},
        {"masked/LookWedding", "a stage applies no mask (mods/styles/ImageModWedding.cpp)"},
        // By design: six to eight stages each truncate their 8-bit result, and the contrast,
        // saturation and curve stages after them widen the gap; tests/mods/styles/ImageModStyleTest.cpp compares
        // the twins stage by stage.
        {"twins/Look1962", "six truncating stages (mods/styles/ImageMod1962.cpp)"},
        {"twins/Look1974", "six truncating stages (mods/styles/ImageMod1974.cpp)"},
        {"twins/LookAutochrome", "six truncating stages (mods/styles/ImageModAutochrome.cpp)"},
        {"twins/Look1983", "six truncating stages (mods/styles/ImageMod1983.cpp)"},
        {"twins/LookHelga", "eight truncating stages (mods/styles/ImageModHelga.cpp)"},
        {"twins/LookItaliano", "seven truncating stages (mods/styles/ImageModItaliano.cpp)"},
        {"twins/LookSkater", "six truncating stages (mods/styles/ImageModSkater.cpp)"},
        {"twins/LookHipster", "seven truncating stages (mods/styles/ImageModHipster.cpp)"},
        {"twins/LookPlastic", "seven truncating stages (mods/styles/ImageModPlastic.cpp)"},
        // By design: these looks have an RGB Curves stage, in which a mask's strength takes
        // the place of the hidden Amount (see fullmask/RGBCurves).
        {"fullmask/Look1983", "an RGB Curves stage (mods/tone_color/ImageModRGBCurves.cpp)"},
        {"fullmask/LookHelga", "an RGB Curves stage (mods/tone_color/ImageModRGBCurves.cpp)"},
        {"fullmask/LookItaliano", "an RGB Curves stage (mods/tone_color/ImageModRGBCurves.cpp)"},
        {"fullmask/LookPoolside", "an RGB Curves stage (mods/tone_color/ImageModRGBCurves.cpp)"},
        {"fullmask/LookSkater", "an RGB Curves stage (mods/tone_color/ImageModRGBCurves.cpp)"},
        {"fullmask/LookHipster", "an RGB Curves stage (mods/tone_color/ImageModRGBCurves.cpp)"},
        {"fullmask/LookPlastic", "an RGB Curves stage (mods/tone_color/ImageModRGBCurves.cpp)"},
        // By design: a repaired sensor pixel is repaired whatever the mask says.
        {"masked/DeadPixel", "the repair does not consult the mask (mods/utility/ImageModStuckPixel.cpp)"},
        {"masked/DeadPixelPicked", "the repair does not consult the mask (mods/utility/ImageModStuckPixel.cpp)"},
        {"masked/DeadPixelV1", "the repair does not consult the mask (mods/utility/ImageModStuckPixel.cpp)"},
    };
    return faults;
}

// The recorded fault for the key or for the nearest key it extends ("a/b/c", "a/b", "a").
const std::string* knownFault(std::string key)
{
    for (;;) {
        const auto it = knownFaults().find(key);
        if (it != knownFaults().end())
            return &it->second;
        const size_t cut = key.rfind('/');
        if (cut == std::string::npos)
            return nullptr;
        key.resize(cut);
    }
}

bool skipKnown(const std::string& key) { return knownFault(key) != nullptr; }

#define SKIP_IF_KNOWN(key)                                                  \
    do {                                                                    \
        const std::string k_ = (key);                                       \
        if (skipKnown(k_))                                                  \
            GTEST_SKIP() << k_ << ": " << *knownFault(k_);                  \
    } while (0)

} // namespace

namespace {

class AllModsTest : public ::testing::TestWithParam<ModCase> {};

std::string caseName(const ::testing::TestParamInfo<ModCase>& info) { return info.param.label; }

TEST(AllModsRegistry, EveryCaseIsFoundByItsNameAsItsOwnClass)
{
    const ModRegistry& registry = fullRegistry();
    for (const ModCase& c : allModCases()) {
        ModPtr mod(c.make());
        ASSERT_TRUE(mod) << c.label;
        const ImageMod* prototype = registry.findPrototype(mod->name);
        ASSERT_NE(prototype, nullptr) << c.label << " \"" << mod->name.c_str() << "\"";
        EXPECT_EQ(typeid(*prototype), typeid(*mod))
            << c.label << ": the name \"" << mod->name.c_str() << "\" belongs to another class";
        EXPECT_EQ(c.mask, mod->kind() == KindSelector) << c.label << ": marked as a mask case or not wrongly";
    }
}

// The reader takes the last prototype of a name: two classes under one name would make the
// earlier one unreachable from files.
TEST(AllModsRegistry, NoTwoClassesShareAFileName)
{
    const GrowArray<ImageMod*>& prototypes = fullRegistry().prototypes();
    std::map<std::string, const ImageMod*> first;
    for (int i = 0; i < prototypes.count; ++i) {
        const ImageMod* mod = prototypes.items[i];
        const auto [it, added] = first.emplace(mod->name.c_str(), mod);
        if (!added)
            EXPECT_EQ(typeid(*it->second), typeid(*mod)) << "\"" << mod->name.c_str() << "\" names two classes";
    }
}

TEST_P(AllModsTest, CloneEqualsAndRendersTheSame)
{
    SKIP_IF_KNOWN("clone/" + GetParam().label);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "non-default values" : "constructor values");
        ModPtr mod(GetParam().make());
        if (changed)
            setNonDefaultValues(*mod);
        ModPtr copy(cloneOf(*mod));
        ASSERT_TRUE(copy);
        expectSameIdentity(*mod, *copy);
        expectSameRenders(*mod, *copy);
        // A clone of a clone still matches: nothing is lost in the second copy.
        ModPtr second(cloneOf(*copy));
        expectSameIdentity(*mod, *second);
    }
}

TEST_P(AllModsTest, NonDefaultValuesRoundTripThroughAFilterFile)
{
    SKIP_IF_KNOWN("file/" + GetParam().label);
    testsupport::TempFolder folder;
    ModPtr mod(GetParam().make());
    ModPtr fresh(GetParam().make());
    setNonDefaultValues(*mod);
    // File paths are not changed (they name the fixtures), so a mod of File entries only
    // (the custom border) stays equal to a fresh one.
    bool changeable = false;
    for (int32_t i = 0; i < mod->parameterCount(); ++i)
        changeable = changeable || (mod->parameterAt(i) && !mod->parameterAt(i)->asFile());
    if (changeable)
        EXPECT_FALSE(mod->equals(*fresh)) << "the changed values make no difference to equals";

    const std::string path = folder / "one.lyf";
    GrowArray<ImageMod*> list;
    list.push(mod.get());
    ASSERT_TRUE(writeFilterFile(list, GrowString(path.c_str())));
    int32_t status = -1;
    GrowArray<ImageMod*> read = readFilterFile(GrowString(path.c_str()), fullRegistry().prototypes(), &status);
    std::vector<ModPtr> owned;
    for (int i = 0; i < read.count; ++i)
        owned.emplace_back(read.items[i]);
    EXPECT_EQ(status, FilterFileRead);
    ASSERT_EQ(owned.size(), 1u);
    expectSameIdentity(*mod, *owned[0]);
    expectSameRenders(*mod, *owned[0]);
}

GrowArray<ImageMod*> listOf(const std::vector<ModPtr>& stack)
{
    GrowArray<ImageMod*> list;
    for (const ModPtr& m : stack)
        list.push(m.get());
    return list;
}

std::vector<uint8_t> pipelineRender(ProcessingPipeline& pipeline, const std::vector<ModPtr>& stack,
                                    const FloatImage& input, const RenderGeometry* geometry = nullptr)
{
    FloatImage in(input);
    FloatImage out;
    pipeline.renderLock.lock();
    pipeline.contextValue = 0;
    pipeline.geometry = nullptr;
    if (geometry) {
        pipeline.ownGeometry = *geometry;
        pipeline.geometry = &pipeline.ownGeometry;
    }
    pipeline.render(listOf(stack), &in, &out);
    return fingerprint(out);
}

// The hover preview animates a clone while the tray keeps the original: the clone outlives
// the original, and animating either gives the same values and renders at each frame.
TEST_P(AllModsTest, ClonesAnimateLikeTheOriginalAndOutliveIt)
{
    SKIP_IF_KNOWN("animate/" + GetParam().label);
    ModPtr mod(GetParam().make());
    setNonDefaultValues(*mod);
    ModPtr copy(cloneOf(*mod));
    ASSERT_TRUE(copy);
    EXPECT_EQ(mod->hasAnimators(), copy->hasAnimators());
    EXPECT_EQ(mod->hasHoverPreview(), copy->hasHoverPreview());
    EXPECT_EQ(mod->frameInterval(), copy->frameInterval());
    const TestImages& i = images();
    for (const int frame : {0, 1, 17, 29, 58, 59, 1000}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        mod->applyAnimators(frame);
        copy->applyAnimators(frame);
        EXPECT_TRUE(mod->equals(*copy));
        EXPECT_TRUE(renderFingerprint(*mod, i.float3) == renderFingerprint(*copy, i.float3));
    }
    ModPtr second(cloneOf(*copy));
    mod.reset();
    copy.reset();
    for (const int frame : {0, 5, 40})
        second->applyAnimators(frame);
    (void)renderFingerprint(*second, i.float4);
    (void)renderFingerprint(*second, i.byte4);
}

// equals decides what the pipeline may keep: an entry change that shows in a render must
// make the mod unequal to its earlier state.
TEST_P(AllModsTest, EveryEntryChangeThatShowsInARenderMakesTheModUnequal)
{
    SKIP_IF_KNOWN("unequal/" + GetParam().label);
    ModPtr plain(GetParam().make());
    for (int32_t index = 0; index < plain->parameterCount(); ++index) {
        ModPtr mod(GetParam().make());
        if (!setNonDefaultValue(*mod, index))
            continue;
        SCOPED_TRACE(mod->parameterAt(index)->name.c_str());
        const TestImages& i = images();
        const bool renderDiffers = renderFingerprint(*mod, i.float4) != renderFingerprint(*plain, i.float4) ||
                                   renderFingerprint(*mod, i.byte3) != renderFingerprint(*plain, i.byte3);
        if (renderDiffers) {
            EXPECT_FALSE(mod->equals(*plain));
            EXPECT_FALSE(plain->equals(*mod));
        }
    }
}

// A mod changed between two renders of one pipeline renders as without the kept image,
// whichever entry changed and whether the change sits before or after another effect.
TEST_P(AllModsTest, PipelineRendersAChangedModAsAnUncachedRender)
{
    SKIP_IF_KNOWN("pipeline/" + GetParam().label);
    const FloatImage input = randomFloatImage(19, 11, 4, 5);
    std::vector<ModPtr> stack;
    stack.emplace_back(new ImageModExposure(1.25f));
    stack.emplace_back(new ImageModGradientSelector());
    stack.emplace_back(GetParam().make());
    stack.emplace_back(new ImageModSaturation(1.25f));
    ImageMod& mod = *stack[2];
    ProcessingPipeline cached(true);
    pipelineRender(cached, stack, input);
    pipelineRender(cached, stack, input);
    for (int32_t index = 0; index < mod.parameterCount(); ++index) {
        if (!setNonDefaultValue(mod, index))
            continue;
        SCOPED_TRACE(mod.parameterAt(index)->name.c_str());
        ProcessingPipeline fresh(false);
        EXPECT_TRUE(pipelineRender(cached, stack, input) == pipelineRender(fresh, stack, input));
        // A changed border changes the layout: the pipeline starts afresh then.
        if (mod.kind() != KindBorder)
            EXPECT_GE(cached.cachedIndex, 0) << "no image kept for the unchanged prefix";
    }
    stack[0]->parameters[0]->asFloat()->value = 0.75f;
    ProcessingPipeline fresh(false);
    EXPECT_TRUE(pipelineRender(cached, stack, input) == pipelineRender(fresh, stack, input)) << "change before it";
}

INSTANTIATE_TEST_SUITE_P(Table, AllModsTest, ::testing::ValuesIn(allModCases()), caseName);

// ---- stacks through the pipeline ----

using testsupport::makeGroup;

// A stack with a masked effect in a compound at full Amount (the pipeline expands it), and
// one at a partial Amount (rendered as one mod).
std::vector<ModPtr> makeStack()
{
    std::vector<ModPtr> stack;
    auto* gradient = new ImageModGradientSelector();
    stack.emplace_back(makeGroup(1.0f, {new ImageModExposure(1.25f), gradient,
                                        new ImageModToneCurve(1.0f, Curve("0 0 .25 .35 1 1"), 0),
                                        new ImageModContrast(1.25f, 90.0f, 2)}));
    stack.emplace_back(new ImageModHueShift(1.0f, Curve("0 .5 .25 .7 .5 .5 .75 .3 1 .5"), 3));
    auto* disabledMask = new ImageModLuminanceSelector(Curve("0 1 1 0"));
    disabledMask->enabled = false;
    stack.emplace_back(makeGroup(0.75f, {new ImageModSpotSelector(), disabledMask, new ImageModBlur(5.0f, 100.0f, 0),
                                         new ImageModSaturation(1.5f, 2),
                                         new ImageModColorBalance(1.0f, 0.25f, 0.0f, -0.25f)}));
    return stack;
}

TEST(AllModsStack, MaskedStackRoundTripsAndRendersTheSameCachedAndUncached)
{
    testsupport::TempFolder folder;
    const std::vector<ModPtr> stack = makeStack();
    const FloatImage input = randomFloatImage(37, 23, 4, 99);

    const std::string path = folder / "stack.lyf";
    ASSERT_TRUE(writeFilterFile(listOf(stack), GrowString(path.c_str())));
    int32_t status = -1;
    GrowArray<ImageMod*> read = readFilterFile(GrowString(path.c_str()), fullRegistry().prototypes(), &status);
    std::vector<ModPtr> reread;
    for (int i = 0; i < read.count; ++i)
        reread.emplace_back(read.items[i]);
    EXPECT_EQ(status, FilterFileRead);
    ASSERT_EQ(reread.size(), stack.size());
    for (size_t i = 0; i < stack.size(); ++i)
        EXPECT_TRUE(stack[i]->equals(*reread[i])) << "mod " << i;

    for (const ModPtr& m : stack) {
        ModPtr copy(cloneOf(*m));
        EXPECT_TRUE(copy->equals(*m));
        EXPECT_TRUE(renderFingerprint(*copy, input) == renderFingerprint(*m, input));
    }

    ProcessingPipeline uncached(false);
    const std::vector<uint8_t> reference = pipelineRender(uncached, stack, input);
    EXPECT_FALSE(reference == fingerprint(input)) << "the stack changes nothing";

    ProcessingPipeline cached(true);
    EXPECT_TRUE(pipelineRender(cached, stack, input) == reference) << "first cached render";
    EXPECT_TRUE(pipelineRender(cached, stack, input) == reference) << "second render of the same stack";

    // Changes behind the unchanged prefix: the first keeps the prefix's image, the next
    // ones start from it. Each must match an uncached render.
    ImageMod* last = static_cast<ImageModCompound*>(stack[2].get())->children.items[3];
    ImageMod* lastRead = static_cast<ImageModCompound*>(reread[2].get())->children.items[3];
    for (const float amount : {1.25f, 1.75f, 0.5f}) {
        SCOPED_TRACE("last amount " + std::to_string(amount));
        last->parameters[0]->asFloat()->value = amount;
        ProcessingPipeline check(false);
        EXPECT_TRUE(pipelineRender(cached, stack, input) == pipelineRender(check, stack, input));
        EXPECT_GE(cached.cachedIndex, 0) << "no image kept for the unchanged prefix";
        // The read-back stack has the same prefix, so it starts from the same kept image.
        lastRead->parameters[0]->asFloat()->value = amount + 0.25f;
        ProcessingPipeline checkRead(false);
        EXPECT_TRUE(pipelineRender(cached, reread, input) == pipelineRender(checkRead, reread, input))
            << "read-back stack from the kept image";
    }

    ProcessingPipeline fromFile(true);
    lastRead->parameters[0]->asFloat()->value = 1.5f;
    last->parameters[0]->asFloat()->value = 1.5f;
    EXPECT_TRUE(pipelineRender(fromFile, reread, input) == reference) << "read-back stack";

    // The same file opened as one "File Filter" tile renders the same stack.
    int32_t tileStatus = -1;
    std::vector<ModPtr> tile;
    tile.emplace_back(new ImageModCompound(GrowString(path.c_str()), fullRegistry().prototypes(), &tileStatus));
    EXPECT_EQ(tileStatus, FilterFileRead);
    ProcessingPipeline viaTile(false);
    EXPECT_TRUE(pipelineRender(viaTile, tile, input) == reference) << "as a File Filter tile";
}

// Every mod of the table, with changed values, in one stack: at the top level and inside a
// compound, masks in front of some effects.
TEST(AllModsStack, EveryModInOneStackRoundTripsAndRendersTheSameCachedAndUncached)
{
    testsupport::TempFolder folder;
    const FloatImage input = randomFloatImage(21, 14, 4, 7);
    std::vector<ModPtr> stack;
    auto* group = new ImageModCompound(GrowString("Everything"));
    group->parameters[0]->asFloat()->value = 0.75f;
    int n = 0;
    for (const ModCase& c : allModCases()) {
        if (skipKnown("stack/" + c.label))
            continue;
        ImageMod* mod = c.make();
        setNonDefaultValues(*mod);
        if (++n % 2 == 0) {
            stack.emplace_back(mod);
            if (n % 5 == 0)
                stack.emplace_back(new ImageModGradientSelector());
        } else {
            if (n % 3 == 0)
                group->children.push(new ImageModSpotSelector());
            group->children.push(mod);
        }
    }
    stack.emplace_back(group);

    const std::string path = folder / "all.lyf";
    ASSERT_TRUE(writeFilterFile(listOf(stack), GrowString(path.c_str())));
    int32_t status = -1;
    GrowArray<ImageMod*> read = readFilterFile(GrowString(path.c_str()), fullRegistry().prototypes(), &status);
    std::vector<ModPtr> reread;
    for (int i = 0; i < read.count; ++i)
        reread.emplace_back(read.items[i]);
    EXPECT_EQ(status, FilterFileRead);
    ASSERT_EQ(reread.size(), stack.size());
    for (size_t i = 0; i < stack.size(); ++i)
        EXPECT_TRUE(stack[i]->equals(*reread[i])) << "mod " << i << " " << stack[i]->name.c_str();

    ProcessingPipeline uncached(false);
    const std::vector<uint8_t> reference = pipelineRender(uncached, stack, input);
    ProcessingPipeline cached(true);
    EXPECT_TRUE(pipelineRender(cached, stack, input) == reference);
    EXPECT_TRUE(pipelineRender(cached, stack, input) == reference) << "render from the kept image";
    EXPECT_TRUE(pipelineRender(cached, reread, input) == reference) << "read-back stack";
    ProcessingPipeline other(true);
    EXPECT_TRUE(pipelineRender(other, reread, input) == reference) << "read-back stack, own pipeline";
}

// Every mask in front of every effect, through a compound (float and 8-bit) and through
// the pipeline: where the mask is 0 on the input, the pixel stays as it was.
constexpr float kMaskZeroTolerance = 1e-3f;

template <typename Image>
void expectMaskedZerosUnchanged(ImageModSelector& mask, ImageMod& effect, const Image& input, const std::string& what,
                                int& failures)
{
    RenderGeometry geometry;
    geometry.outputWidth = input.width;
    geometry.outputHeight = input.height;
    ApplyContext context;
    context.geometry = &geometry;

    ModPtr maskCopy(cloneOf(mask));
    auto* probe = static_cast<ImageModSelector*>(maskCopy.get());
    probe->prepareMask(MaskTarget(input), &context);

    ImageModCompound group(GrowString("Group"));
    group.children.push(cloneOf(mask));
    group.children.push(cloneOf(effect));
    Image image(input);
    if constexpr (std::is_same_v<Image, FloatImage>)
        group.renderFloat(image, &context);
    else
        group.render8(image, &context);

    int changed = 0;
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x) {
            float m;
            if constexpr (std::is_same_v<Image, FloatImage>)
                m = probe->maskValueFloat(input, x, y, &geometry);
            else
                m = probe->maskValue8(input, x, y, &geometry);
            if (m != 0.0f)
                continue;
            // Float twins may compute l + (c - l) x 1 and land one rounding step away.
            for (int k = 0; k < input.fPixelWidth; ++k)
                if (!(std::fabs(float(image.pixelAt(x, y)[k]) - float(input.pixelAt(x, y)[k])) <= kMaskZeroTolerance)) {
                    ++changed;
                    break;
                }
        }
    if (changed > 0 && failures++ < 2000)
        ADD_FAILURE() << what << ": " << changed << " pixels with mask 0 changed";
}

TEST(AllModsMasks, EveryMaskInFrontOfEveryEffectLeavesUnmaskedPixelsAlone)
{
    std::vector<ModPtr> masks, effects;
    std::vector<std::string> maskNames, effectNames;
    for (const ModCase& c : allModCases()) {
        ModPtr mod(c.make());
        if (mod->kind() == KindSelector) {
            masks.push_back(std::move(mod));
            maskNames.push_back(c.label);
        } else if (mod->stage() == StageEffect) {
            setNonDefaultValues(*mod);
            effects.push_back(std::move(mod));
            effectNames.push_back(c.label);
        }
    }
    const FloatImage float3 = randomFloatImage(23, 13, 3, 21);
    const FloatImage float4 = randomFloatImage(23, 13, 4, 22);
    const ByteImage byte3 = randomByteImage(23, 13, 3, 23);
    const ByteImage byte4 = randomByteImage(23, 13, 4, 24);
    int failures = 0;
    for (size_t m = 0; m < masks.size(); ++m)
        for (size_t e = 0; e < effects.size(); ++e) {
            const std::string what = maskNames[m] + " before " + effectNames[e];
            if (skipKnown("masked/" + effectNames[e]) || skipKnown("masked/" + effectNames[e] + "/" + maskNames[m]))
                continue;
            // Each render of the painted mask copies its 2000 x 2000 picture: a sample of effects.
            if (maskNames[m] == "ImageSelectorPainted" && e % 6 != 0)
                continue;
            auto& mask = static_cast<ImageModSelector&>(*masks[m]);
            // Channel counts alternate over the pairs to keep the table quick.
            const bool odd = (m + e) % 2 == 1;
            expectMaskedZerosUnchanged(mask, *effects[e], odd ? float3 : float4, what + " (float)", failures);
            expectMaskedZerosUnchanged(mask, *effects[e], odd ? byte4 : byte3, what + " (8-bit)", failures);

            // The pipeline applies masks itself; it must agree with the compound (effects
            // that measure the pipeline's analysis image aside).
            if (effects[e]->needsAnalysis())
                continue;
            RenderGeometry geometry;
            geometry.outputWidth = float4.width;
            geometry.outputHeight = float4.height;
            std::vector<ModPtr> stack;
            stack.emplace_back(cloneOf(mask));
            stack.emplace_back(cloneOf(*effects[e]));
            ProcessingPipeline pipeline(false);
            const std::vector<uint8_t> piped = pipelineRender(pipeline, stack, float4, &geometry);
            ImageModCompound group(GrowString("Group"));
            group.children.push(cloneOf(mask));
            group.children.push(cloneOf(*effects[e]));
            FloatImage viaGroup(float4);
            ApplyContext context;
            context.geometry = &geometry;
            group.renderFloat(viaGroup, &context);
            if (piped != fingerprint(viaGroup) && failures++ < 2000)
                ADD_FAILURE() << what << ": the pipeline and a compound render differently";
        }
    EXPECT_EQ(failures, 0);
}

// A mask of strength 1 everywhere (the product of no masks) gives the unmasked result, up
// to the rounding of the mix.
TEST_P(AllModsTest, FullStrengthMaskGivesTheUnmaskedRender)
{
    ModPtr mod(GetParam().make());
    if (mod->kind() == KindSelector || mod->stage() != StageEffect)
        return;
    SKIP_IF_KNOWN("fullmask/" + GetParam().label);
    setNonDefaultValues(*mod);
    ImageModSelectorPointerArray full;
    const TestImages& i = images();
    auto compare = [&](const auto& input, float tolerance, const char* what) {
        auto unmasked = input;
        auto masked = input;
        RenderGeometry geometry;
        geometry.outputWidth = input.width;
        geometry.outputHeight = input.height;
        ApplyContext context;
        context.geometry = &geometry;
        ModPtr a(cloneOf(*mod)), b(cloneOf(*mod));
        if constexpr (std::is_same_v<std::decay_t<decltype(input)>, FloatImage>)
            a->renderFloat(unmasked, &context);
        else
            a->render8(unmasked, &context);
        full.prepareMask(MaskTarget(masked), &context);
        context.mask = &full;
        if constexpr (std::is_same_v<std::decay_t<decltype(input)>, FloatImage>)
            b->renderFloat(masked, &context);
        else
            b->render8(masked, &context);
        int off = 0;
        float worst = 0.0f;
        for (size_t k = 0; k < input.sampleCount(); ++k) {
            const float d = std::fabs(float(unmasked.data[k]) - float(masked.data[k]));
            if (!(d <= tolerance * std::max(1.0f, std::fabs(float(unmasked.data[k]))))) {
                ++off;
                worst = std::max(worst, d);
            }
        }
        EXPECT_EQ(off, 0) << what << ": worst difference " << worst;
    };
    compare(i.float4, 1e-4f, "float, 4 channels");
    compare(i.float3, 1e-4f, "float, 3 channels");
    compare(i.byte3, 1.0f, "8-bit, 3 channels");
    compare(i.byte4, 1.0f, "8-bit, 4 channels");
}

// The 8-bit and float twins agree up to the 8-bit truncations: the float render of an
// 8-bit image, clamped to 0..255, lies within a few levels of the 8-bit render (the 8-bit
// forms truncate after several steps, each costing up to a level).
constexpr float kTwinTolerance = 6.0f;

TEST_P(AllModsTest, EightBitAndFloatTwinsAgree)
{
    ModPtr mod(GetParam().make());
    if (mod->kind() == KindSelector || mod->stage() != StageEffect)
        return;
    SKIP_IF_KNOWN("twins/" + GetParam().label);
    for (const bool changed : {false, true}) {
        if (changed)
            setNonDefaultValues(*mod);
        for (const int channels : {3, 4}) {
            const ByteImage bytes = randomByteImage(23, 13, channels, 40 + channels);
            FloatImage floats(bytes.width, bytes.height, channels);
            for (size_t k = 0; k < bytes.sampleCount(); ++k)
                floats.data[k] = float(bytes.data[k]);
            ByteImage b8(bytes);
            RenderGeometry geometry;
            geometry.outputWidth = bytes.width;
            geometry.outputHeight = bytes.height;
            ApplyContext context;
            context.geometry = &geometry;
            ModPtr a(cloneOf(*mod)), f(cloneOf(*mod));
            if (a->needsAnalysis()) {
                ByteImage m8(bytes);
                FloatImage mf(floats);
                a->analyze8(m8, &context);
                f->analyzeFloat(mf, &context);
            }
            a->render8(b8, &context);
            f->renderFloat(floats, &context);
            int off = 0;
            float worst = 0.0f;
            for (size_t k = 0; k < bytes.sampleCount(); ++k) {
                const float v = std::min(255.0f, std::max(0.0f, floats.data[k]));
                const float d = std::fabs(v - float(b8.data[k]));
                if (!(d <= kTwinTolerance)) {
                    ++off;
                    worst = std::max(worst, d);
                }
            }
            EXPECT_EQ(off, 0) << (changed ? "changed values, " : "constructor values, ") << channels
                              << " channels: worst difference " << worst;
        }
    }
}

// The viewer renders zoomed regions with their tile margin at the origin the geometry
// gives; each must match the whole picture's render. Every mask before a probe effect,
// and every effect behind a diagonal gradient mask.
// The geometry of the whole picture may be given (that of a geometry step); else the input
// is the whole output.
std::string regionMismatch(const std::vector<ModPtr>& stack, const FloatImage& input,
                           const RenderGeometry* wholeGeometry = nullptr)
{
    const int W = input.width, H = input.height;
    RenderGeometry whole;
    if (wholeGeometry)
        whole = *wholeGeometry;
    whole.outputWidth = W;
    whole.outputHeight = H;
    ProcessingPipeline p(false);
    FloatImage full;
    {
        FloatImage in(input);
        p.renderLock.lock();
        p.ownGeometry = whole;
        p.geometry = &p.ownGeometry;
        p.render(listOf(stack), &in, &full);
    }
    int margin = 0;
    for (const ModPtr& m : stack)
        margin = std::max(margin, m->tileMargin(W, H, 1.0f));
    const int tw = 25, th = 17;
    for (int ty = 0; ty < H; ty += th)
        for (int tx = 0; tx < W; tx += tw) {
            const int x0 = std::max(0, tx - margin), y0 = std::max(0, ty - margin);
            const int x1 = std::min(W, tx + tw + margin), y1 = std::min(H, ty + th + margin);
            FloatImage part(x1 - x0, y1 - y0, input.fPixelWidth);
            for (int y = y0; y < y1; ++y)
                std::copy(input.pixelAt(x0, y), input.pixelAt(x1, y), part.pixelAt(0, y - y0));
            RenderGeometry region = whole;
            region.regionX = x0;
            region.regionY = y0;
            FloatImage out;
            p.renderLock.lock();
            p.ownGeometry = region;
            p.geometry = &p.ownGeometry;
            p.render(listOf(stack), &part, &out);
            if (out.width != x1 - x0 || out.height != y1 - y0)
                return "tile " + std::to_string(tx) + "," + std::to_string(ty) + " has another size";
            for (int y = ty; y < std::min(H, ty + th); ++y)
                for (int x = tx; x < std::min(W, tx + tw); ++x)
                    for (int k = 0; k < input.fPixelWidth; ++k) {
                        const float a = out.pixelAt(x - x0, y - y0)[k], b = full.pixelAt(x, y)[k];
                        if (!(std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::fabs(b))))
                            return "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " +
                                   std::to_string(k) + ": " + std::to_string(a) + " in its region, " +
                                   std::to_string(b) + " in the whole picture";
                    }
        }
    return std::string();
}

TEST(AllModsRegions, RegionRendersMatchTheWholePicture)
{
    const FloatImage input = randomFloatImage(60, 40, 4, 77);
    for (const ModCase& c : allModCases()) {
        ModPtr mod(c.make());
        if (mod->stage() != StageEffect || mod->needsAnalysis())
            continue;
        if (skipKnown("region/" + c.label))
            continue;
        setNonDefaultValues(*mod);
        std::vector<ModPtr> stack;
        if (mod->kind() == KindSelector) {
            stack.push_back(std::move(mod));
            stack.emplace_back(new ImageModSaturation(0.25f));
        } else {
            auto* gradient = new ImageModGradientSelector();
            ImageModVariableDataPixel* points = gradient->parameterAt(3)->asPixel();
            if (points && points->points.count >= 2) {
                points->points.items[0] = {0.1f, 0.9f};
                points->points.items[1] = {0.8f, 0.2f};
            }
            stack.emplace_back(gradient);
            stack.push_back(std::move(mod));
        }
        const std::string mismatch = regionMismatch(stack, input);
        EXPECT_TRUE(mismatch.empty()) << c.label << ": " << mismatch;
    }
}

// The borders paint at the output stage, after the geometry step laid the photo out with
// their band: every region of that output, with its tile margin, paints like the whole.
TEST(AllModsRegions, BordersPaintEveryRegionLikeTheWholePicture)
{
    const FloatImage source = randomFloatImage(60, 40, 4, 78);
    for (const ModCase& c : allModCases()) {
        ModPtr probe(c.make());
        if (probe->kind() != KindBorder || skipKnown("region/" + c.label))
            continue;
        for (const bool changed : {false, true}) {
            std::vector<ModPtr> stack;
            stack.emplace_back(new ImageModExposure(1.25f));
            stack.emplace_back(c.make());
            if (changed)
                setNonDefaultValues(*stack.back());
            const GrowArray<ImageMod*> list = listOf(stack);
            FloatImage laidOut;
            RenderGeometry geometry;
            // At most 120 x 120, as a reduced viewer renders it.
            source.applyGeometryMods(laidOut, list, 120, 120, false, &geometry);
            const std::string mismatch = regionMismatch(stack, laidOut, &geometry);
            EXPECT_TRUE(mismatch.empty()) << c.label << (changed ? " (changed)" : "") << ": " << mismatch;
        }
    }
}

// A crop with a straighten, a basic border and a maximum size together, through the
// output render: the size the output geometry computes (worked out by hand below), the
// output's samples those of the laid-out canvas, and each region of a viewer's render of
// that canvas the same as the whole.
TEST(AllModsGeometry, CropStraightenBorderAndMaximumSizeEndToEnd)
{
    const FloatImage source = randomFloatImage(900, 600, 3, 21);
    std::vector<ModPtr> stack;
    auto* crop = new ImageModCrop();
    const float edges[4] = {0.1f, 0.1f, 0.05f, 0.05f};
    for (int i = 0; i < 4; ++i)
        crop->parameterAt(1 + i)->asFloat()->value = edges[i];
    crop->straightenEntry->asFloat()->value = 2.0f;
    stack.emplace_back(crop);
    stack.emplace_back(new ImageModExposure(1.25f));
    stack.emplace_back(new ImageModBlur(20.0f, 100.0f, 1));
    stack.emplace_back(new ImageModBorderPlain(true, ColorRGBA(10.0f, 200.0f, 30.0f, 255.0f), 5.0f, 0.0f));
    stack.back()->parameterAt(1)->asFloat()->value = 30.0f;
    auto* size = new ImageModConstrainSize(2);
    size->parameterAt(0)->asFloat()->value = 500.0f;
    size->parameterAt(1)->asFloat()->value = 500.0f;
    stack.emplace_back(size);
    const GrowArray<ImageMod*> list = listOf(stack);

    // straightenScale(900, 600, 2) = 1.05174; the natural photo 900 / s x 0.8 by 600 / s x 0.9
    // = 684.58 x 513.43; its band int(513 x 0.05) = 25 makes 734.58 x 563.43, whose ratio
    // 1.30375 in a 500 x 500 box gives 500 x int(500 / 1.30375 + 0.5) = 500 x 384.
    int w = 0, h = 0;
    bool resampled = false;
    float scale = 0.0f;
    computeOutputSize(&w, &h, &resampled, &scale, source.width, source.height, list, 0, 0);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 384);
    EXPECT_TRUE(resampled);
    EXPECT_NEAR(scale, 563.4348f / 384.0f, 1e-3f);

    IntImage out(1, 1, IntImage::RGB, IntImage::Depth16);
    renderForOutput(source, out, 0, 0, list, false, nullptr);
    ASSERT_EQ(out.width, 500);
    ASSERT_EQ(out.height, 384);

    FloatImage canvas;
    RenderGeometry geometry;
    source.applyGeometryMods(canvas, list, 500, 384, true, &geometry);
    // The band the geometry step finds from the output: int((384 - 384 / 1.1) / 2) = 17.
    EXPECT_EQ(geometry.borderInsets.left, 17);
    EXPECT_EQ(geometry.borderInsets.bottom, 17);
    ProcessingPipeline pipeline(false);
    FloatImage whole;
    {
        FloatImage in(canvas);
        pipeline.renderLock.lock();
        pipeline.ownGeometry = geometry;
        pipeline.geometry = &pipeline.ownGeometry;
        pipeline.render(list, &in, &whole);
    }
    ASSERT_EQ(whole.width, 500);
    for (size_t i = 0; i < whole.sampleCount(); ++i) {
        const float c = std::clamp(whole.data[i], 0.0f, 255.0f);
        ASSERT_EQ(out.data16()[i], uint16_t(c * 257.0f)) << i;
    }
    EXPECT_EQ(out.data16()[(size_t(192) * 500 + 8) * 3 + 1], 200 * 257); // the band's green
    EXPECT_EQ(out.data16()[(size_t(18) * 500 + 18) * 3 + 1], 200 * 257); // a rounded corner
    EXPECT_NE(out.data16()[(size_t(192) * 500 + 250) * 3 + 1], 200 * 257); // the photo

    const std::string mismatch = regionMismatch(stack, canvas, &geometry);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The effects placed in the frame, through a real geometry (a straightened crop, a basic
// border and a maximum size) at full size and as a half-size preview: every region the
// viewer renders of that output matches the whole.
TEST(AllModsRegions, FrameEffectsRenderEveryRegionOfARealGeometryLikeTheWhole)
{
    for (const ModCase& c : allModCases()) {
        ModPtr probe(c.make());
        if (probe->stage() != StageEffect || !(probe->dependsOnFraming() || probe->needsFullResolution()) ||
            skipKnown("region/" + c.label))
            continue;
        for (const float sourceScale : {1.0f, 2.0f}) {
            const FloatImage source = [&] {
                FloatImage im = randomFloatImage(int(240 / sourceScale), int(160 / sourceScale), 4, 31);
                im.scale = sourceScale;
                return im;
            }();
            std::vector<ModPtr> stack;
            auto* crop = new ImageModCrop();
            crop->parameterAt(1)->asFloat()->value = 0.1f;
            crop->parameterAt(4)->asFloat()->value = 0.15f;
            crop->straightenEntry->asFloat()->value = 3.0f;
            stack.emplace_back(crop);
            stack.emplace_back(c.make());
            setNonDefaultValues(*stack.back());
            stack.emplace_back(new ImageModBorderPlain(true, ColorRGBA(250.0f, 250.0f, 250.0f, 255.0f), 5.0f, 0.0f));
            auto* size = new ImageModConstrainSize(2);
            size->parameterAt(0)->asFloat()->value = 200.0f / sourceScale;
            size->parameterAt(1)->asFloat()->value = 200.0f / sourceScale;
            stack.emplace_back(size);
            FloatImage canvas;
            RenderGeometry geometry;
            source.applyGeometryMods(canvas, listOf(stack), 0, 0, false, &geometry);
            const std::string mismatch = regionMismatch(stack, canvas, &geometry);
            EXPECT_TRUE(mismatch.empty()) << c.label << " from a source at scale " << sourceScale << ": " << mismatch;
        }
    }
}

// ---- unclamped values ----

const float kBadValues[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -1e30f, 1e30f};
const char* const kBadNames[] = {"NaN", "+inf", "-inf", "-1e30", "1e30"};

struct Shape {
    int width, height;
};
const Shape kShapes[] = {{0, 0}, {1, 1}, {1, 7}, {7, 1}, {33, 17}};

// Renders on every image kind, channel count and shape; only the absence of crashes and
// sanitizer reports is checked, plus that masks stay strengths.
void renderEverywhere(ImageMod& mod, const std::string& what)
{
    for (const int channels : {1, 3, 4})
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(what + " on " + std::to_string(s.width) + "x" + std::to_string(s.height) + "x" +
                         std::to_string(channels));
            const uint32_t seed = uint32_t(channels * 100 + s.width * 10 + s.height);
            (void)renderFingerprint(mod, randomFloatImage(s.width, s.height, channels, seed));
            (void)renderFingerprint(mod, randomByteImage(s.width, s.height, channels, seed));
            if (s.width == 33 || s.width == 1) {
                for (const ContextKind kind : {ContextKind::NoContext, ContextKind::NoGeometry, ContextKind::Region}) {
                    (void)renderWithContext(mod, randomFloatImage(s.width, s.height, channels, seed), kind);
                    (void)renderWithContext(mod, randomByteImage(s.width, s.height, channels, seed), kind);
                }
            }
            if (s.width == 33) {
                (void)renderMaskedFingerprint(mod, randomFloatImage(s.width, s.height, channels, seed), testMask());
                (void)renderMaskedFingerprint(mod, randomByteImage(s.width, s.height, channels, seed), testMask());
            }
        }
}

TEST_P(AllModsTest, UnclampedFloatValuesRenderWithoutFaults)
{
    std::string skipped;
    ModPtr probe(GetParam().make());
    for (int32_t index = 0; index < probe->parameterCount(); ++index) {
        if (!probe->parameterAt(index) || !probe->parameterAt(index)->asFloat())
            continue;
        for (int v = 0; v < 5; ++v) {
            const std::string what = std::string(probe->parameterAt(index)->name.c_str()) + "=" + kBadNames[v];
            const std::string key = "bad/" + GetParam().label + "/" + what;
            if (const std::string* fault = knownFault(key)) {
                skipped += "\n" + key + ": " + *fault;
                continue;
            }
            ModPtr mod(GetParam().make());
            mod->parameterAt(index)->asFloat()->value = kBadValues[v];
            mod->parameterChanged(index);
            renderEverywhere(*mod, what);
            ModPtr copy(cloneOf(*mod));
            ASSERT_TRUE(copy);
            EXPECT_TRUE(copy->equals(*mod) || std::isnan(kBadValues[v])) << what;
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not run:" << skipped;
}

TEST_P(AllModsTest, CurvesAndPixelListsWithFewPointsRenderWithoutFaults)
{
    std::string skipped;
    ModPtr probe(GetParam().make());
    for (int32_t index = 0; index < probe->parameterCount(); ++index) {
        const ModParameter* entry = probe->parameterAt(index);
        if (!entry || !(entry->asCurve() || entry->asPixel()))
            continue;
        for (const int points : {0, 1}) {
            const std::string what = std::string(entry->name.c_str()) + " with " + std::to_string(points) + " points";
            const std::string key = "few/" + GetParam().label + "/" + what;
            if (const std::string* fault = knownFault(key)) {
                skipped += "\n" + key + ": " + *fault;
                continue;
            }
            ModPtr mod(GetParam().make());
            ModParameter* target = mod->parameterAt(index);
            if (ImageModVariableDataCurve* c = target->asCurve()) {
                const CurvePoint keep = c->curve.point(1);
                c->curve.points.clear();
                if (points == 1)
                    c->curve.points.push(keep);
                c->curve.update();
            } else {
                ImageModVariableDataPixel* p = target->asPixel();
                while (p->points.count > points)
                    p->points.removeAt(p->points.count - 1);
            }
            mod->parameterChanged(index);
            renderEverywhere(*mod, what);
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not run:" << skipped;
}

// Float images reach an effect with whatever the effects before it left: samples far
// outside 0..255, and (after a fault upstream) not-a-number and infinities.
TEST_P(AllModsTest, SamplesOutsideTheUsualRangeRenderWithoutFaults)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float finite[] = {-1e6f, -300.0f, -1.0f, -0.0f, 0.5f, 254.9f, 255.0f, 256.0f, 700.0f, 1e6f, 3e38f};
    const float nonFinite[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 128.0f};
    std::string skipped;
    for (const bool withNonFinite : {false, true}) {
        const std::string key = std::string(withNonFinite ? "nonfinite/" : "outside/") + GetParam().label;
        if (const std::string* fault = knownFault(key)) {
            skipped += "\n" + key + ": " + *fault;
            continue;
        }
        for (const int channels : {1, 3, 4}) {
            FloatImage image(33, 17, channels);
            const size_t n = size_t(image.width) * size_t(image.height) * size_t(image.fPixelWidth);
            for (size_t k = 0; k < n; ++k)
                image.data[k] = withNonFinite ? nonFinite[(k * 7 + k / 5) % 4] : finite[(k * 7 + k / 3) % 11];
            ModPtr mod(GetParam().make());
            SCOPED_TRACE(key + " " + std::to_string(channels) + " channels");
            (void)renderFingerprint(*mod, image);
            (void)renderMaskedFingerprint(*mod, image, testMask());
            setNonDefaultValues(*mod);
            (void)renderFingerprint(*mod, image);
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not run:" << skipped;
}

// The crop and size mods also steer the output geometry: every aspect option together with
// unclamped crop edges, straighten angle and custom aspect gives a usable output size.
TEST(AllModsGeometry, CropAndAspectWithUnclampedValuesGiveUsableOutputs)
{
    const FloatImage source = randomFloatImage(33, 17, 4, 3);
    ModPtr probe(new ImageModCrop());
    const int options = probe->parameterAt(probe->indexOfParameter(static_cast<ImageModCrop*>(probe.get())->aspectEntry))
                            ->asChoice()->optionGroups.items[0].count;
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -1e30f, 1e30f, 0.75f};
    for (int option = 0; option < options; ++option)
        for (const float v : values)
            for (int32_t index = 0; index < probe->parameterCount(); ++index) {
                if (!probe->parameterAt(index)->asFloat())
                    continue;
                auto* crop = new ImageModCrop();
                auto* aspect = new ImageModAspectRatio();
                std::vector<ModPtr> owned;
                owned.emplace_back(crop);
                owned.emplace_back(aspect);
                crop->aspectEntry->asChoice()->selectedIndex = option;
                crop->parameterChanged(crop->indexOfParameter(crop->aspectEntry));
                aspect->aspectEntry->asChoice()->selectedIndex = option;
                aspect->parameterChanged(0);
                crop->parameterAt(index)->asFloat()->value = v;
                crop->parameterChanged(index);
                aspect->customAspectEntry->asFloat()->value = v;
                aspect->parameterChanged(1);
                SCOPED_TRACE("option " + std::to_string(option) + ", " + crop->parameterAt(index)->name.c_str() + "=" +
                             std::to_string(v));
                int w = -1, h = -1;
                bool resampled = false;
                float scale = 0.0f;
                const GrowArray<ImageMod*> list = listOf(owned);
                computeOutputSize(&w, &h, &resampled, &scale, source.width, source.height, list, 0, 0);
                EXPECT_GE(w, 1);
                EXPECT_GE(h, 1);
                EXPECT_LE(w, 4 * source.width);
                EXPECT_LE(h, 4 * source.height);
                EXPECT_TRUE(std::isfinite(scale) && scale > 0.0f) << scale;
                FloatImage target;
                RenderGeometry geometry;
                source.applyGeometryMods(target, list, 0, 0, false, &geometry);
                EXPECT_GE(target.width, 1);
                EXPECT_GE(target.height, 1);
                for (size_t k = 0; k < target.sampleCount(); ++k)
                    ASSERT_TRUE(std::isfinite(target.data[k])) << k;
            }
}

// Every border and size mod steers the output geometry: with any entry holding a value a
// filter file may give, behind a crop whose edges cross and a straighten angle, the size
// stays a usable picture no larger than the limit, and the laid-out canvas paints.
TEST(AllModsGeometry, BordersAndSizeModsWithUnclampedValuesGiveUsableOutputs)
{
    const FloatImage source = randomFloatImage(33, 17, 4, 4);
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -1e30f, 1e30f, 1e5f, 0.0f, 0.75f};
    for (const ModCase& c : allModCases()) {
        ModPtr probe(c.make());
        if (!probe->hasRoleTag(RoleBorder) && !probe->hasRoleTag(RoleOutputSize))
            continue;
        for (int32_t index = 0; index < probe->parameterCount(); ++index) {
            if (!probe->parameterAt(index)->asFloat())
                continue;
            for (const float v : values)
                for (const bool crossedCrop : {false, true}) {
                    SCOPED_TRACE(c.label + " " + probe->parameterAt(index)->name.c_str() + "=" + std::to_string(v) +
                                 (crossedCrop ? " behind a crossed crop" : ""));
                    std::vector<ModPtr> owned;
                    if (crossedCrop) {
                        auto* crop = new ImageModCrop();
                        crop->parameterAt(1)->asFloat()->value = 0.7f;
                        crop->parameterAt(2)->asFloat()->value = 0.6f;
                        crop->straightenEntry->asFloat()->value = 12.0f;
                        owned.emplace_back(crop);
                    }
                    ImageMod* mod = c.make();
                    owned.emplace_back(mod);
                    mod->parameterAt(index)->asFloat()->value = v;
                    mod->parameterChanged(index);
                    const GrowArray<ImageMod*> list = listOf(owned);
                    int w = -1, h = -1;
                    float scale = 0.0f;
                    computeOutputSize(&w, &h, nullptr, &scale, source.width, source.height, list, 0, 0);
                    EXPECT_GE(w, 1);
                    EXPECT_GE(h, 1);
                    EXPECT_LE(double(w) * double(h), kMaxOutputPixels);
                    EXPECT_TRUE(std::isfinite(scale) && scale > 0.0f) << scale;
                    // Laid out at a viewer's reduced size, so the test allocates little.
                    FloatImage target;
                    RenderGeometry geometry;
                    source.applyGeometryMods(target, list, 64, 64, false, &geometry);
                    EXPECT_GE(target.width, 1);
                    EXPECT_GE(target.height, 1);
                    EXPECT_LE(target.width, 64);
                    EXPECT_LE(target.height, 64);
                    ApplyContext context;
                    context.geometry = &geometry;
                    mod->renderFloat(target, &context);
                    for (size_t k = 0; k < target.sampleCount(); ++k)
                        ASSERT_TRUE(std::isfinite(target.data[k])) << k;
                }
        }
    }
}

// A filter file may give any version number; the mod renders by one of its branches.
TEST_P(AllModsTest, UnknownVersionsRenderWithoutFaults)
{
    SKIP_IF_KNOWN("version/" + GetParam().label);
    for (const int32_t version : {0, -1, 99, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE("version " + std::to_string(version));
        ModPtr mod(GetParam().make());
        mod->setVersion(version);
        setNonDefaultValues(*mod);
        renderEverywhere(*mod, "changed, version " + std::to_string(version));
        ModPtr copy(cloneOf(*mod));
        EXPECT_TRUE(copy->equals(*mod));
        EXPECT_EQ(copy->version, mod->version);
    }
}

// Values a filter file can hold for the other entry types (finite, any size), and the
// not-a-number a damaged value in memory may hold.
TEST_P(AllModsTest, ExtremeColorCurvePixelAndBoundaryValuesRenderWithoutFaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const float extremes[] = {nan, -1e30f, 1e30f, -big, big};
    std::string skipped;
    ModPtr probe(GetParam().make());
    for (int32_t index = 0; index < probe->parameterCount(); ++index) {
        const ModParameter* entry = probe->parameterAt(index);
        if (!entry || !(entry->asColor() || entry->asCurve() || entry->asPixel() || entry->asBoundary()))
            continue;
        for (int v = 0; v < 5; ++v) {
            const float x = extremes[v];
            const std::string what = std::string(entry->name.c_str()) + "=" + (v == 0 ? "NaN" : std::to_string(x));
            const std::string key = "extreme/" + GetParam().label + "/" + what;
            if (const std::string* fault = knownFault(key)) {
                skipped += "\n" + key + ": " + *fault;
                continue;
            }
            ModPtr mod(GetParam().make());
            ModParameter* target = mod->parameterAt(index);
            if (ImageModVariableDataColor* c = target->asColor()) {
                c->color = ColorRGBA(x, -x, x, x);
            } else if (ImageModVariableDataCurve* c = target->asCurve()) {
                CurvePointArray points;
                points.push(CurvePoint(0.0f, x));
                points.push(CurvePoint(0.25f, -x));
                points.push(CurvePoint(x, 0.5f));
                points.push(CurvePoint(1.0f, x));
                c->curve.points = points;
                c->curve.hueOffset = x;
                c->curve.update();
            } else if (ImageModVariableDataPixel* p = target->asPixel()) {
                for (int i = 0; i < p->points.count; ++i) {
                    p->points.items[i].x = (i % 2) ? -x : x;
                    p->points.items[i].y = (i % 2) ? x : -x;
                }
            } else if (ImageModVariableDataBoundary* b = target->asBoundary()) {
                b->edge1 = x;
                b->edge2 = -x;
                b->edge3 = x;
                b->edge4 = -x;
            }
            mod->parameterChanged(index);
            renderEverywhere(*mod, what);
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not run:" << skipped;
}

} // namespace
