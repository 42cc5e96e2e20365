/*
 * Writes small .cube tables to files, loads them through the mod and checks what the pixels
 * become, mostly against tables whose answer is known by arithmetic, such as identity and
 * inversion. A constructor path, or a new path followed by parameterChanged(1), loads a table into
 * lutCache, a counted record that clones share. releaseResources lets go of the table and
 * reloadResources reads the file again from the stored path. Rendering mixes each pixel with its
 * table colour by the amount in entry 0, scaled by the mask if the context has one; with no table
 * the picture stays as it was.
 */
#include "mods/tone_color/ImageModLUT3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "mods/tone_color/CubeLutReader.h"
#include "tests/mods/tone_color/ToneTestSupport.h"
#include "tests/support/CubeFiles.h"

namespace {

using namespace tonetest;

class LutFiles : public testsupport::CubeFileFolder {};

// Builds a 3-D table in which each entry holds its own coordinates, with red running fastest as
// the cube layout asks. With n = 33 the entries lie 1/32 = 0.03125 apart. n has to be at least 2,
// since n - 1 is a divisor.
std::string identity3D(int n)
{
    std::string text = "# identity\nTITLE \"Identity\"\nLUT_3D_SIZE " + std::to_string(n) + "\n";
    text += "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n";
    char line[96];
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", r / double(n - 1), g / double(n - 1),
                              b / double(n - 1));
                text += line;
            }
    return text;
}

// A 1-D table of n entries: f(i / (n - 1)) per channel.
template <typename F>
std::string table1D(int n, F f)
{
    std::string text = "LUT_1D_SIZE " + std::to_string(n) + "\n";
    char line[96];
    for (int i = 0; i < n; ++i) {
        // A table of one entry has no span to divide by, so t stays 0.
        const double t = n > 1 ? i / double(n - 1) : 0.0;
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", f(t, 0), f(t, 1), f(t, 2));
        text += line;
    }
    return text;
}

int largestByteGap(const ByteImage& a, const ByteImage& b)
{
    int gap = 0;
    for (size_t i = 0; i < a.sampleCount(); ++i)
        gap = std::max(gap, std::abs(int(a.data[i]) - int(b.data[i])));
    return gap;
}

TEST_F(LutFiles, IdentityTablesReproduceTheImageWithinOneLevel)
{
    const std::string paths[] = {write("id3.cube", identity3D(33)),
                                 write("id1.cube", table1D(33, [](double t, int) { return t; }))};
    for (const std::string& path : paths) {
        ImageModLUT3D mod{GrowString(path.c_str())};
        const ByteImage input = randomByteImage(61, 37, 4, 3);
        ByteImage image(input);
        mod.render8(image, nullptr);
        EXPECT_LE(largestByteGap(image, input), 1) << path;
        for (size_t i = 3; i < input.sampleCount(); i += 4)
            ASSERT_EQ(image.data[i], input.data[i]) << "alpha";
        FloatImage f = toFloat(input);
        mod.renderFloat(f, nullptr);
        const FloatImage reference = toFloat(input);
        float gap = 0.0f;
        for (size_t i = 0; i < f.sampleCount(); ++i)
            gap = std::max(gap, std::fabs(f.data[i] - reference.data[i]));
        EXPECT_LE(gap, 1.0f) << path;
        // Bytes drop the fraction, so they may trail the float render by almost a level; the 0.01
        // leaves room for float error.
        EXPECT_LE(largestTwinGap(image, f), 1.01f) << path;
    }
}

TEST_F(LutFiles, SizeTwoTableInterpolatesBetweenTheCorners)
{
    ImageModLUT3D mod{GrowString(write("id2.cube", identity3D(2)).c_str())};
    // tableCount isn't the number of rows: 3-D files of size 1 and 2 give 1 and 2, the latter with
    // 8 rows, a 1-D file of two entries gives 1, and no table gives 0.
    EXPECT_EQ(mod.tableCount(), 2);
    // With two entries a side there is a single cell, so the third pixel is a blend of the cube's
    // corners.
    ByteImage image = pixels8({{0, 0, 0}, {255, 255, 255}, {10, 128, 250}});
    mod.render8(image, nullptr);
    const int expected[][3] = {{0, 0, 0}, {255, 255, 255}, {10, 128, 250}};
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int(image.data[p * 3 + c]) - expected[p][c]), 1) << p << " " << c;
}

TEST_F(LutFiles, OneDimensionalTableMapsEachChannelThroughItsColumn)
{
    // Sixteen entries lie 255 / 15 = 17 levels apart. A red of 40 falls between entries 2 (34) and
    // 3 (51), and blending their inverted values gives 215, which is 255 - 40.
    ImageModLUT3D mod{GrowString(
        write("inv.cube", table1D(16, [](double t, int c) { return c == 0 ? 1.0 - t : t; })).c_str())};
    const ByteImage input = randomByteImage(40, 3, 3, 21);
    ByteImage image(input);
    mod.render8(image, nullptr);
    for (int i = 0; i < input.width * input.height; ++i) {
        ASSERT_LE(std::abs(int(image.data[i * 3]) - (255 - int(input.data[i * 3]))), 1);
        ASSERT_LE(std::abs(int(image.data[i * 3 + 1]) - int(input.data[i * 3 + 1])), 1);
    }
    // 0 reads the first entry and 255 the last one.
    ByteImage ends = pixels8({{0, 0, 0}, {255, 255, 255}});
    mod.render8(ends, nullptr);
    EXPECT_EQ(ends.data[0], 255);
    EXPECT_LE(ends.data[3], 1);
}

TEST_F(LutFiles, SizeOneTablePaintsItsOneColour)
{
    // A size of 1 leaves no cell to interpolate in, so all 25 pixels read the same entry: 0.2 *
    // 255 = 51 in red and 0.6 * 255 = 153 in blue.
    ImageModLUT3D mod{GrowString(write("one.cube", "LUT_3D_SIZE 1\n0.2 0.4 0.6\n").c_str())};
    ASSERT_EQ(mod.tableCount(), 1);
    FloatImage image = toFloat(randomByteImage(5, 5, 3, 2));
    mod.renderFloat(image, nullptr);
    for (int i = 0; i < 25; ++i) {
        EXPECT_NEAR(image.data[i * 3], 51.0f, 1e-3f);
        EXPECT_NEAR(image.data[i * 3 + 2], 153.0f, 1e-3f);
    }
}

TEST_F(LutFiles, AmountMixesAndZeroOrNoTableLeavesTheImage)
{
    // The line of eight spaces between header and rows checks that the reader passes over blank
    // lines; the eight rows are what a size of 2 needs, 2 * 2 * 2.
    const std::string path = write("flat.cube", "LUT_3D_SIZE 2\n" + std::string(8 * 1, ' ') + "\n" +
                                                    [] {
                                                        std::string rows;
                                                        for (int i = 0; i < 8; ++i)
                                                            rows += "1 1 1\n";
                                                        return rows;
                                                    }());
    ImageModLUT3D mod{GrowString(path.c_str())};
    ASSERT_EQ(mod.tableCount(), 2);
    const ByteImage input = pixels8({{0, 100, 200}});
    mod.parameterAt(0)->asFloat()->value = 50.0f;
    ByteImage half(input);
    mod.render8(half, nullptr);
    // Halfway from 0 to 255 is 127.5 and from 100 to 255 is 177.5; the byte render cuts off both
    // halves.
    EXPECT_EQ(half.data[0], 127);
    EXPECT_EQ(half.data[1], 177);
    mod.parameterAt(0)->asFloat()->value = 0.0f;
    ByteImage none(input);
    mod.render8(none, nullptr);
    // An amount of 0 has to keep the bytes exactly, without the one level that a pass through a
    // table may cost.
    EXPECT_TRUE(sameSamples(none, input));

    ImageModLUT3D empty;
    EXPECT_EQ(empty.tableCount(), 0);
    FloatImage f = toFloat(input);
    empty.renderFloat(f, nullptr);
    EXPECT_TRUE(sameSamples(f, toFloat(input)));
}

TEST_F(LutFiles, MaskStrengthScalesTheAmount)
{
    ImageModLUT3D mod{GrowString(write("inv1.cube", table1D(2, [](double t, int) { return 1.0 - t; })).c_str())};
    TestMask mask(0.0f);
    const ApplyContext context = maskContext(&mask);
    const ByteImage input = randomByteImage(9, 4, 3, 8);
    ByteImage image(input);
    mod.render8(image, &context);
    EXPECT_TRUE(sameSamples(image, input));
    mask.strength = 1.0f;
    // The same image can be used again because the render at strength 0 left it as it was.
    mod.render8(image, &context);
    EXPECT_LE(std::abs(int(image.data[0]) - (255 - int(input.data[0]))), 1);
}

TEST_F(LutFiles, ClonesShareOneTableThatOutlivesTheOriginal)
{
    const std::string first = write("first.cube", table1D(2, [](double t, int) { return 1.0 - t; }));
    const std::string second = write("second.cube", table1D(2, [](double t, int) { return t; }));
    auto* original = new ImageModLUT3D(GrowString(first.c_str()));
    std::unique_ptr<ImageMod> clone = cloneOf(*original);
    std::unique_ptr<ImageMod> clone2 = cloneOf(*clone);
    auto* c1 = static_cast<ImageModLUT3D*>(clone.get());
    auto* c2 = static_cast<ImageModLUT3D*>(clone2.get());
    ASSERT_EQ(c1->lutCache, original->lutCache);
    ASSERT_EQ(c2->lutCache, original->lutCache);
    // One reference each for the original, its clone and the clone's clone.
    EXPECT_EQ(original->lutCache->referenceCount, 3);

    // Loading another file gives only the loading mod a new record.
    original->parameterAt(1)->asFile()->path = GrowString(second.c_str());
    // The new path takes effect with this call. The original gives up its share of the old record
    // instead of overwriting it, so the count there falls from 3 to 2.
    original->parameterChanged(1);
    EXPECT_NE(original->lutCache, c1->lutCache);
    EXPECT_EQ(c1->lutCache->referenceCount, 2);
    delete original;

    ByteImage image = pixels8({{0, 255, 100}});
    c1->render8(image, nullptr);
    EXPECT_EQ(image.data[0], 255); // still the first (inverting) table
    EXPECT_LE(image.data[1], 1);
    clone.reset();
    // One owner is left, and the inverting table still has to be there after the original and the
    // first clone are gone.
    EXPECT_EQ(c2->lutCache->referenceCount, 1);
    ByteImage again = pixels8({{0, 255, 100}});
    c2->render8(again, nullptr);
    EXPECT_EQ(again.data[0], 255);
}

TEST_F(LutFiles, UndoSnapshotsDropAndReloadTheirTables)
{
    const std::string path = write("snap.cube", table1D(2, [](double t, int) { return 1.0 - t; }));
    ImageModLUT3D mod{GrowString(path.c_str())};
    std::unique_ptr<ImageMod> keeper = cloneOf(mod);
    mod.releaseResources();
    EXPECT_EQ(mod.tableCount(), 0);
    EXPECT_EQ(static_cast<ImageModLUT3D*>(keeper.get())->tableCount(), 1); // the clone keeps its share
    mod.reloadResources();
    EXPECT_EQ(mod.tableCount(), 1);

    // A file that vanished meanwhile: the restored snapshot renders nothing.
    mod.releaseResources();
    ::unlink(path.c_str());
    // The stored path now leads nowhere, so the load fails and leaves no table behind.
    mod.reloadResources();
    EXPECT_EQ(mod.tableCount(), 0);
    const ByteImage input = pixels8({{3, 4, 5}});
    ByteImage image(input);
    mod.render8(image, nullptr);
    EXPECT_TRUE(sameSamples(image, input));
}

TEST_F(LutFiles, HiddenFileEntryNeitherDropsNorReloads)
{
    ImageModLUT3D mod{GrowString(write("hid.cube", table1D(2, [](double t, int) { return t; })).c_str())};
    mod.parameterAt(1)->visible = false;
    LutCache* record = mod.lutCache;
    mod.releaseResources();
    EXPECT_EQ(mod.lutCache, record);
    EXPECT_EQ(mod.tableCount(), 1);
}

TEST_F(LutFiles, FloatSamplesOutsideTheRangeReadTheTableEnds)
{
    const std::string paths[] = {write("id3w.cube", identity3D(3)),
                                 write("id1w.cube", table1D(5, [](double t, int) { return t; }))};
    for (const std::string& path : paths) {
        ImageModLUT3D mod{GrowString(path.c_str())};
        FloatImage image(7, 1, 3);
        const float wild[7] = {-50.0f, 300.0f, NAN, INFINITY, -INFINITY, 1e30f, -1e30f};
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                image.data[x * 3 + c] = wild[x];
        mod.renderFloat(image, nullptr);
        // Samples above 255 read the last entry and those below 0 the first, so 300 gives 255 and
        // -50 gives 0. A sample that is not a number also takes the low end.
        const float expected[7] = {0.0f, 255.0f, 0.0f, 255.0f, 0.0f, 255.0f, 0.0f};
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(image.data[x * 3 + c], expected[x], 1e-2f) << path << " pixel " << x;
    }
}

TEST_F(LutFiles, TableValuesOutsideZeroToOneGiveClampedBytes)
{
    // Both rows are equal, so the input doesn't matter. Scaled by 255 the columns give -255, 510
    // and 2.55e22; the last is far beyond an int, so the limit has to be applied before the
    // conversion to a whole number.
    ImageModLUT3D mod{GrowString(write("hot.cube", "LUT_1D_SIZE 2\n-1 2 1e20\n-1 2 1e20\n").c_str())};
    ASSERT_EQ(mod.tableCount(), 1);
    ByteImage image = pixels8({{10, 20, 30}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 0);
    EXPECT_EQ(image.data[1], 255);
    EXPECT_EQ(image.data[2], 255);
}

// Amounts far outside 0..100 from filter files (under the sanitizers: no undefined
// conversion). A strength of 1e-40 moves no sample; black, which an identity table maps to
// 0, stays black at any strength.
TEST_F(LutFiles, HugeAmountsFromFilterFilesKeepWhatTheTableLeaves)
{
    const std::string paths[] = {write("idh3.cube", identity3D(2)),
                                 write("idh1.cube", table1D(3, [](double t, int) { return t; }))};
    for (const std::string& path : paths)
        for (float amount : {3.0e38f, -3.0e38f, 1e-38f}) {
            ImageModLUT3D mod{GrowString(path.c_str())};
            mod.parameterAt(0)->asFloat()->value = amount;
            ByteImage input = randomByteImage(5, 3, 3, 1);
            // Black is its own table colour, so the difference that the amount multiplies is 0,
            // and even 3e38 times 0 is 0.
            input.data[0] = input.data[1] = input.data[2] = 0;
            ByteImage image(input);
            mod.render8(image, nullptr);
            const FloatImage inputF = toFloat(input);
            FloatImage f(inputF);
            mod.renderFloat(f, nullptr);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(image.data[k], 0) << path << " " << amount;
                EXPECT_EQ(f.data[k], 0.0f) << path << " " << amount;
            }
            if (amount == 1e-38f) {
                EXPECT_TRUE(sameSamples(image, input)) << path;
                EXPECT_TRUE(sameSamples(f, inputF)) << path;
            }
        }
}

TEST_F(LutFiles, EntriesAndFactory)
{
    ImageModLUT3D mod;
    EXPECT_STREQ(mod.name.c_str(), "LUT");
    EXPECT_STREQ(mod.label().c_str(), "Cube LUT");
    ASSERT_EQ(mod.parameterCount(), 2);
    EXPECT_EQ(mod.parameterAt(0)->asFloat()->value, 100.0f);
    ASSERT_NE(mod.parameterAt(1)->asFile(), nullptr);
    EXPECT_STREQ(mod.parameterAt(1)->asFile()->extensions.items[0].c_str(), "cube");
    EXPECT_FALSE(mod.hasHoverPreview());
    // Even a mod without a file has a record of its own, holding no table.
    ASSERT_NE(mod.lutCache, nullptr);
    EXPECT_EQ(mod.lutCache->referenceCount, 1);
}

} // namespace
