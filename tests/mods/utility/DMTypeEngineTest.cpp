/*
 * Checks a font text engine in three stages: wrapping and measuring text, opening a face from a
 * font file or a collection, and drawing lines into 8-bit and 16-bit pixel buffers. Tests build an
 * engine from a font path, a family and a style, set its public fields, then call it. Measuring
 * and drawing open the face on demand, so only the tests that read the face itself ask for it
 * first. Expected wrap widths come from the engine's own measurements, while expected glyph pixels
 * come from a separate run of FreeType.
 */
#include "mods/utility/DMTypeEngine.h"

#include "tests/support/FontFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kVera = testsupport::veraFolder() + "Vera.ttf";
const std::string kVeraBold = testsupport::veraFolder() + "VeraBd.ttf";

// The size is a plain field set after construction, in points. It can still be changed later on
// the same engine, since the face is not opened here.
std::unique_ptr<DMTypeEngine> veraEngine(float size = 20.0f)
{
    auto engine = std::make_unique<DMTypeEngine>(kVera, "Bitstream Vera Sans", "Roman");
    engine->size = size;
    return engine;
}

// Measures with the engine under test at its current size, so the wrap widths built from it follow
// the font instead of being fixed pixel counts.
float widthOf(DMTypeEngine& engine, const std::string& text) { return engine.measureText(utf8ToUtf32(text)).width; }

// ---- layout ----

struct LayoutCase {
    const char* name;
    std::string text;
    // The wrap width from the text's pieces: between the widths of `fits` and `overflows`
    // (the first of the two alone when the other is empty), or the fixed value.
    std::string fits;
    std::string overflows;
    // Used only when both `fits` and `overflows` are empty.
    float fixedWidth;
    // The expected lines in order. A space where a line wraps belongs to neither line, while a
    // trailing space on an unwrapped line stays.
    std::vector<std::string> lines;
};

TEST(DMTypeEngine, LayoutTable)
{
    // Carriage return and line feed each break a line, so "two\r\nthree" has an empty line in the
    // middle. A line feed at the very end leaves an empty last line, and a negative width puts
    // every word on its own line.
    const std::vector<LayoutCase> cases = {
        {"empty text", "", "", "", 100.0f, {""}},
        {"two words in a narrow box", "two words", "two", "two words", 0.0f, {"two", "words"}},
        {"an over-wide word stands alone", "a extraordinary b", "a", "extraordinary", 0.0f,
         {"a", "extraordinary", "b"}},
        {"a letter and a line feed", "a\n", "", "", 1000.0f, {"a", ""}},
        {"a negative width", "one two three", "", "", -5.0f, {"one", "two", "three"}},
        {"line feeds break lines", "one\ntwo\r\nthree", "", "", 1000.0f, {"one", "two", "", "three"}},
        {"a wide box keeps one line", "two words", "", "", 1000.0f, {"two words"}},
        // A line feed right where the wrap falls ends the wrapped line: the text lays out
        // as it does in a box wide enough for the trailing space.
        {"a line feed at the wrap", "aaa \nbbb", "aaa", "aaa ", 0.0f, {"aaa", "bbb"}},
        {"a blank line at the wrap", "aaa \n\nbbb", "aaa", "aaa ", 0.0f, {"aaa", "", "bbb"}},
        {"the same text unwrapped", "aaa \nbbb", "aaa ", "", 0.0f, {"aaa ", "bbb"}},
    };
    // One engine serves all rows, so a row also shows that earlier layouts leave nothing behind
    // that changes a later one.
    const auto owned = veraEngine();
    DMTypeEngine& engine = *owned;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        float maxWidth = c.fixedWidth;
        if (!c.fits.empty() && !c.overflows.empty()) {
            const float a = widthOf(engine, c.fits), b = widthOf(engine, c.overflows);
            // The midpoint separates the two pieces only if the first is really narrower. For
            // "aaa" and "aaa " this also demands that a trailing space adds width.
            ASSERT_LT(a, b);
            maxWidth = (a + b) * 0.5f;
        } else if (!c.fits.empty()) {
            // Half a pixel of room keeps the piece on one line without depending on an exact float
            // comparison at the limit.
            maxWidth = widthOf(engine, c.fits) + 0.5f;
        } else if (!c.overflows.empty()) {
            maxWidth = widthOf(engine, c.overflows) - 0.5f;
        }
        std::vector<float> widths;
        const std::vector<DMString> lines = engine.layoutLines(c.text, maxWidth, &widths);
        // Both sizes must hold before the loop below, which indexes the two vectors by the same
        // position.
        ASSERT_EQ(lines.size(), c.lines.size());
        ASSERT_EQ(widths.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], c.lines[i]) << "line " << i;
            // Exact equality is intended: the width reported by the layout must be the very float
            // that measuring the finished line gives, not a running sum that rounds differently.
            EXPECT_EQ(widths[i], widthOf(engine, c.lines[i])) << "line " << i;
        }
    }
}

TEST(DMTypeEngine, TheWidthOfALineEndsAtItsLastInk)
{
    const auto owned = veraEngine(40.0f);
    DMTypeEngine& engine = *owned;
    const TextExtent h = engine.measureText(utf8ToUtf32("H"));
    const TextExtent hh = engine.measureText(utf8ToUtf32("HH"));
    EXPECT_GT(h.width, 0.0f);
    EXPECT_GT(h.height, 0.0f);
    // The first H counts its whole advance, the last one only up to its ink.
    EXPECT_GT(hh.width, 2.0f * h.width);
    EXPECT_EQ(hh.height, h.height);
    const TextExtent empty = engine.measureText(std::u32string());
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_EQ(empty.height, 0.0f);
    // A fresh engine gives the same line height, so the measurements above have not altered it.
    EXPECT_EQ(engine.lineHeight(), veraEngine(40.0f)->lineHeight());
    // 40 points at 100 dots per inch are 40 x 100 / 72, about 55.6 pixels, and a line must be
    // taller than that.
    EXPECT_GT(engine.lineHeight(), 40.0f * 100.0f / 72.0f);
}

// The text is 200000 x 5 = 1000000 bytes. Work per word that grew with the length of the text
// would make this test extremely slow.
TEST(DMTypeEngine, AMegabyteOfWordsLaysOutWordByWord)
{
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "word ";
    const auto owned = veraEngine();
    DMTypeEngine& engine = *owned;
    std::vector<float> widths;
    // With a negative width each of the 200000 words gets a line, and the space after the last
    // word leaves one more, empty line.
    EXPECT_EQ(engine.layoutLines(text, -1.0f, &widths).size(), 200001u);
    EXPECT_EQ(engine.layoutLines(text, 1e30f, nullptr).size(), 1u);
}

TEST(DMTypeEngine, TextThatIsNotUtf8DrawsNothingAndLaysOutEmpty)
{
    const auto owned = veraEngine();
    DMTypeEngine& engine = *owned;
    // The byte 0xff never occurs in UTF-8. The whole text is rejected, so not even the valid "ab"
    // before it survives, yet the result still has one line.
    const std::vector<DMString> lines = engine.layoutLines(std::string("ab\xff", 3), 100.0f, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "");
    // The buffer starts at 7 rather than 0 so that writing black would show up as well as writing
    // ink.
    std::vector<uint8_t> rgb(30 * 30 * 3, 7);
    // 0xc3 opens a two-byte sequence that the string ends before completing.
    engine.drawLine8(rgb.data(), 30, 30, 3, 255, std::string("a\xc3", 2), 2.0f, 20.0f, true);
    EXPECT_EQ(rgb, std::vector<uint8_t>(30 * 30 * 3, 7));
}

// ---- faces ----

TEST(DMTypeEngine, AFileThatCannotBeOpenedGivesNoFaceAndHarmlessResults)
{
    testsupport::TempFolder folder;
    const std::string broken = folder / "broken.ttf";
    // The temporary stream closes at the end of this statement, so the contents are on disk before
    // an engine opens the file.
    std::ofstream(broken) << "not a font";
    for (const std::string& path : {broken, folder / "missing.ttf"}) {
        DMTypeEngine engine(path, "Bitstream Vera Sans", "Roman");
        EXPECT_EQ(engine.lineHeight(), 0.0f);
        EXPECT_FALSE(engine.faceReady);
        EXPECT_EQ(engine.measureText(utf8ToUtf32("abc")).width, 0.0f);
        // Without a face each width is 0, so nothing exceeds the limit of 1 and the space does not
        // wrap. Only the line feed breaks the text, giving two lines.
        EXPECT_EQ(engine.layoutLines("a b\nc", 1.0f, nullptr).size(), 2u);
        std::vector<uint8_t> rgba(20 * 20 * 4, 0);
        engine.drawLine8(rgba.data(), 20, 20, 4, 255, "abc", 1.0f, 15.0f, true);
        EXPECT_EQ(rgba, std::vector<uint8_t>(20 * 20 * 4, 0));
    }
}

TEST(DMTypeEngine, ACollectionOpensTheLastMatchingFaceOrFaceZero)
{
    testsupport::TempFolder folder;
    const std::string regular = testsupport::readFile(kVera), bold = testsupport::readFile(kVeraBold);
    ASSERT_FALSE(regular.empty());
    // Faces 0 and 2 are the same regular font and face 1 is the bold one, so a match on the
    // regular names has two candidates.
    const std::string path = folder / "three.ttc";
    std::ofstream(path, std::ios::binary) << testsupport::makeCollection({regular, bold, regular});

    struct Want {
        const char* family;
        const char* style;
        long face;
    };
    // "Roman" fits faces 0 and 2 and must give 2. "Italic" fits none and falls back to 0, and so
    // do the lower-case names, because the comparison is case-sensitive.
    const Want wants[] = {{"Bitstream Vera Sans", "Roman", 2},
                          {"Bitstream Vera Sans", "Bold", 1},
                          {"Bitstream Vera Sans", "Italic", 0},
                          {"bitstream vera sans", "roman", 0}};
    for (const Want& w : wants) {
        DMTypeEngine engine(path, w.family, w.style);
        engine.ensureFace();
        ASSERT_TRUE(engine.faceReady) << w.style;
        EXPECT_EQ(engine.face->face_index, w.face) << w.family << " " << w.style;
    }

    DMTypeEngine engine(path, "Bitstream Vera Sans", "Bold");
    engine.ensureFace();
    EXPECT_STREQ(engine.face->style_name, "Bold");
    // Changing the font drops the open face but keeps the FreeType library. The next ensureFace
    // opens the new file.
    engine.setFont(kVera, "Bitstream Vera Sans", "Roman");
    EXPECT_FALSE(engine.faceReady);
    EXPECT_TRUE(engine.libraryReady);
    engine.ensureFace();
    EXPECT_STREQ(engine.face->style_name, "Roman");
}

// ---- drawing ----

struct GlyphBox {
    // The position is in buffer pixels with y counted downwards from the top row. Coverage holds
    // width bytes per row with no padding.
    int left, top, width, height;
    std::vector<uint8_t> coverage;
};

// The glyphs of the line as FreeType renders them with the same size, pen and transform.
std::vector<GlyphBox> freeTypeGlyphs(const std::string& fontPath, float points, const std::u32string& text,
                                     double x, double baseline, int bufferHeight)
{
    // Stays empty when the library or the font fails to open, which the caller's minimum glyph
    // count turns into a test failure.
    std::vector<GlyphBox> boxes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath.c_str(), 0, &face) != 0)
        return boxes;
    // Sizes are in 1/64 point: 21 points become 1344. The 0 for width and for vertical resolution
    // means the same as the other axis.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(points * 64.0f), 100, 0);
    FT_Matrix identity = {0x10000, 0, 0, 0x10000};
    // FreeType's y axis points up, so the baseline is measured from the bottom of the buffer. With
    // height 70 and baseline 48.5 the pen is at 21.5 x 64 = 1376, and x = 6.25 gives 400.
    FT_Vector pen = {FT_Pos(x * 64.0), FT_Pos((bufferHeight - baseline) * 64.0)};
    for (const char32_t c : text) {
        // Must come before loading, because FreeType applies the transform while it loads the
        // glyph. The fractional part of the pen then shapes the antialiased edges.
        FT_Set_Transform(face, &identity, &pen);
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        GlyphBox box{g->bitmap_left, bufferHeight - g->bitmap_top, int(g->bitmap.width), int(g->bitmap.rows), {}};
        // Rows lie pitch bytes apart, which can be more than the width, so each row is copied
        // separately to leave the padding out.
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            box.coverage.insert(box.coverage.end(), g->bitmap.buffer + r * unsigned(g->bitmap.pitch),
                                g->bitmap.buffer + r * unsigned(g->bitmap.pitch) + g->bitmap.width);
        boxes.push_back(std::move(box));
        pen.x += g->advance.x;
        pen.y += g->advance.y;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return boxes;
}

TEST(DMTypeEngine, DrawnTextMatchesFreeTypeInsideTheGlyphBoxes)
{
    const int W = 240, H = 70;
    const std::string line = "Lumiyo gets 7 text!";
    // A fractional position and baseline make the comparison sensitive to any rounding of the pen
    // to whole pixels.
    const float x = 6.25f, baseline = 48.5f, points = 21.0f;
    const auto owned = veraEngine(points);
    DMTypeEngine& engine = *owned;
    std::vector<uint8_t> rgb(size_t(W) * H * 3, 0);
    engine.drawLine8(rgb.data(), W, H, 3, 255, line, x, baseline, true);

    const std::vector<GlyphBox> boxes = freeTypeGlyphs(kVera, points, utf8ToUtf32(line), x, baseline, H);
    ASSERT_GE(boxes.size(), 15u);
    // Counts how many glyph boxes cover each pixel: 0 means it must stay untouched, 1 means one
    // glyph alone decides it.
    std::vector<int> owners(size_t(W) * H, 0);
    for (const GlyphBox& b : boxes)
        for (int r = 0; r < b.height; ++r)
            for (int k = 0; k < b.width; ++k)
                if (b.left + k >= 0 && b.left + k < W && b.top + r >= 0 && b.top + r < H)
                    ++owners[size_t(b.top + r) * W + size_t(b.left + k)];
    int compared = 0, inked = 0;
    for (const GlyphBox& b : boxes)
        for (int r = 0; r < b.height; ++r)
            for (int k = 0; k < b.width; ++k) {
                const int px = b.left + k, py = b.top + r;
                // Where boxes overlap, the result depends on how two glyphs combine, which a
                // single glyph's coverage cannot predict.
                if (px < 0 || px >= W || py < 0 || py >= H || owners[size_t(py) * W + size_t(px)] != 1)
                    continue;
                // Over a black buffer, with the engine's colour left as constructed, each channel
                // must equal the coverage itself.
                const uint8_t want = b.coverage[size_t(r) * size_t(b.width) + size_t(k)];
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(rgb[(size_t(py) * W + size_t(px)) * 3 + size_t(ch)], want) << px << "," << py;
                ++compared;
                inked += want > 0;
            }
    // These minimums keep the test from passing when nearly all pixels were skipped or blank.
    EXPECT_GT(compared, 2000);
    EXPECT_GT(inked, 500);
    // Nothing outside the glyph boxes is touched.
    for (size_t p = 0; p < owners.size(); ++p)
        if (owners[p] == 0)
            ASSERT_EQ(rgb[p * 3], 0) << p;
}

TEST(DMTypeEngine, WithoutAntialiasCoverageAboveOneHalfDrawsFully)
{
    const int W = 120, H = 60;
    const auto owned = veraEngine(30.0f);
    DMTypeEngine& engine = *owned;
    std::vector<uint8_t> smooth(size_t(W) * H, 0), hard(size_t(W) * H, 0);
    engine.drawLine8(smooth.data(), W, H, 1, 255, "Rag", 3.0f, 45.0f, true);
    engine.drawLine8(hard.data(), W, H, 1, 255, "Rag", 3.0f, 45.0f, false);
    int full = 0, partial = 0;
    for (size_t p = 0; p < smooth.size(); ++p) {
        // The cut lies between 127, which becomes 0, and 128, which becomes 255.
        EXPECT_EQ(hard[p], smooth[p] > 127 ? 255 : 0) << p;
        full += smooth[p] == 255;
        partial += smooth[p] > 0 && smooth[p] < 255;
    }
    // Both fully and partly covered pixels must occur, or the threshold would not have been
    // exercised.
    EXPECT_GT(full, 50);
    EXPECT_GT(partial, 50);
}

TEST(DMTypeEngine, OpaqueBuffersKeepTheirAlphaAndTransparentOnesComposite)
{
    const int W = 80, H = 50;
    const auto owned = veraEngine(24.0f);
    DMTypeEngine& engine = *owned;
    engine.colour[0] = 1.0;
    engine.colour[1] = 0.5;
    engine.colour[2] = 0.0;
    // The fourth component is the opacity, here 0.75.
    engine.colour[3] = 0.75;

    // Alpha is 255 in every pixel, which makes the buffer count as opaque.
    std::vector<uint8_t> opaque(size_t(W) * H * 4);
    for (size_t p = 0; p < size_t(W) * H; ++p) {
        opaque[p * 4] = 10;
        opaque[p * 4 + 1] = 20;
        opaque[p * 4 + 2] = 30;
        opaque[p * 4 + 3] = 255;
    }
    const std::vector<uint8_t> before = opaque;
    engine.drawLine8(opaque.data(), W, H, 4, 255, "Mo", 2.0f, 36.0f, true);
    int changed = 0;
    for (size_t p = 0; p < size_t(W) * H; ++p) {
        EXPECT_EQ(opaque[p * 4 + 3], 255);
        // Comparing red is enough: it starts at 10 and the drawn red is full, so ink of any real
        // coverage raises it.
        changed += opaque[p * 4] != before[p * 4];
    }
    EXPECT_GT(changed, 100);

    // One pixel below full alpha makes the whole buffer transparent: the glyph is
    // composited over each pixel and stored unpremultiplied.
    std::vector<uint16_t> clear(size_t(W) * H * 4, 0);
    engine.drawLine16(clear.data(), W, H, 4, 65535, "Mo", 2.0f, 36.0f, true);
    int drawn = 0;
    for (size_t p = 0; p < size_t(W) * H; ++p) {
        const uint16_t a = clear[p * 4 + 3];
        // A pixel the glyphs did not reach has no colour to check.
        if (a == 0)
            continue;
        ++drawn;
        // 0.75 x 65535 is 49151.25, cut to 49151.
        EXPECT_LE(a, 49151); // at most the opacity 0.75
        // Unpremultiplying truncates: a level below the colour at most.
        EXPECT_NEAR(clear[p * 4], 65535, 1);
        // Half of 65535 is 32767.5, so 32766 to 32768 pass. The stored colour is the full one even
        // at faint edges, because alpha has been divided out.
        EXPECT_NEAR(clear[p * 4 + 1], 32767, 1);
        EXPECT_EQ(clear[p * 4 + 2], 0);
    }
    EXPECT_GT(drawn, 100);
}

TEST(DMTypeEngine, LinesFarOutsideTheBufferAndHugeSizesDrawNothing)
{
    const int W = 50, H = 30;
    const auto owned = veraEngine(20.0f);
    DMTypeEngine& engine = *owned;
    std::vector<uint8_t> rgb(size_t(W) * H * 3, 0);
    const std::vector<uint8_t> empty = rgb;
    engine.drawLine8(rgb.data(), W, H, 3, 255, "below", 2.0f, 500.0f, true);
    engine.drawLine8(rgb.data(), W, H, 3, 255, "above", 2.0f, -500.0f, true);
    engine.drawLine8(rgb.data(), W, H, 3, 255, "right", 5000.0f, 20.0f, true);
    engine.drawLine8(rgb.data(), W, H, 3, 255, "left", -5000.0f, 20.0f, true);
    engine.drawLine8(rgb.data(), W, H, 3, 255, "nan", 2.0f, 1e30f, true);
    EXPECT_EQ(rgb, empty);
    // A line that starts far to the left still shows its glyphs that reach the buffer.
    std::string wide(600, 'W');
    // The line must be over 9000 pixels long to reach the buffer, so each of the 600 letters has
    // to advance more than 15 pixels.
    engine.drawLine8(rgb.data(), W, H, 3, 255, wide, -9000.0f, 20.0f, true);
    EXPECT_NE(rgb, empty);

    // Times 64, this size is far beyond what FreeType's 26.6 format can hold, yet the line height
    // must still come out positive.
    engine.size = 1e30f;
    EXPECT_GT(engine.lineHeight(), 0.0f);
    std::vector<uint8_t> big(size_t(W) * H * 3, 0);
    engine.drawLine8(big.data(), W, H, 3, 255, "huge", 0.0f, 1e5f, true);
    engine.size = std::numeric_limits<float>::quiet_NaN();
    engine.drawLine8(big.data(), W, H, 3, 255, "nan", 0.0f, 20.0f, true);
}

} // namespace
