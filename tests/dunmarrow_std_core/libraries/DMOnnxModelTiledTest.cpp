// The tiled run over the generated models: tile origins, seams that leave no trace, the
// size limits, sources smaller than a tile, progress, cancel and failing tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/DMOnnxModel.h"
#include "tests/support/OnnxTestSupport.h"

using testsupport::emptyRgb8;
using testsupport::patternedRgb8;
using testsupport::sample8;
using testsupport::testModel;

namespace {

// The parameters of the AI commands.
constexpr int kTile = 264, kLead = 0, kOverlap = 8;

void runTiled(DMOnnxModel& model, const IntImage& source, IntImage& destination)
{
    model.runTiled(source, destination, kTile, kLead, kOverlap, BATCH_COMPONENTS_WIDTH_HEIGHT);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

TEST(EdgeRamp, LeadZerosThenEvenSteps)
{
    const std::vector<float> r = edgeRamp(0, 8, 4.0f);
    ASSERT_EQ(r.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(r[size_t(i)], float(i) / 32.0f) << i;

    struct Row { int lead; int overlap; float scale; std::vector<float> expected; };
    const Row rows[] = {
        {2, 4, 1.0f, {0.0f, 0.0f, 0.0f, 0.25f, 0.5f, 0.75f}},
        {0, 8, 0.5f, {0.0f, 0.25f, 0.5f, 0.75f}},
        {1, 3, 1.9f, {0.0f, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f}}, // trunc(1.9) zeros, trunc(5.7) steps of 1 / 5
        {0, 0, 4.0f, {}},
    };
    for (const Row& row : rows) {
        const std::vector<float> got = edgeRamp(row.lead, row.overlap, row.scale);
        ASSERT_EQ(got.size(), row.expected.size()) << row.lead << " " << row.overlap << " " << row.scale;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], row.expected[i]);
    }
}

TEST(DMOnnxModelTiled, TileOriginsArePulledBackInsideTheImage)
{
    struct Row { int width; int height; std::vector<int> xs; std::vector<int> ys; };
    const Row rows[] = {
        // 264 high is two rows, both at 0, as 264 wide is two columns.
        {512, 264, {0, 248}, {0, 0}},       // 256 + 264 reaches past 512
        {264, 264, {0, 0}, {0, 0}},         // the second column repeats the first
        {520, 264, {0, 256, 256}, {0, 0}},
        {300, 264, {0, 36}, {0, 0}},
        {520, 300, {0, 256, 256}, {0, 36}},
    };
    for (const Row& r : rows) {
        // Red holds x and green y, at 16 bits, so the tile's first pixel names its origin.
        IntImage source(r.width, r.height, IntImage::RGB, IntImage::Depth16);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                uint16_t* p = source.data16() + source.pixelIndex(x, y) * 3;
                p[0] = uint16_t(x);
                p[1] = uint16_t(y);
                p[2] = 0;
            }
        DMOnnxModel model(testModel("identity.onnx"));
        std::vector<std::pair<int, int>> origins;
        model.inputHook = [&](float* data, int w, int h, int) {
            origins.emplace_back(int(std::lround(data[0] * 65535.0)),
                                 int(std::lround(data[size_t(w) * h] * 65535.0)));
        };
        IntImage destination;
        runTiled(model, source, destination);

        std::vector<std::pair<int, int>> expected;
        for (int y : r.ys)
            for (int x : r.xs)
                expected.emplace_back(x, y);
        EXPECT_EQ(origins, expected) << r.width << " x " << r.height;
    }
}

TEST(DMOnnxModelTiled, PassThroughModelsReturnTheSourceByteForByte)
{
    // Any slip of an origin or a ramp shows; the RGBA output is laid into the RGB
    // destination like any other tile.
    struct Row { const char* file; int width; int height; };
    const Row rows[] = {{"identity.onnx", 600, 600}, {"rgba.onnx", 300, 280}};
    for (const Row& r : rows) {
        const IntImage source = patternedRgb8(r.width, r.height);
        DMOnnxModel model(testModel(r.file));
        IntImage destination = emptyRgb8();
        runTiled(model, source, destination);
        ASSERT_EQ(destination.width, r.width);
        ASSERT_EQ(destination.height, r.height);
        EXPECT_EQ(0, std::memcmp(destination.data, source.data, source.byteCount())) << r.file;
    }
}

TEST(DMOnnxModelTiled, TwoTimesModelMatchesANearestNeighbourReference)
{
    // Sources larger than a tile, exactly one tile, and smaller than a tile on either side
    // (those tiles reach outside the source and their results outside the destination).
    const std::pair<int, int> sizes[] = {{600, 400}, {100, 100}, {264, 264}, {100, 300}, {300, 100},
                                         {520, 300}, {1, 1}};
    for (const auto& [w, h] : sizes) {
        const IntImage source = patternedRgb8(w, h);
        DMOnnxModel model(testModel("up2_d2s.onnx"));
        IntImage destination = emptyRgb8();
        runTiled(model, source, destination);
        ASSERT_EQ(destination.width, 2 * w);
        ASSERT_EQ(destination.height, 2 * h);
        int mismatches = 0;
        for (int y = 0; y < 2 * h; ++y)
            for (int x = 0; x < 2 * w; ++x)
                for (int c = 0; c < 3; ++c)
                    mismatches += sample8(destination, x, y, c) != sample8(source, x / 2, y / 2, c);
        EXPECT_EQ(mismatches, 0) << w << " x " << h;
    }
}

TEST(DMOnnxModelTiled, SeamsRampLinearlyFromTheOldTileToTheNewOne)
{
    // 512 x 264: tiles 1 and 2 at x 0 and 248 in the first row, 3 and 4 the same in the
    // second (both rows at y 0). Each tile's output is overwritten with a value of its own,
    // so the destination shows which tile each pixel came from, and in what share.
    const int tileValue[4] = {51, 102, 153, 204};
    for (const char* file : {"identity.onnx", "up2_d2s.onnx"}) {
        const IntImage source = patternedRgb8(512, 264);
        DMOnnxModel model(testModel(file));
        int tile = 0;
        model.outputHook = [&](float* data, int w, int h, int c) {
            std::fill(data, data + size_t(w) * h * c, float(tileValue[tile++] / 255.0));
        };
        IntImage destination = emptyRgb8();
        runTiled(model, source, destination);
        const int s = destination.width / 512;
        ASSERT_EQ(tile, 4);
        ASSERT_EQ(destination.width, 512 * s) << file;
        const int n = 8 * s; // the ramp's length in output pixels
        auto expectShare = [&](int x, int y, int oldValue, int newValue, int k) {
            const double expected = oldValue + (newValue - oldValue) * double(k) / n;
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(sample8(destination, x, y, c), expected, 1.0) << file << " at " << x << "," << y;
        };
        const int y = 100 * s;
        for (int k = 0; k < n; ++k) {
            expectShare(248 * s + k, y, tileValue[2], tileValue[3], k); // tile 4 over tile 3
            expectShare(100 * s, k, tileValue[0], tileValue[2], k);     // tile 3 over tile 1
            expectShare(400 * s, k, tileValue[1], tileValue[3], k);     // tile 4 over tile 2
        }
        // Outside the ramps every pixel is the last tile's at full strength.
        expectShare(247 * s, y, tileValue[2], tileValue[2], 0);
        expectShare(256 * s, y, tileValue[3], tileValue[3], 0);
        expectShare(100 * s, n, tileValue[2], tileValue[2], 0);
        expectShare(511 * s, 263 * s, tileValue[3], tileValue[3], 0);
    }
}

TEST(DMOnnxModelTiled, MaximumSizeShrinksEveryTile)
{
    struct Row { const char* file; int maxWidth; int maxHeight; int width; int height; };
    const Row rows[] = {
        {"up4.onnx", 500, -1, 500, 333},   // 2400 x 1600 limited to 500 wide: 500 / 1.5
        {"up2_d2s.onnx", -1, 500, 750, 500},
        {"up2_d2s.onnx", 700, 300, 450, 300}, // the width limit first, then the height limit
        {"up2_d2s.onnx", 5000, 0, 1200, 800}, // limits that are not reached, or below 1
    };
    // A smooth gradient, so a shrunk tile placed at the wrong spot shows as a jump.
    IntImage source(600, 400, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            uint8_t* p = source.data8() + source.pixelIndex(x, y) * 3;
            p[0] = uint8_t(x * 255 / 599);
            p[1] = uint8_t(y * 255 / 399);
            p[2] = 128;
        }
    for (const Row& r : rows) {
        DMOnnxModel model(testModel(r.file));
        model.maximumOutputWidth = r.maxWidth;
        model.maximumOutputHeight = r.maxHeight;
        IntImage destination = emptyRgb8();
        runTiled(model, source, destination);
        ASSERT_EQ(destination.width, r.width) << r.file;
        ASSERT_EQ(destination.height, r.height) << r.file;
        const double sx = 600.0 / r.width, sy = 400.0 / r.height;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const int srcX = std::min(599, int(x * sx)), srcY = std::min(399, int(y * sy));
                ASSERT_NEAR(sample8(destination, x, y, 0), sample8(source, srcX, srcY, 0), 4) << x << "," << y;
                ASSERT_NEAR(sample8(destination, x, y, 1), sample8(source, srcX, srcY, 1), 4) << x << "," << y;
                ASSERT_NEAR(sample8(destination, x, y, 2), 128, 1) << x << "," << y;
            }
    }
}

TEST(DMOnnxModelTiled, ProgressAndCancel)
{
    // 1280 x 1024 makes 5 x 4 = 20 tiles.
    const IntImage source = patternedRgb8(1280, 1024);
    struct Row { bool withProgress; bool cancelAtSeven; int tilesRun; int percent; };
    const Row rows[] = {
        {true, false, 20, 100},
        {true, true, 7, 35},     // the seventh tile is still finished and reported
        {false, true, 20, -1},   // without a progress value the cancel flag is not consulted
    };
    for (const Row& r : rows) {
        DMOnnxModel model(testModel("identity.onnx"));
        std::atomic<int32_t> progress{-1};
        std::atomic<bool> cancel{false};
        if (r.withProgress)
            model.progress = &progress;
        model.cancel = &cancel;
        int tiles = 0;
        model.inputHook = [&](float*, int, int, int) {
            if (++tiles == 7 && r.cancelAtSeven)
                cancel.exchange(true);
        };
        IntImage destination = emptyRgb8();
        testing::internal::CaptureStdout();
        runTiled(model, source, destination);
        const std::vector<std::string> printed = lines(testing::internal::GetCapturedStdout());

        EXPECT_EQ(tiles, r.tilesRun);
        EXPECT_EQ(progress.load(), r.percent);
        ASSERT_EQ(printed.size(), size_t(r.tilesRun));
        EXPECT_EQ(printed.front(), "tile 1 of 20, 5.000000 percent, cancel 0");
        if (r.cancelAtSeven) {
            EXPECT_EQ(printed[5], "tile 6 of 20, 30.000000 percent, cancel 0");
            EXPECT_EQ(printed[6], "tile 7 of 20, 35.000000 percent, cancel 1");
        } else {
            EXPECT_EQ(printed.back(), "tile 20 of 20, 100.000000 percent, cancel 0");
        }
    }
}

TEST(DMOnnxModelTiled, PercentTruncates)
{
    // 768 x 264: three columns in two rows; 100 / 6 per tile, truncated.
    const IntImage source = patternedRgb8(768, 264);
    DMOnnxModel model(testModel("identity.onnx"));
    std::atomic<int32_t> progress{0};
    model.progress = &progress;
    std::vector<int> seen;
    model.inputHook = [&](float*, int, int, int) { seen.push_back(progress.load()); };
    IntImage destination = emptyRgb8();
    runTiled(model, source, destination);
    EXPECT_EQ(seen, (std::vector<int>{0, 16, 33, 50, 66, 83}));
    EXPECT_EQ(progress.load(), 100);
}

TEST(DMOnnxModelTiled, ARunErrorStopsAtTheFailingTile)
{
    // Dark on the left, bright from x = 512: tile 1 of 6 (x 0..263) runs, tile 2
    // (x 256..519) fails inside the model, no later tile starts.
    IntImage source(768, 264, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < 264; ++y)
        for (int x = 0; x < 768; ++x)
            for (int c = 0; c < 3; ++c)
                source.data8()[source.pixelIndex(x, y) * 3 + size_t(c)] = x < 512 ? 40 : 220;
    DMOnnxModel model(testModel("fail_bright.onnx"));
    std::atomic<int32_t> progress{0};
    model.progress = &progress;
    int tiles = 0;
    model.inputHook = [&](float*, int, int, int) { ++tiles; };
    IntImage destination = emptyRgb8();
    EXPECT_THROW(runTiled(model, source, destination), DMOnnxError);
    EXPECT_EQ(tiles, 2);
    EXPECT_EQ(progress.load(), 16);
}

TEST(DMOnnxModelTiled, FixedShapeModelFedAnotherTileSizeThrows)
{
    DMOnnxModel model(testModel("fixed100.onnx"));
    IntImage destination = emptyRgb8();
    const IntImage source = patternedRgb8(300, 300);
    EXPECT_THROW(runTiled(model, source, destination), DMOnnxError);
    // At its own size it runs: 100-pixel tiles 92 apart.
    model.runTiled(source, destination, 100, 0, 8, BATCH_COMPONENTS_WIDTH_HEIGHT);
    ASSERT_EQ(destination.width, 300);
    EXPECT_EQ(0, std::memcmp(destination.data, source.data, source.byteCount()));
}

TEST(DMOnnxModelTiled, GreyOutputFillsEveryChannelOfTheDestination)
{
    // Red, green and blue equal, so the channel mean is the sample itself (to a level).
    IntImage source(300, 280, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 300; ++x)
            std::memset(source.data8() + source.pixelIndex(x, y) * 3, (x * 37 + y * 11) % 256, 3);
    DMOnnxModel model(testModel("grey2x.onnx"));
    IntImage destination = emptyRgb8();
    runTiled(model, source, destination);
    ASSERT_EQ(destination.width, 600);
    ASSERT_EQ(destination.height, 560);
    for (int y = 0; y < 560; ++y)
        for (int x = 0; x < 600; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(sample8(destination, x, y, c), sample8(source, x / 2, y / 2, 0), 1) << x << "," << y;
}

TEST(DMOnnxModelTiled, BadArgumentsRaiseErrors)
{
    const IntImage source = patternedRgb8(300, 300);
    DMOnnxModel model(testModel("identity.onnx"));
    IntImage destination = emptyRgb8();
    EXPECT_THROW(model.runTiled(source, destination, kTile, 0, 8, static_cast<ImageShape>(2)), DMOnnxError);
    EXPECT_THROW(model.runTiled(source, destination, 8, 0, 8, BATCH_COMPONENTS_WIDTH_HEIGHT), DMOnnxError);
    EXPECT_THROW(model.runTiled(source, destination, 64, -1, 8, BATCH_COMPONENTS_WIDTH_HEIGHT), DMOnnxError);
    EXPECT_EQ(destination.width, 0); // nothing was started

    // An empty source runs no tile and leaves the destination alone.
    IntImage empty(0, 0, IntImage::RGB, IntImage::Depth8);
    int tiles = 0;
    model.inputHook = [&](float*, int, int, int) { ++tiles; };
    runTiled(model, empty, destination);
    EXPECT_EQ(tiles, 0);
}
