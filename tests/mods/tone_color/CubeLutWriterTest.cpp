/*
 * Samples a compound of mods into a cube file with writeCubeLut and checks the result in two ways,
 * as exact file text and by parsing it back with parseCubeLut. The compounds here hold no mods, so
 * the colours written must equal the grid positions. Refused sizes and paths are checked by the
 * return value and, for sizes, by the unchanged content of an existing file.
 */
#include "mods/tone_color/CubeLutWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModCompound.h"
#include "mods/tone_color/CubeLutReader.h"
#include "mods/tone_color/ImageModLUT3D.h"
#include "tests/support/CubeFiles.h"

namespace {

class CubeWriter : public testsupport::CubeFileFolder {
protected:
    // Binary mode keeps the "\r\n" line ends as they are on disk. A file that cannot be opened
    // gives an empty string, not an error.
    std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(CubeWriter, SizeTwoOfAnEmptyCompoundWritesTheIdentityRows)
{
    ImageModCompound compound{GrowString("Filter")};
    const std::string path = folder + "/My Look.cube";
    // Listed before the write, so the path is on record even when the ASSERT below ends the test.
    written.push_back(path);
    ASSERT_TRUE(writeCubeLut(compound, GrowString(path.c_str()), 2));
    // The title is the file name without folder and extension. Red changes fastest, matching the
    // order the reader expects.
    EXPECT_EQ(read(path), "TITLE \"My Look\"\r\n\r\n# Written by Lumiyo\r\n\r\nLUT_3D_SIZE 2\r\n\r\n"
                          "0.000000 0.000000 0.000000\r\n1.000000 0.000000 0.000000\r\n"
                          "0.000000 1.000000 0.000000\r\n1.000000 1.000000 0.000000\r\n"
                          "0.000000 0.000000 1.000000\r\n1.000000 0.000000 1.000000\r\n"
                          "0.000000 1.000000 1.000000\r\n1.000000 1.000000 1.000000\r\n");
}

TEST_F(CubeWriter, ThirtyThreePointsReadBackAsTheIdentity)
{
    ImageModCompound compound{GrowString("Filter")};
    const std::string path = folder + "/identity.cube";
    written.push_back(path);
    ASSERT_TRUE(writeCubeLut(compound, GrowString(path.c_str()), 33));
    ImageModLUT3D mod;
    ASSERT_TRUE(parseCubeLut(GrowString(path.c_str()), &mod));
    ASSERT_EQ(mod.tableCount(), 33);
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r) {
                // Grid step i stands for i / 32, so the last of the 33 points is exactly 1.
                // Multiples of 1 / 32 = 0.03125 fit into the six decimals of the file, so the text
                // loses nothing and the tolerance can be tight.
                const float* p = mod.lutCache->tables.items[b]->pixelAt(r, g);
                ASSERT_NEAR(p[0], r / 32.0f, 1e-6f);
                ASSERT_NEAR(p[1], g / 32.0f, 1e-6f);
                ASSERT_NEAR(p[2], b / 32.0f, 1e-6f);
            }
}

// N = 1 would divide by zero; sizes the reader refuses are not written either. A failed
// write leaves the file that was there.
TEST_F(CubeWriter, RefusedSizesAndPathsLeaveTheTargetAlone)
{
    ImageModCompound compound{GrowString("Filter")};
    const std::string kept = write("kept.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    for (int size : {1, 0, -5, 257})
        EXPECT_FALSE(writeCubeLut(compound, GrowString(kept.c_str()), size)) << size;
    EXPECT_EQ(read(kept), "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    // Here the target's folder does not exist, so the write has to fail although the size is
    // valid.
    EXPECT_FALSE(writeCubeLut(compound, GrowString((folder + "/missing/x.cube").c_str()), 2));
    EXPECT_FALSE(writeCubeLut(compound, GrowString(""), 2));
}

} // namespace
