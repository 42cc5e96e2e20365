/*
 * Writes cube texts to disk, parses them with parseCubeLut into an ImageModLUT3D, and checks the
 * return value together with the tables the mod then holds in lutCache. Two lists of texts drive
 * the refusal and acceptance tests, while the later tests look at single table values and at
 * rendered samples. A refusal is checked twice: by a direct parse into a mod that already has a
 * table, and by setting the file parameter of an empty one. A 1-D file gives one table, a 3-D file
 * one table per blue step.
 */
#include "mods/tone_color/CubeLutReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "mods/tone_color/ImageModLUT3D.h"
#include "tests/mods/tone_color/ToneTestSupport.h"
#include "tests/support/CubeFiles.h"

namespace {

using namespace tonetest;

// Adds "\n" after each copy of the row, so a row passed with a trailing "\r" ends in CRLF. The
// default row has three different values inside 0 to 1.
std::string rows(int count, const char* row = "0.5 0.25 1")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(row) + "\n";
    return text;
}

struct BadCube {
    const char* what;
    std::string text;
};

// Several row counts miss the required number by little: a 3-D size of 4 needs 4 x 4 x 4 = 64
// rows, so 63 is one short and 60 leaves the last slice with 12 of its 16. Sizes are judged after
// truncation, so 0.9 counts as 0 and 257.5 as 257. The explicit length 22 of the binary text keeps
// the NUL that ends the literal, which std::string would drop if it measured the text itself.
std::vector<BadCube> badCubes()
{
    return {
        {"3-D size above 256", "LUT_3D_SIZE 257\n" + rows(8)},
        {"3-D size far above 256", "LUT_3D_SIZE 2000000000\n" + rows(8)},
        {"1-D size above 65536", "LUT_1D_SIZE 65537\n" + rows(8)},
        {"size 0", "LUT_3D_SIZE 0\n"},
        {"negative size", "LUT_1D_SIZE -4\n" + rows(4)},
        {"size that is text", "LUT_3D_SIZE big\n" + rows(8)},
        {"size below 1 once truncated", "LUT_3D_SIZE 0.9\n" + rows(8)},
        {"size above 256 once truncated", "LUT_3D_SIZE 257.5\n" + rows(8)},
        {"a ninth row after a size of 2", "# c\nTITLE \"t\"\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n" + rows(9)},
        {"CR-only lines cut short", "LUT_3D_SIZE 2\r" + rows(7, "0 0 0\r")},
        {"size line without a size", "LUT_3D_SIZE\n" + rows(8)},
        {"truncated 3-D table", "LUT_3D_SIZE 4\n" + rows(63)},
        {"3-D table cut inside its last slice", "LUT_3D_SIZE 4\n" + rows(60)},
        {"truncated 1-D table", "LUT_1D_SIZE 10\n" + rows(9)},
        {"too many 3-D rows", "LUT_3D_SIZE 2\n" + rows(9)},
        {"text where a number belongs", "LUT_3D_SIZE 2\n" + rows(7) + "0.1 abc 0.3\n"},
        {"number with trailing text", "LUT_3D_SIZE 2\n" + rows(7) + "0.1 0.2x 0.3\n"},
        {"decimal comma", "LUT_1D_SIZE 2\n0,1 0,2 0,3\n" + rows(2)},
        {"two numbers in a row", "LUT_1D_SIZE 2\n0.1 0.2\n" + rows(1)},
        {"four numbers in a row", "LUT_1D_SIZE 2\n" + rows(1) + "0.1 0.2 0.3 0.4\n"},
        {"not a number", "LUT_1D_SIZE 2\nnan 0 0\n" + rows(1)},
        {"infinity", "LUT_1D_SIZE 2\n0 inf 0\n" + rows(1)},
        {"beyond float range", "LUT_1D_SIZE 2\n0 0 1e40\n" + rows(1)},
        {"both a 1-D and a 3-D size", "LUT_1D_SIZE 2\nLUT_3D_SIZE 2\n" + rows(8)},
        {"3-D then 1-D size", "LUT_3D_SIZE 2\nLUT_1D_SIZE 8\n" + rows(8)},
        {"two different 3-D sizes", "LUT_3D_SIZE 2\nLUT_3D_SIZE 3\n" + rows(27)},
        {"size after the data", rows(8) + "LUT_3D_SIZE 2\n"},
        {"no size at all", rows(8)},
        {"empty file", ""},
        {"only comments", "# nothing\n#\n"},
        {"a line longer than any LUT line", "LUT_1D_SIZE 2\n" + std::string(5000, ' ') + "0 0 0\n" + rows(1)},
        {"a data row over 4 KiB", "LUT_1D_SIZE 2\n0 0 0." + std::string(5000, '1') + "\n" + rows(1)},
        {"a keyword line over 4 KiB", "DOMAIN_MIN 0 0 0" + std::string(5000, ' ') + "\nLUT_1D_SIZE 2\n" + rows(2)},
        {"binary junk", std::string("LUT_1D_SIZE 2\n\x01\x02\x03 \xff\xfe\n", 22) + rows(2)},
    };
}

class CubeReader : public testsupport::CubeFileFolder {};

// A loaded mod keeps its record and a fresh one stays empty, so both render as before.
void expectRefused(const std::string& path, const char* what, const std::string& goodPath)
{
    // Constructing with a path loads the file at once, which the table count below confirms before
    // the refusal is tried.
    ImageModLUT3D loaded{GrowString(goodPath.c_str())};
    LutCache* record = loaded.lutCache;
    // A failed ASSERT returns from this helper alone, so the calling test still goes on to its
    // next case.
    ASSERT_EQ(loaded.tableCount(), 1);
    EXPECT_FALSE(parseCubeLut(GrowString(path.c_str()), &loaded)) << what;
    // Comparing the pointer, not just the count, also catches a parse that swaps in another record
    // with one table.
    EXPECT_EQ(loaded.lutCache, record) << what;
    EXPECT_EQ(loaded.tableCount(), 1) << what;

    // The second half takes the route through the parameters: the path goes into parameter 1 and
    // parameterChanged makes the mod load it. No return value is seen here, so the refusal shows
    // as zero tables and an unchanged render.
    ImageModLUT3D fresh;
    fresh.parameterAt(1)->asFile()->path = GrowString(path.c_str());
    fresh.parameterChanged(1);
    EXPECT_EQ(fresh.tableCount(), 0) << what;
    const ByteImage input = randomByteImage(6, 2, 3, 4);
    ByteImage image(input);
    fresh.render8(image, nullptr);
    EXPECT_TRUE(sameSamples(image, input)) << what;
}

TEST_F(CubeReader, BrokenFilesAreRefusedAndChangeNothing)
{
    const std::string good = write("good.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    // The counter gives each case its own file name, so no case overwrites the text of another.
    int i = 0;
    for (const BadCube& bad : badCubes())
        expectRefused(write("bad" + std::to_string(i++) + ".cube", bad.text), bad.what, good);
}

TEST_F(CubeReader, PathsThatAreNotRegularFilesAreRefused)
{
    const std::string good = write("good.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    const std::string fifo = folder + "/pipe.cube";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The FIFO was not made by write(), so its path is added to the fixture's list by hand. The
    // folder is not added; rmdir removes it at the end of its checks.
    written.push_back(fifo);
    const std::string subfolder = folder + "/dir.cube";
    ASSERT_EQ(::mkdir(subfolder.c_str(), 0700), 0);
    expectRefused(fifo, "FIFO", good);         // would block forever if opened for reading
    expectRefused("/dev/zero", "device", good); // would read without end
    expectRefused(subfolder, "folder", good);
    expectRefused(folder + "/missing.cube", "missing file", good);
    ::rmdir(subfolder.c_str());

    ImageModLUT3D mod;
    // An empty path and a null target must both come back as false; the second uses a file that
    // parses, so the missing target is the sole reason to refuse.
    EXPECT_FALSE(parseCubeLut(GrowString(""), &mod));
    EXPECT_FALSE(parseCubeLut(GrowString(good.c_str()), nullptr));
}

TEST_F(CubeReader, ReadsTheUsualFileLayouts)
{
    struct Good {
        const char* what;
        std::string text;
        // Expected tableCount after the parse: 1 for a 1-D size, and the truncated size itself for
        // a 3-D one.
        int tables;
    };
    // These are the accepted neighbours of the refused texts. A title or comment may pass 4 KiB
    // although a data row or DOMAIN_MIN line may not, and a 1-D file may have rows left over
    // although a 3-D one may not. Size 17.9 is cut to 17, so 17 x 17 x 17 = 4913 rows fill 17
    // tables.
    const Good cases[] = {
        {"comments, title, domain, blank lines", "# made by hand\nTITLE \"warm\"\n\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n"
                                                "LUT_3D_SIZE 2\n" + rows(8), 2},
        {"CRLF line ends and no last newline", "LUT_3D_SIZE 2\r\n" + rows(7, "0 0 0\r") + "1 1 1", 2},
        {"tabs and leading blanks", "\t LUT_1D_SIZE 3\n\t0 0 0\n  0.5\t0.5  0.5\n1 1 1 \n", 1},
        {"input-range keywords", "LUT_1D_INPUT_RANGE 0 1\nLUT_1D_SIZE 2\n" + rows(2), 1},
        {"1-D rows after the table are not read", "LUT_1D_SIZE 2\n" + rows(5), 1},
        {"repeated equal size", "LUT_3D_SIZE 2\nLUT_3D_SIZE 2\n" + rows(8), 2},
        {"signs and exponents", "LUT_1D_SIZE 2\n+0.5 -0.25 1e-1\n.5 5E-1 0\n", 1},
        {"largest 1-D size", "LUT_1D_SIZE 65536\n" + rows(65536), 1},
        {"a 5000-character title", "TITLE \"" + std::string(5000, 't') + "\"\nLUT_3D_SIZE 2\n" + rows(8), 2},
        {"comments over 4 KiB, one across the read buffer",
         "#" + std::string(5000, 'c') + "\nLUT_1D_SIZE 2\n  # " + std::string(70000, 'c') + "\n" + rows(2), 1},
        {"CR-only line ends", "TITLE \"cr\"\r#c\rLUT_3D_SIZE 2\r" + rows(8, "0 0 0\r"), 2},
        {"size 17.9 read as 17", "LUT_3D_SIZE 17.9\n" + rows(17 * 17 * 17), 17},
        {"1-D size 4 and further rows", "LUT_1D_SIZE 4\n" + rows(6), 1},
        {"no final line break", "LUT_1D_SIZE 2\n0 0 0\n1 1 1", 1},
        {"an indented # before any size", "  # not a comment\nLUT_1D_SIZE 2\n" + rows(2), 1},
        {"a long comment as the last line", "LUT_1D_SIZE 2\n" + rows(2) + "#" + std::string(9000, 'c'), 1},
    };
    int i = 0;
    for (const Good& c : cases) {
        ImageModLUT3D mod;
        EXPECT_TRUE(parseCubeLut(GrowString(write("ok" + std::to_string(i++) + ".cube", c.text).c_str()), &mod))
            << c.what;
        EXPECT_EQ(mod.tableCount(), c.tables) << c.what;
    }
}

// Finite numbers near the float limit would make the float render's products infinite.
TEST_F(CubeReader, TableValuesAreKeptWithinAFiniteRange)
{
    ImageModLUT3D oneD;
    ASSERT_TRUE(parseCubeLut(GrowString(write("huge1.cube", "LUT_1D_SIZE 2\n3e38 -3e38 0.5\n3e38 -3e38 2e6\n").c_str()),
                             &oneD));
    // The samples of the table lie packed, three per entry: t[0] to t[2] are the first row of the
    // file and t[5] is the blue of the second, where 2e6 is pulled down to 1e6.
    const float* t = oneD.lutCache->tables.items[0]->data;
    EXPECT_EQ(t[0], 1.0e6f);
    EXPECT_EQ(t[1], -1.0e6f);
    EXPECT_EQ(t[2], 0.5f); // values inside the range stay as written
    EXPECT_EQ(t[5], 1.0e6f);

    ImageModLUT3D threeD;
    ASSERT_TRUE(parseCubeLut(GrowString(write("huge3.cube", "LUT_3D_SIZE 2\n" + rows(8, "3e38 -3e38 3e38")).c_str()),
                             &threeD));
    // Amount 100 replaces the colour by the table value, while 50 mixes it with the input, so both
    // paths through the arithmetic have to stay finite.
    for (ImageModLUT3D* mod : {&oneD, &threeD})
        for (float amount : {100.0f, 50.0f}) {
            mod->parameterAt(0)->asFloat()->value = amount;
            FloatImage image = toFloat(randomByteImage(3, 4, 3, 3));
            mod->renderFloat(image, nullptr);
            for (size_t i = 0; i < image.sampleCount(); ++i)
                ASSERT_TRUE(std::isfinite(image.data[i])) << amount << " sample " << i;
            // Red is 1e6 in every entry of both tables, so the result does not depend on the
            // random input: 1e6 x 255 = 2.55e8. With the 3e38 from the file the product would pass
            // the float limit of about 3.4e38. At 50 the input has a share, so no fixed value is
            // expected.
            if (amount == 100.0f)
                EXPECT_FLOAT_EQ(image.data[0], 1.0e6f * 255.0f);
            ByteImage bytes = randomByteImage(3, 4, 3, 3);
            mod->render8(bytes, nullptr);
            // The 8-bit render clamps: the huge positive red ends at 255 and the huge negative
            // green at 0, even at half amount.
            EXPECT_EQ(bytes.data[0], 255);
            EXPECT_EQ(bytes.data[1], 0);
        }
}

// Only a "#" in the first column starts a comment; an indented one fills a row with zeros.
TEST_F(CubeReader, IndentedHashAfterTheSizeIsARowOfZeros)
{
    ImageModLUT3D mod;
    ASSERT_TRUE(parseCubeLut(GrowString(write("hash.cube", "LUT_1D_SIZE 3\n0.5 0.5 0.5\n  # x\n1 1 1\n#c\n").c_str()),
                             &mod));
    const FloatImage& table = *mod.lutCache->tables.items[0];
    ASSERT_EQ(table.width, 3);
    EXPECT_EQ(table.pixelAt(0, 0)[0], 0.5f);
    // The indented line takes the middle place, which keeps "1 1 1" at index 2. Were it skipped as
    // a comment, that row would move to index 1 and the table would be one row short.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(table.pixelAt(1, 0)[k], 0.0f);
    EXPECT_EQ(table.pixelAt(2, 0)[0], 1.0f);
}

TEST_F(CubeReader, RowsFillRedFastestThenGreenThenBlue)
{
    // Row i carries i as its red value, so a table entry tells which row of the file it came from.
    std::string text = "LUT_3D_SIZE 2\n";
    for (int i = 0; i < 8; ++i)
        text += std::to_string(i) + " 0 0\n";
    ImageModLUT3D mod;
    ASSERT_TRUE(parseCubeLut(GrowString(write("order.cube", text).c_str()), &mod));
    ASSERT_EQ(mod.lutCache->tables.count, 2);
    // The table index is blue, x is red and y is green. For r = 1, g = 0, b = 1 the expected value
    // is 1 + 0 + 4 = 5, the sixth row of the file.
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(mod.lutCache->tables.items[b]->pixelAt(r, g)[0], float(r + 2 * g + 4 * b));
}

} // namespace
