// The value-noise effects (Noise, Discolor) as prepared rows: any cut of the image into row
// blocks, run in any order through one prepared render, gives the bits of the whole render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ImageModDiscolor.h"
#include "mods/styles/ImageModNoise.h"
#include "platform/Parallel.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

struct EffectCase {
    std::string what;
    std::function<ImageMod*()> make;
};

std::vector<EffectCase> effectCases()
{
    std::vector<EffectCase> cases;
    struct Grain {
        float amount, scale, offset;
    };
    // Default entries, the top ones, a flat grain (Scale 100), the finest, and two between.
    const Grain grains[] = {{25.0f, 20.0f, 0.0f}, {100.0f, 100.0f, 100.0f}, {100.0f, 0.0f, -2.5f},
                            {60.0f, 5.0f, 3.0f},  {7.3f, 63.0f, 17.0f}};
    for (const int mode : {1, 2, 3, 4})
        for (const Grain& g : grains)
            cases.push_back({"Noise v" + std::to_string(mode) + " amount " + std::to_string(g.amount) + " scale " +
                                 std::to_string(g.scale),
                             [=] { return new ImageModNoise(g.amount, g.scale, g.offset, mode); }});
    struct Blotch {
        float amount, offset, scale, stretch, r, g, b;
    };
    const Blotch blotches[] = {{1.0f, 0.0f, 1.0f, 1.0f, 255.0f, 127.0f, 0.0f},
                               {1.0f, 100.0f, 2.0f, 2.0f, 0.0f, 255.0f, 128.0f},
                               {0.37f, -129.2f, 1.5f, 0.3f, 160.0f, 127.5f, 30.0f},
                               {0.8f, 3.0f, 0.0f, 1.0f, 10.0f, 127.4f, 250.0f}};
    for (const Blotch& b : blotches)
        cases.push_back({"Discolor amount " + std::to_string(b.amount) + " scale " + std::to_string(b.scale),
                         [=] {
                             return new ImageModDiscolor(b.amount, b.offset, ColorRGBA(b.r, b.g, b.b, 255.0f), b.scale,
                                                         b.stretch);
                         }});
    return cases;
}

// Cuts of rows [0, height) into blocks: even blocks of awkward sizes, forward and reversed,
// and uneven blocks in a scrambled order.
std::vector<std::vector<std::pair<int, int>>> blockOrders(int height)
{
    std::vector<std::vector<std::pair<int, int>>> orders;
    for (const int size : {1, 2, 3, 7, 13, height + 5}) {
        std::vector<std::pair<int, int>> blocks;
        for (int first = 0; first < height; first += size)
            blocks.push_back({first, std::min(first + size, height)});
        orders.push_back(blocks);
        std::reverse(blocks.begin(), blocks.end());
        orders.push_back(blocks);
    }
    std::vector<std::pair<int, int>> uneven;
    for (int first = 0, k = 0; first < height; ++k) {
        const int last = std::min(height, first + 1 + (k * 5) % 9);
        uneven.push_back({first, last});
        first = last;
    }
    for (size_t i = 0; i < uneven.size(); ++i)
        std::swap(uneven[i], uneven[(i * 7 + 3) % uneven.size()]);
    orders.push_back(uneven);
    return orders;
}

// The picture in samples of type T; float pictures also hold samples a photo never does.
template <typename T>
ImageBuffer<T> pictureOf(int width, int height, int channels)
{
    const ByteImage bytes = randomByteImage(width, height, channels, 31u + uint32_t(channels));
    ImageBuffer<T> image(width, height, channels);
    for (size_t i = 0; i < bytes.sampleCount(); ++i)
        image.data[i] = T(bytes.data[i]);
    if constexpr (std::is_same_v<T, float>) {
        const float awkward[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), -4.0f, 300.0f, 1e-40f, -0.0f, 254.9f};
        for (size_t i = 0; i < image.sampleCount(); i += 11)
            image.data[i] = awkward[(i / 11) % 8];
        for (size_t i = 5; i < image.sampleCount(); i += 13)
            image.data[i] += 0.37f;
    }
    return image;
}

template <typename T>
std::unique_ptr<StageRows<T>> prepared(const ImageMod& mod, const ImageBuffer<T>& image, const ApplyContext* context)
{
    const RowStage* stage = dynamic_cast<const RowStage*>(&mod);
    return stage ? stage->prepareRows(image, context) : nullptr;
}

template <typename T>
void expectBlocksGiveTheWholeRender(const EffectCase& effect, const ApplyContext* context, const std::string& where)
{
    for (const int channels : {1, 3, 4}) {
        const ImageBuffer<T> source = pictureOf<T>(53, 47, channels);
        std::unique_ptr<ImageMod> mod(effect.make());
        ImageBuffer<T> whole(source);
        // The whole render in one block on this thread, every row from a fresh start.
        platform::setForceSerial(true);
        tone::renderStep(*mod, whole, context);
        platform::setForceSerial(false);
        ASSERT_FALSE(sameSamples(whole, source)) << effect.what << where << ", " << channels << " channels";
        // One prepared render for every cut, so each cut starts from what the last one left.
        ImageBuffer<T> shape(source);
        const std::unique_ptr<StageRows<T>> rows = prepared(*mod, shape, context);
        ASSERT_TRUE(rows) << effect.what;
        int cut = 0;
        for (const auto& blocks : blockOrders(source.height)) {
            ImageBuffer<T> image(source);
            for (const auto& [first, last] : blocks)
                rows->run(image, first, last);
            EXPECT_TRUE(sameSamples(image, whole))
                << effect.what << where << ", " << channels << " channels, cut " << cut;
            ++cut;
        }
    }
}

TEST(ValueNoiseRows, RowBlocksInAnyOrderRenderTheBitsOfTheWholeRender)
{
    RenderGeometry region;
    region.outputWidth = 700;
    region.outputHeight = 400;
    region.regionX = 31;
    region.regionY = 77;
    region.borderInsets.left = 6;
    region.borderInsets.top = 3;
    ApplyContext inRegion;
    inRegion.geometry = &region;
    inRegion.contextValue = 3;
    for (const EffectCase& effect : effectCases())
        for (const ApplyContext* context : {static_cast<const ApplyContext*>(nullptr), static_cast<const ApplyContext*>(&inRegion)}) {
            const std::string where = context ? ", in a region" : "";
            expectBlocksGiveTheWholeRender<uint8_t>(effect, context, where + ", 8-bit");
            expectBlocksGiveTheWholeRender<float>(effect, context, where + ", float");
        }
}

// A render that leaves the image alone prepares nothing, so a look's run of row stages
// carries no empty stage.
TEST(ValueNoiseRows, NeutralRendersPrepareNoRows)
{
    const ByteImage bytes = randomByteImage(9, 5, 3, 2);
    const FloatImage image = toFloat(bytes);
    for (const int mode : {1, 2, 3, 4}) {
        ImageModNoise grain(0.0f, 20.0f, 0.0f, mode);
        EXPECT_FALSE(grain.prepareRows(image, nullptr)) << mode;
        grain.parameterAt(0)->asFloat()->value = std::nanf("");
        EXPECT_FALSE(grain.prepareRows(image, nullptr)) << mode;
    }
    ImageModDiscolor stains(0.0f);
    EXPECT_FALSE(stains.prepareRows(image, nullptr));
    EXPECT_FALSE(stains.prepareRows(bytes, nullptr));
}

} // namespace
