// Float pictures carry samples outside 0..255 (a Cube LUT's results, a brightened stack) and
// filter files carry entry values outside the entries' limits: every effect, in every case of
// the table, keeps every sample finite, and the per-pixel tone curves continue their ends
// soundly (above 255 no lower than 255 gives, below 0 no higher than 0 gives).

#include "AllModsSupport.h"

#include "dunmarrow_std_core/data/XmlElement.h"
#include "mods/FilterFile.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/ModParameter.h"
#include "mods/ModRegistry.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace integration;

namespace {

using ModPtr = std::unique_ptr<ImageMod>;

const float kSamples[] = {-1000.0f, -3.0f, -0.5f, 0.0f, 127.5f, 255.0f, 255.5f, 262.0f, 1e4f};
constexpr int kSampleCount = 9;
constexpr int kZero = 3;       // index of 0 in kSamples
constexpr int kTop = 5;        // index of 255

// Every channel pairing of the samples: pixel (x, y) holds samples x, y, x + y and 2x + y
// (mod 9) in its channels.
FloatImage mixedPicture(int channels)
{
    FloatImage image(kSampleCount, kSampleCount, channels);
    for (int y = 0; y < kSampleCount; ++y)
        for (int x = 0; x < kSampleCount; ++x) {
            float* p = image.row(y) + x * channels;
            const int pick[4] = {x, y, (x + y) % kSampleCount, (2 * x + y) % kSampleCount};
            for (int c = 0; c < channels; ++c)
                p[c] = kSamples[pick[c]];
        }
    return image;
}

// One grey pixel per sample (opaque when there is alpha), three rows alike.
FloatImage greyPicture(int channels)
{
    FloatImage image(kSampleCount, 3, channels);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < kSampleCount; ++x) {
            float* p = image.row(y) + x * channels;
            for (int c = 0; c < channels; ++c)
                p[c] = c == 3 ? 255.0f : kSamples[x];
        }
    return image;
}

ImageModGradientSelector& testMask()
{
    static ImageModGradientSelector mask;
    return mask;
}

FloatImage rendered(ImageMod& mod, const FloatImage& source, bool masked)
{
    FloatImage image(source);
    RenderGeometry geometry;
    geometry.outputWidth = image.width;
    geometry.outputHeight = image.height;
    FloatImage analysis(source);
    geometry.analysisImage = &analysis;
    ApplyContext context;
    context.geometry = &geometry;
    if (masked) {
        testMask().prepareMask(MaskTarget(image), &context);
        context.mask = &testMask();
    }
    if (mod.needsAnalysis()) {
        FloatImage measured(source);
        mod.analyzeFloat(measured, &context);
    }
    mod.renderFloat(image, &context);
    return image;
}

// The first sample that is not finite, as text; empty when all are.
std::string firstNonFinite(const FloatImage& image)
{
    for (size_t k = 0; k < image.sampleCount(); ++k)
        if (!std::isfinite(image.data[k]))
            return "sample " + std::to_string(k) + " = " + std::to_string(image.data[k]);
    return {};
}

// The effects whose render is a tone curve of each pixel's own value (a grey pixel's output
// depends on its level alone) and rises with it.
const std::set<std::string>& toneCurveCases()
{
    static const std::set<std::string> cases = {
        "Exposure",       "Brightness",        "Contrast",         "ContrastV1",       "MultiTool",
        "MultiToolV2",    "MultiToolV1",       "Matte",            "ToneCurve",        "ToneCurveMethod1",
        "RGBCurves",      "ComponentCurve",    "ExposureCurve",    "ExposureCurveV1",  "AdvancedContrast",
        "GammaLegacy",    "GammaLegacyV1",     "Highlights",       "HighlightsV1",     "Shadows",
        "ShadowsV1",      "LuminanceContrast", "LuminanceCurve",   "RGBCombinedCurve", "ContrastAndSaturation",
        "Saturation",     "SaturationV1",      "ShadowsMidsHighs", "WhitePoint",
    };
    return cases;
}

// Checks the grey picture's continuation: per pixel and channel, a level above 255 renders no
// lower than 255 does, one below 0 no higher than 0 does.
std::string endFault(const FloatImage& grey)
{
    const int channels = grey.fPixelWidth;
    const int colour = channels < 3 ? channels : 3;
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < kSampleCount; ++x)
            for (int c = 0; c < colour; ++c) {
                const float out = grey.row(y)[x * channels + c];
                const float atZero = grey.row(y)[kZero * channels + c];
                const float atTop = grey.row(y)[kTop * channels + c];
                if (kSamples[x] > 255.0f && out < atTop)
                    return std::to_string(kSamples[x]) + " gives " + std::to_string(out) + ", below 255's " +
                           std::to_string(atTop);
                if (kSamples[x] < 0.0f && out > atZero)
                    return std::to_string(kSamples[x]) + " gives " + std::to_string(out) + ", above 0's " +
                           std::to_string(atZero);
            }
    return {};
}

struct Setting {
    std::string what;
    bool inLimits;
    std::function<void(ImageMod&)> apply;
};

// The values a Float entry is tried with: its default, its limits, ten spans beyond each, and
// the far values a hand-edited filter file may hold.
std::vector<Setting> settingsOf(const ImageMod& probe)
{
    std::vector<Setting> out;
    out.push_back({"defaults", true, [](ImageMod&) {}});
    for (int32_t index = 0; index < probe.parameterCount(); ++index) {
        const ModParameter* entry = probe.parameterAt(index);
        if (const ImageModVariableDataChoice* choice = entry ? entry->asChoice() : nullptr) {
            const int options = choice->optionGroups.count > 0 ? choice->optionGroups.items[0].count : 0;
            for (int option = 0; option < options; ++option)
                if (option != choice->selectedIndex)
                    out.push_back({std::string(entry->name.c_str()) + " option " + std::to_string(option), true,
                                   [index, option](ImageMod& mod) {
                                       mod.parameterAt(index)->asChoice()->selectedIndex = option;
                                       mod.parameterChanged(index);
                                   }});
            continue;
        }
        const ImageModVariableDataFloat* f = entry ? entry->asFloat() : nullptr;
        if (!f || !std::isfinite(f->minimum) || !std::isfinite(f->maximum))
            continue;
        const float span = f->maximum > f->minimum ? f->maximum - f->minimum : 1.0f;
        const struct {
            const char* name;
            float value;
            bool inLimits;
        } values[] = {{"min", f->minimum, true},
                      {"max", f->maximum, true},
                      {"min-10span", f->minimum - 10.0f * span, false},
                      {"max+10span", f->maximum + 10.0f * span, false},
                      {"-1e30", -1e30f, false},
                      {"1e30", 1e30f, false}};
        for (const auto& v : values) {
            const float value = v.value;
            char shown[32];
            std::snprintf(shown, sizeof shown, " (%g)", double(value));
            out.push_back({std::string(entry->name.c_str()) + "=" + v.name + shown,
                           v.inLimits, [index, value](ImageMod& mod) {
                               mod.parameterAt(index)->asFloat()->value = value;
                               mod.parameterChanged(index);
                           }});
        }
    }
    return out;
}

class FiniteFloatRender : public ::testing::TestWithParam<ModCase> {};

TEST_P(FiniteFloatRender, EverySampleStaysFiniteAndToneCurvesContinueTheirEnds)
{
    const ModCase& c = GetParam();
    ModPtr probe(c.make());
    const int ownVersion = probe->version;
    const bool toneCurve = toneCurveCases().count(c.label) > 0;
    std::set<int> versions = {ownVersion, 1, 2, 3, 4};
    for (const int version : versions)
        for (const Setting& setting : settingsOf(*probe)) {
            ModPtr mod(c.make());
            if (version != ownVersion)
                mod->setVersion(version);
            setting.apply(*mod);
            const std::string what = "version " + std::to_string(version) + ", " + setting.what;
            for (const int channels : {1, 3, 4})
                for (const bool masked : {false, true}) {
                    const std::string where =
                        what + ", " + std::to_string(channels) + " channels" + (masked ? ", masked" : "");
                    const FloatImage mixed = rendered(*mod, mixedPicture(channels), masked);
                    const std::string mixedFault = firstNonFinite(mixed);
                    EXPECT_TRUE(mixedFault.empty()) << where << ": " << mixedFault;
                    const FloatImage grey = rendered(*mod, greyPicture(channels), masked);
                    const std::string greyFault = firstNonFinite(grey);
                    EXPECT_TRUE(greyFault.empty()) << where << ", grey: " << greyFault;
                    if (toneCurve && setting.inLimits && !masked && version == ownVersion) {
                        const std::string fault = endFault(grey);
                        EXPECT_TRUE(fault.empty()) << where << ": " << fault;
                    }
                }
        }
}

// A render holds entry values to their limits, the entries do not: a filter file read with a
// value ten spans beyond its limit writes that value back, every Float entry of every case.
TEST(FiniteFloatRenderFiles, ValuesBeyondTheLimitsRoundTripThroughAFilterFile)
{
    testsupport::TempFolder folder;
    for (const ModCase& c : allModCases()) {
        ModPtr mod(c.make());
        bool changed = false;
        for (int32_t index = 0; index < mod->parameterCount(); ++index) {
            ImageModVariableDataFloat* f = mod->parameterAt(index) ? mod->parameterAt(index)->asFloat() : nullptr;
            if (!f || !std::isfinite(f->minimum) || !std::isfinite(f->maximum) || !(f->maximum > f->minimum))
                continue;
            // Whole numbers, which the file's text holds exactly.
            f->value = std::round(index % 2 ? f->minimum - 10.0f * (f->maximum - f->minimum)
                                            : f->maximum + 10.0f * (f->maximum - f->minimum));
            mod->parameterChanged(index);
            changed = true;
        }
        if (!changed)
            continue;
        const std::string path = folder / (c.label + ".lyf");
        GrowArray<ImageMod*> list;
        list.push(mod.get());
        ASSERT_TRUE(writeFilterFile(list, GrowString(path.c_str()))) << c.label;
        int32_t status = -1;
        GrowArray<ImageMod*> read = readFilterFile(GrowString(path.c_str()), fullRegistry().prototypes(), &status);
        std::vector<ModPtr> owned;
        for (int i = 0; i < read.count; ++i)
            owned.emplace_back(read.items[i]);
        ASSERT_EQ(owned.size(), 1u) << c.label;
        for (int32_t index = 0; index < mod->parameterCount(); ++index) {
            const ImageModVariableDataFloat* f = mod->parameterAt(index) ? mod->parameterAt(index)->asFloat() : nullptr;
            const ModParameter* back = owned[0]->parameterAt(index);
            if (f)
                EXPECT_EQ(back && back->asFloat() ? back->asFloat()->value : -1.0f, f->value)
                    << c.label << " " << mod->parameterAt(index)->name.c_str();
        }
    }
}

// The text of the first "var" element of that entry name in the last "mod" element of a
// written filter file (a compound or style writes its own element last) becomes `text`.
bool replaceVarText(const std::string& path, const char* entryName, const char* text)
{
    XmlElement document;
    if (!loadXmlFile(document, GrowString(path.c_str())))
        return false;
    XmlElement* filter = document.findChild(GrowString("filter"));
    XmlElement* mod = nullptr;
    for (int i = 0; filter && i < filter->children.count; ++i)
        if (filter->children.items[i].name == GrowString("mod"))
            mod = &filter->children.items[i];
    for (int i = 0; mod && i < mod->children.count; ++i) {
        XmlElement& var = mod->children.items[i];
        const GrowString* name = var.attribute(GrowString("name"));
        if (var.name == GrowString("var") && name && *name == GrowString(entryName)) {
            var.text = GrowString(text);
            return document.saveToFile(GrowString(path.c_str()));
        }
    }
    return false;
}

// A hand-edited filter file holds a Float entry at +-1e308 (the reader keeps the nearest float,
// beyond the entry's limits): every sample stays finite, and where the entry clamps at that
// side the render is, bit for bit, the render at the limit. An effect that reads the raw value
// instead of the held one fails here.
TEST_P(FiniteFloatRender, FloatEntriesAtTheFarEndsOfAFilterFileRenderAsHeld)
{
    const ModCase& c = GetParam();
    ModPtr probe(c.make());
    const int ownVersion = probe->version;
    testsupport::TempFolder folder;
    const std::string path = folder / "far.lyf";
    const FloatImage floatSource = randomFloatImage(9, 7, 4, 7u);
    std::set<int> versions = {ownVersion, 1, 2, 3, 4};
    for (const int version : versions) {
        ModPtr written(c.make());
        if (version != ownVersion)
            written->setVersion(version);
        for (int32_t index = 0; index < written->parameterCount(); ++index) {
            const ModParameter* entry = written->parameterAt(index);
            const ImageModVariableDataFloat* f = entry ? entry->asFloat() : nullptr;
            if (!f)
                continue;
            for (const char* far : {"1e308", "-1e308"}) {
                const std::string what =
                    "version " + std::to_string(version) + ", " + entry->name.c_str() + "=" + far;
                GrowArray<ImageMod*> list;
                list.push(written.get());
                ASSERT_TRUE(writeFilterFile(list, GrowString(path.c_str()))) << what;
                ASSERT_TRUE(replaceVarText(path, entry->name.c_str(), far)) << what;
                int32_t status = -1;
                GrowArray<ImageMod*> read =
                    readFilterFile(GrowString(path.c_str()), fullRegistry().prototypes(), &status);
                std::vector<ModPtr> owned;
                for (int i = 0; i < read.count; ++i)
                    owned.emplace_back(read.items[i]);
                ASSERT_EQ(owned.size(), 1u) << what;
                ImageMod& fromFile = *owned[0];
                const ModParameter* readEntry = fromFile.parameterAt(index);
                ASSERT_TRUE(readEntry && readEntry->asFloat()) << what;
                // The reader keeps the nearest float; an effect may bring its own entries back
                // within their limits as it is told of the change (then nothing is beyond).
                const ImageModVariableDataFloat* r = readEntry->asFloat();
                const bool below = r->clampMinimum && r->value < r->minimum;
                const bool above = r->clampMaximum && r->value > r->maximum;

                for (const int channels : {3, 4}) {
                    const FloatImage far32 = rendered(fromFile, mixedPicture(channels), false);
                    const std::string fault = firstNonFinite(far32);
                    EXPECT_TRUE(fault.empty()) << what << ", " << channels << " channels: " << fault;
                }
                if (!below && !above)
                    continue;
                ModPtr atLimit(fromFile.clone());
                atLimit->parameterAt(index)->asFloat()->value = below ? r->minimum : r->maximum;
                atLimit->parameterChanged(index);
                ModPtr again(fromFile.clone());
                const std::vector<uint8_t> farFloat = renderFingerprint(*again, floatSource);
                // The legacy grain draws from the thread's own generator: its renders differ
                // from each other, so only their finiteness is checked.
                if (farFloat != renderFingerprint(*again, floatSource))
                    continue;
                EXPECT_EQ(farFloat, renderFingerprint(*atLimit, floatSource))
                    << what << ": the float render differs from the one at the limit";
                const ByteImage byteSource = randomByteImage(9, 7, 4, 7u);
                EXPECT_EQ(renderFingerprint(*again, byteSource), renderFingerprint(*atLimit, byteSource))
                    << what << ": the 8-bit render differs from the one at the limit";
            }
        }
    }
}

// The effects of the table; a mask renders no samples of its own.
std::vector<ModCase> effectCases()
{
    std::vector<ModCase> out;
    for (const ModCase& c : allModCases())
        if (!c.mask)
            out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, FiniteFloatRender, ::testing::ValuesIn(effectCases()),
                         [](const ::testing::TestParamInfo<ModCase>& info) { return info.param.label; });

} // namespace
