// The shipped upscaler (converted from the waifu2x weights at build time): its shape, that
// it restores a photo-like picture from its half-size copy better than a plain
// nearest-neighbour enlargement does, and that weights other than the pinned ones are refused.

#include <gtest/gtest.h>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/AiImageCommands.h"
#include "dunmarrow_std_core/libraries/DMOnnxModel.h"
#include "tests/support/OnnxTestSupport.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>


using namespace testsupport;

namespace {

// Smooth shading, a few hard edges and some fine texture: what a photo has and what a
// nearest-neighbour enlargement renders as blocks.
IntImage photoLike(int w, int h)
{
    IntImage im(w, h, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const double dx = x - 0.6 * w, dy = y - 0.4 * h;
            const bool disc = dx * dx + dy * dy < 0.06 * w * h;
            const double texture = 0.08 * std::sin(x * 0.45) * std::cos(y * 0.37);
            const double base[3] = {0.25 + 0.5 * u, 0.2 + 0.6 * v, 0.7 - 0.4 * u * v};
            for (int c = 0; c < 3; ++c) {
                double value = base[c] + texture + (disc ? 0.25 - 0.1 * c : 0.0);
                if (x > w / 5 && x < w / 5 + 6)
                    value = 0.05;
                value = std::clamp(value, 0.0, 1.0);
                im.data8()[im.pixelIndex(x, y) * 3 + size_t(c)] = uint8_t(std::lround(value * 255.0));
            }
        }
    }
    return im;
}

double psnr(const IntImage& a, const IntImage& b)
{
    double sum = 0.0;
    const size_t n = a.byteCount();
    for (size_t i = 0; i < n; ++i) {
        const double d = double(a.data8()[i]) - double(b.data8()[i]);
        sum += d * d;
    }
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

TEST(UpscalerModel, EnlargesTwiceAndBeatsNearestNeighbourBy5dB)
{
    const IntImage original = photoLike(256, 192);
    // The half-size copy by 2 x 2 box averages, so each of its pixels sits at the centre of
    // the block it came from and both enlargements are aligned with the original.
    IntImage half(128, 96, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            for (int c = 0; c < 3; ++c)
                half.data8()[half.pixelIndex(x, y) * 3 + size_t(c)] = uint8_t(
                    (sample8(original, 2 * x, 2 * y, c) + sample8(original, 2 * x + 1, 2 * y, c) +
                     sample8(original, 2 * x, 2 * y + 1, c) + sample8(original, 2 * x + 1, 2 * y + 1, c) + 2) / 4);

    AiRunState state;
    IntImage restored = emptyRgb8();
    upscaleWorker(LUMIYO_UPSCALER_MODEL, half, restored, kAiMaximumDimension, state);
    ASSERT_TRUE(aiRunSucceeded(state, restored)) << state.error;
    ASSERT_EQ(restored.width, 256);
    ASSERT_EQ(restored.height, 192);

    IntImage nearest(256, 192, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 3; ++c)
                nearest.data8()[nearest.pixelIndex(x, y) * 3 + size_t(c)] = uint8_t(sample8(half, x / 2, y / 2, c));

    const double model = psnr(restored, original), blocks = psnr(nearest, original);
    std::printf("upscaler %.2f dB, nearest %.2f dB\n", model, blocks);
    EXPECT_GT(model, blocks + 5.0) << "model " << model << " dB, nearest " << blocks << " dB";
}

// Downloaded weights are read only when they are the pinned ones: a weights file of the
// right name but other bytes is refused by the set-up check before it enters the cache,
// and by the converter before it is parsed, which then writes no model.
TEST(UpscalerModel, WeightsThatAreNotThePinnedOnesAreRefused)
{
    TempFolder folder;
    {
        std::ofstream json(folder / "scale2.0x_model.json");
        json << "[]\n";
    }
    const std::string source = LUMIYO_SOURCE_DIR;
    const std::string model = folder / "upscaler.onnx";
    const struct {
        const char* what;
        std::string command;
    } checks[] = {
        {"set-up check", "bash -c 'source \"" + source + "/scripts/setup.sh\" && lumiyo_waifu2x_verified \"" +
                             folder.path() + "\"'"},
        {"converter", "/usr/bin/python3 \"" + source + "/scripts/convert_waifu2x.py\" \"" +
                          (folder / "scale2.0x_model.json") + "\" \"" + model + "\" \"" + source +
                          "/scripts/waifu2x.sha256\""},
    };
    for (const auto& check : checks) {
        const std::string quiet = check.command + " 2> \"" + (folder / "stderr.txt") + "\"";
        EXPECT_NE(std::system(quiet.c_str()), 0) << check.what;
    }
    EXPECT_FALSE(std::filesystem::exists(model));
    EXPECT_FALSE(std::filesystem::exists(model + ".partial"));
    std::ifstream err(folder / "stderr.txt");
    const std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("pinned"), std::string::npos) << message;
}

} // namespace
