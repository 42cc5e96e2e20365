// Pinned fingerprints of every legacy effect, camera look and grain: each at every version up
// to its current one, at its default entries and with every Float entry at its slider's top,
// rendered 8-bit and float, with and without a mask. Renders that change speed must not
// change a bit; a change of the numbers here is a change of what users' photos look like.
//
// LUMIYO_PRINT_FINGERPRINTS=1 prints the table of the build under test instead of checking.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dunmarrow_std_core/data/Globals.h"
#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"
#include "mods/photographic/ImageModGrainFast.h"
#include "mods/styles/CameraModList.h"
#include "mods/styles/LegacyModList.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/styles/RenderFingerprints.h"
#include "tests/mods/tone_color/PinnedRenders.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using pinned::floatPicture;
using pinned::hashOf;
using pinned::kHeight;
using pinned::kWidth;
using pinned::setMaximumEntries;

// A mask whose strength changes from pixel to pixel, 0 and 1 among its values.
void shapeMask(tonetest::TestMask& mask)
{
    mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 11) * 0.1f; };
}

template <typename T>
uint64_t renderHash(ImageMod& mod, const ImageBuffer<T>& source, bool masked)
{
    ImageBuffer<T> image(source);
    tonetest::TestMask mask;
    shapeMask(mask);
    ApplyContext context;
    context.mask = masked ? &mask : nullptr;
    // The legacy grain draws from the calling thread's generator: each render starts it alike.
    seedThreadRand15(1u);
    for (int pass = 0; pass < mod.passCount(); ++pass) {
        context.passIndex = pass;
        tone::renderStep(mod, image, &context);
    }
    return hashOf(image);
}

struct Renders {
    std::string key;
    std::vector<uint64_t> hashes; // float 3, float 3 masked, 8-bit 3, 8-bit 3 masked, float 4
};

std::vector<Renders> renderAll()
{
    GrowArray<ImageMod*> list, more;
    legacyModList(list);
    cameraModList(list, more);
    list.append(more);
    list.push(new ImageModGrainFast(25.0f, 25.0f, 50.0f, 3));

    const FloatImage float3 = floatPicture(3, 2024);
    const FloatImage float4 = floatPicture(4, 77);
    const ByteImage byte3 = tonetest::randomByteImage(kWidth, kHeight, 3, 4242);
    std::vector<Renders> out;
    for (int32_t i = 0; i < list.count; ++i) {
        std::unique_ptr<ImageMod> prototype(list.items[i]);
        for (int32_t version = 1; version <= prototype->version; ++version)
            for (int setting = 0; setting < 2; ++setting) {
                std::unique_ptr<ImageMod> mod(prototype->clone());
                mod->setVersion(version);
                if (setting == 1)
                    setMaximumEntries(*mod);
                Renders r;
                r.key = std::string(prototype->name.c_str()) + " v" + std::to_string(version) +
                        (setting == 0 ? " default" : " maximum");
                r.hashes = {renderHash(*mod, float3, false), renderHash(*mod, float3, true),
                            renderHash(*mod, byte3, false), renderHash(*mod, byte3, true),
                            renderHash(*mod, float4, false)};
                out.push_back(r);
            }
    }
    return out;
}

void expectPinned(const std::vector<Renders>& renders, const std::string& what)
{
    static const char* const kVariants[] = {"float", "float masked", "8-bit", "8-bit masked", "float, 4 channels"};
    std::map<std::string, std::vector<uint64_t>> pinned;
    for (const stylefingerprints::Pinned& p : stylefingerprints::kPinned)
        pinned[p.key] = std::vector<uint64_t>(p.hashes, p.hashes + 5);
    for (const Renders& r : renders) {
        const auto it = pinned.find(r.key);
        if (it == pinned.end()) {
            ADD_FAILURE() << what << r.key << ": no pinned fingerprint";
            continue;
        }
        for (size_t k = 0; k < r.hashes.size(); ++k)
            EXPECT_EQ(r.hashes[k], it->second[k]) << what << r.key << ", " << kVariants[k];
    }
    EXPECT_EQ(renders.size(), pinned.size()) << "a pinned case is no longer rendered";
}

TEST(RenderFingerprints, EveryLegacyEffectLookAndGrainRendersTheBitsItAlwaysHas)
{
    const std::vector<Renders> renders = renderAll();
    if (std::getenv("LUMIYO_PRINT_FINGERPRINTS")) {
        for (const Renders& r : renders) {
            std::printf("    {\"%s\", {", r.key.c_str());
            for (size_t k = 0; k < r.hashes.size(); ++k)
                std::printf("%s0x%016llxull", k ? ", " : "", static_cast<unsigned long long>(r.hashes[k]));
            std::printf("}},\n");
        }
        GTEST_SKIP() << "printed the table";
    }
    expectPinned(renders, "");
}

// Every row whose AVX2 build is chosen by lanes8::avx2Chosen (Luminance Contrast, the additive
// grain, the grain's lumas, Saturation, Dye, the curve reads of RGB Curve, Coloring Curve and
// R,G,B Curves, Contrast's table among them) forced onto its baseline build, as on a
// processor without AVX2: the same bits.
TEST(RenderFingerprints, TheBaselineBuildsRenderTheSameBits)
{
    const lanes8::BaselineForced baseline;
    expectPinned(renderAll(), "baseline builds: ");
}

} // namespace
