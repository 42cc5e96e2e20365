/*
 * Tests ImageModTextOverlay in two respects: where its letters land in the picture, and how it
 * shares the font lists. Drawing is checked by finding the bounds of the inked pixels on a black
 * image and comparing them with the frame from textFrame and the widths from DMTypeEngine. The
 * installed fonts, their names, the favourites and the last font are globals guarded by
 * textOverlayFontLock, so the fixture swaps in known lists and puts the old ones back. Picking a
 * font through parameterChanged(1) updates these globals, while reading a file must leave them
 * alone.
 */
#include "mods/utility/ImageModTextOverlay.h"

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/data/InstalledFonts.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ModRegistry.h"
#include "mods/utility/DMTypeEngine.h"
#include "platform/Parallel.h"
#include "tests/support/FilterRoundTrip.h"
#include "tests/support/FontFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs each test with the Vera fonts as the installed list, plus a few names that no file
// on the machine carries, and no favourites or last font; the real lists come back after.
class TextOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> hold(textOverlayFontLock);
        savedFonts = installedFontList;
        savedNames = fontNameList;
        savedFavourites = favoriteFontList;
        savedLast = lastFontName;
        installedFontList = installedFontsIn({DMString(testsupport::veraFolder())});
        // Counted before the made-up families are added, as the font entry test adds those six
        // itself.
        const size_t vera = installedFontList.size();
        for (int i = 0; i < 6; ++i) {
            // The extra keeps the path and style of the first font, so it can be listed under its
            // new family and still points at a real file.
            InstalledFont extra = installedFontList.front();
            extra.family = "Test Family " + std::to_string(i);
            installedFontList.push_back(extra);
        }
        // The names are built in the order of installedFontList, so an index in one list means the
        // same font in the other.
        fontNameList.clear();
        for (const InstalledFont& f : installedFontList)
            fontNameList.push(GrowString((f.family + " " + f.style).c_str()));
        favoriteFontList.clear();
        lastFontName = GrowString("");
        veraCount = int(vera);
    }
    // GoogleTest also runs this after a failed assertion in the test body, so the lists are
    // restored then too.
    void TearDown() override
    {
        std::lock_guard<std::mutex> hold(textOverlayFontLock);
        installedFontList = savedFonts;
        fontNameList = savedNames;
        favoriteFontList = savedFavourites;
        lastFontName = savedLast;
    }

    static int indexOfName(const char* name)
    {
        std::lock_guard<std::mutex> hold(textOverlayFontLock);
        return fontNameList.indexOf(GrowString(name));
    }

    int veraCount = 0;

private:
    std::vector<InstalledFont> savedFonts;
    GrowStringArray savedNames, savedFavourites;
    GrowString savedLast;
};

// Returns the mod's own entry, so the helpers change the mod through it.
ImageModVariableDataChoice& fontChoice(ImageModTextOverlay& mod) { return *mod.fontEntry->asChoice(); }

// Reads the name at the selected index. As the favourites sit in front of the full list, the same
// name can be found at two indexes.
std::string selectedFont(ImageModTextOverlay& mod)
{
    const ImageModVariableDataChoice& c = fontChoice(mod);
    return c.optionGroups.items[0].items[c.selectedIndex].c_str();
}

// What the list control does when the user picks an option.
void pick(ImageModTextOverlay& mod, int option)
{
    ImageModVariableDataChoice& c = fontChoice(mod);
    // Both indexes are set before the notice. Handling it rebuilds the favourites at the top of
    // the list, so afterwards the chosen font may sit at another index than option.
    c.selectedIndex = option;
    c.committedIndex = option;
    mod.parameterChanged(1);
}

// Searches by name and then picks as the user would. With inFullList set, the favourites at the
// front are passed over, so the entry below the separator is taken. If the name is missing, the
// assertion leaves this helper before pick is reached, but the calling test goes on.
void pickByName(ImageModTextOverlay& mod, const std::string& name, bool inFullList = true)
{
    const GrowStringArray& options = fontChoice(mod).optionGroups.items[0];
    int at = -1;
    for (int i = 0; i < options.count; ++i)
        if (name == options.items[i].c_str() && (!inFullList || i >= favoriteFontList.count))
            at = i;
    ASSERT_GE(at, 0) << name;
    pick(mod, at);
}

// The empty string is allowed: the text is stored as given, though the button keeps its old
// caption.
void setText(ImageModTextOverlay& mod, const char* text)
{
    mod.textEntry->asButton()->storedText = GrowString(text);
    mod.parameterChanged(0);
}

// Selects a font without committing it or sending a notice, unlike pick, so the last font and the
// favourites stay as they were. Tests that watch those globals depend on this.
void selectFont(ImageModTextOverlay& mod, const char* name)
{
    const GrowStringArray& options = fontChoice(mod).optionGroups.items[0];
    for (int i = 0; i < options.count; ++i)
        if (options.items[i] == GrowString(name)) {
            fontChoice(mod).selectedIndex = i;
            return;
        }
    FAIL() << name;
}

// Black in its colour channels and, when there are four, opaque.
ByteImage blackImage(int width, int height, int channels)
{
    ByteImage image(width, height, channels);
    std::fill(image.data, image.data + image.sampleCount(), uint8_t(0));
    if (channels == 4)
        for (size_t p = 0; p < size_t(width) * size_t(height); ++p)
            image.data[p * 4 + 3] = 255;
    return image;
}

// Inclusive bounds of the drawn pixels. The start values lie outside any picture used here, so the
// first pixel replaces them, and maxX stays -1 when nothing was drawn.
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool any() const { return maxX >= 0; }
};

// Looks at the first channel alone and takes any value above 0 as ink, so it needs a black
// background and text with some red in it, such as the default white. Faint edge pixels count too.
Ink inkOf(const ByteImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixelAt(x, y)[0] != 0) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

TEST_F(TextOverlayTest, EntriesAndDefaults)
{
    ImageModTextOverlay mod;
    EXPECT_EQ(mod.name, GrowString("Text Overlay"));
    EXPECT_EQ(mod.label(), GrowString("Text Overlay"));
    EXPECT_EQ(mod.description, GrowString("Draw text over your image."));
    EXPECT_TRUE(mod.dependsOnFraming());
    EXPECT_EQ(mod.stage(), StageEffect);
    EXPECT_FALSE(mod.hasAnimators());
    struct Row {
        const char* name;
        bool visible;
        int style;
    };
    // Listed in entry order, so the row number is the index used with parameterAt in the other
    // tests.
    const Row rows[] = {{"Edit Text", true, 12},      {"Font", true, 15},         {"Size", true, 0},
                        {"Color", true, 15},          {"Advanced Control", true, 15}, {"Alignment", true, 15},
                        {"Line Height", false, 0},    {"Opacity", false, 0},      {"Blend Mode", false, 15},
                        {"Shadow Strength", false, 0}, {"Shadow Radius", false, 0}, {"Bounds", true, 15}};
    ASSERT_EQ(mod.parameterCount(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(mod.parameterAt(i)->name, GrowString(rows[i].name));
        EXPECT_EQ(mod.parameterAt(i)->visible, rows[i].visible);
        EXPECT_EQ(mod.parameterAt(i)->controlStyle, rows[i].style);
    }
    EXPECT_EQ(mod.textEntry->asButton()->storedText, GrowString("Lorem ipsum dolor sit amet"));
    EXPECT_EQ(mod.textEntry->caption(), GrowString("Lorem ipsum dolor sit amet"));
    const ImageModVariableDataFloat* size = mod.parameterAt(2)->asFloat();
    EXPECT_EQ(size->value, 100.0f);
    EXPECT_TRUE(size->clampMinimum);
    // Only the slider stops at 200; a typed size may be larger.
    EXPECT_FALSE(size->clampMaximum);
    EXPECT_EQ(size->sliderMaximum, 200.0f);
    EXPECT_EQ(mod.parameterAt(3)->asColor()->color, ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f));
    EXPECT_EQ(mod.parameterAt(5)->asChoice()->selectedIndex, 4);
    EXPECT_TRUE(mod.parameterAt(7)->asFloat()->clampMaximum);
    EXPECT_FALSE(mod.parameterAt(10)->asFloat()->clampMaximum);
    EXPECT_EQ(mod.parameterAt(8)->asChoice()->optionGroups.items[0].count, 12);
    // Option 11 is the mode that the opacity mask tests select by number.
    EXPECT_EQ(mod.parameterAt(8)->asChoice()->optionGroups.items[0].items[11], GrowString("Opacity Mask"));
    const ImageModVariableDataBoundary* b = mod.parameterAt(11)->asBoundary();
    EXPECT_EQ(b->edge1, 0.05f);
    EXPECT_EQ(b->edge4, 0.05f);
    const ImageModVariableDataChoice& font = fontChoice(mod);
    EXPECT_EQ(font.selectedIndex, 0);
    // Nothing has been committed yet although option 0 is selected, and with no favourites the
    // separator stands at 0.
    EXPECT_EQ(font.committedIndex, -1);
    EXPECT_EQ(font.separatorAfter, 0);
    EXPECT_EQ(font.optionGroups.items[0].count, veraCount + 6);
}

TEST_F(TextOverlayTest, DefaultsOnA3000By2000FrameWrapAndCentreTheText)
{
    ImageModTextOverlay mod;
    const ImageModTextOverlay::TextFrame frame = mod.textFrame(3000, 2000, 0, 0);
    // The mean of width and height, (3000 + 2000) / 2, on which margins and size are based. An
    // edge of 0.05 gives 125 pixels, and the default size of 100 gives a tenth of it, 250.
    EXPECT_EQ(frame.e, 2500.0f);
    EXPECT_EQ(frame.left, 125);
    EXPECT_EQ(frame.top, 125);
    EXPECT_EQ(frame.right, 2875);
    EXPECT_EQ(frame.bottom, 1875);
    EXPECT_EQ(frame.size, 250.0f);

    // The same layout as the render's: the first installed font at 250 points.
    const InstalledFont& first = installedFontList.front();
    DMTypeEngine engine(first.path, first.family, first.style);
    engine.size = 250.0f;
    std::vector<float> widths;
    // 2750 is the width between the margins, 2875 - 125. The sample text is wider than that at 250
    // points, so it must wrap.
    const std::vector<DMString> lines = engine.layoutLines("Lorem ipsum dolor sit amet", 2750.0f, &widths);
    ASSERT_GE(lines.size(), 2u);
    for (const float w : widths)
        EXPECT_LE(w, 2750.0f);
    const float widest = *std::max_element(widths.begin(), widths.end());

    ByteImage image = blackImage(3000, 2000, 3);
    mod.render8(image, nullptr);
    const Ink ink = inkOf(image);
    ASSERT_TRUE(ink.any());
    // The widest line ends at its ink, centred in the 2750 pixels between the margins.
    EXPECT_NEAR(ink.maxX + 1, 125.0f + (2750.0f + widest) * 0.5f, 1.5f);
    EXPECT_GE(ink.minX, 125);
    EXPECT_GT(ink.minY, 125);
    EXPECT_LT(ink.maxY, 1875);
    // Centred vertically: the block sits about the frame's middle (descenders aside).
    EXPECT_NEAR((ink.minY + ink.maxY) * 0.5f, 1000.0f, 100.0f);
}

TEST_F(TextOverlayTest, AlignmentsPlaceTheBaselineAndTheLineEnd)
{
    // "H" stands on its baseline and ends at its ink: the lowest inked row is the row above
    // the baseline and the right ink edge is where the line's width ends.
    struct Case {
        int alignment;
        float baseline; // in rows of a 400 x 300 frame with 10% margins (E 350, M 35)
        const char* side;
    };
    // Alignments count down each column, then go on to the next: 0 to 2 are left, 4 is the centre
    // and 6 and 8 are right. With the size and margin both 35, the top baseline is 35 + 35 = 70,
    // the bottom one 300 - 35 = 265 and the middle one (300 + 35) / 2 = 167.5.
    const Case cases[] = {{0, 35.0f + 35.0f, "left"},   {2, 265.0f, "left"},  {1, 167.5f, "left"},
                          {4, 167.5f, "centre"},        {6, 70.0f, "right"},  {8, 265.0f, "right"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        ImageModTextOverlay mod;
        setText(mod, "H");
        ImageModVariableDataBoundary* b = mod.parameterAt(11)->asBoundary();
        b->edge1 = b->edge2 = b->edge3 = b->edge4 = 0.1f;
        mod.parameterAt(5)->asChoice()->selectedIndex = c.alignment;
        ByteImage image = blackImage(400, 300, 3);
        mod.render8(image, nullptr);
        const Ink ink = inkOf(image);
        ASSERT_TRUE(ink.any());
        EXPECT_NEAR(float(ink.maxY), c.baseline - 1.0f, 1.0f);

        const InstalledFont& first = installedFontList.front();
        DMTypeEngine engine(first.path, first.family, first.style);
        // Taken from the mod's own frame, so the measured width belongs to the size that was
        // rendered.
        engine.size = mod.textFrame(400, 300, 0, 0).size;
        const float w = engine.measureText(utf8ToUtf32("H")).width;
        const std::string side = c.side;
        // The frame runs from 35 to 400 - 35 = 365, which leaves 330 pixels for the line. A
        // right-aligned line ends at 365 whatever its width.
        const float end = side == "left" ? 35.0f + w : side == "right" ? 365.0f : 35.0f + (330.0f + w) * 0.5f;
        EXPECT_NEAR(float(ink.maxX + 1), end, 1.0f);
    }
}

// With an empty text the opacity mask has no letters to keep, so it clears the alpha. An unknown
// font is a different case: the picture stays whole even in that mode, so a missing font cannot
// make a photo vanish.
TEST_F(TextOverlayTest, NothingToDrawLeavesTheImageAlone)
{
    const ByteImage input = blackImage(60, 40, 4);
    struct Case {
        const char* what;
        const char* text;
        const char* font; // null: the default option
        int mode;
        bool clears;
    };
    const Case cases[] = {{"empty text", "", nullptr, 0, false},
                          {"unknown font", "Hello", "No Such Font Regular", 0, false},
                          {"unknown font, opacity mask", "Hello", "No Such Font Regular", 11, false},
                          {"empty text, opacity mask", "", nullptr, 11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageModTextOverlay mod;
        setText(mod, c.text);
        mod.textEntry->asButton()->storedText = GrowString(c.text);
        // Replaces the whole option list by one name that is not installed, so the selected option
        // leads to no font.
        if (c.font)
            mod.fontEntry->setChoiceOptions(GrowStringArray{GrowString(c.font)});
        mod.parameterAt(8)->asChoice()->selectedIndex = c.mode;
        ByteImage image(input);
        mod.render8(image, nullptr);
        // Without an alpha channel the mask has nothing to clear, so the samples must stay at 99
        // in all four cases.
        FloatImage floats(60, 40, 3);
        std::fill(floats.data, floats.data + floats.sampleCount(), 99.0f);
        mod.renderFloat(floats, nullptr);
        for (size_t k = 0; k < floats.sampleCount(); ++k)
            ASSERT_EQ(floats.data[k], 99.0f) << "a picture without alpha keeps its colour";
        for (size_t p = 0; p < size_t(60 * 40); ++p) {
            ASSERT_EQ(image.data[p * 4], 0);
            ASSERT_EQ(image.data[p * 4 + 3], c.clears ? 0 : 255) << p;
        }
    }
}

// The mask leaves alpha at 255 under solid white and takes it to 0 away from the letters. On 120 x
// 80 the base is 100, so the size value of 200 draws the letter at 20 points.
TEST_F(TextOverlayTest, OpacityMaskKeepsThePictureUnderWhiteLetters)
{
    ImageModTextOverlay mod;
    setText(mod, "O");
    mod.parameterAt(2)->asFloat()->value = 200.0f;
    mod.parameterAt(8)->asChoice()->selectedIndex = 11;
    FloatImage image(120, 80, 4);
    for (size_t p = 0; p < size_t(120 * 80); ++p) {
        image.data[p * 4] = 200.0f;
        image.data[p * 4 + 1] = 100.0f;
        image.data[p * 4 + 2] = 50.0f;
        image.data[p * 4 + 3] = 255.0f;
    }
    mod.renderFloat(image, nullptr);
    int kept = 0, cleared = 0;
    for (size_t p = 0; p < size_t(120 * 80); ++p) {
        // Soft edge pixels have an alpha in between and are counted on neither side.
        kept += image.data[p * 4 + 3] == 255.0f;
        cleared += image.data[p * 4 + 3] == 0.0f;
    }
    EXPECT_GT(kept, 100);
    EXPECT_GT(cleared, 5000);
    EXPECT_EQ(image.data[3], 0.0f) << "the corner is far from the letter";
}

TEST_F(TextOverlayTest, AShadowNeedsBothStrengthAndRadius)
{
    // Counts the pixels that end up darker than the grey they started from. The text is white and
    // can only brighten the grey, so a darker pixel comes from the shadow. One sample per pixel is
    // looked at.
    auto render = [](float strength, float radius) {
        ImageModTextOverlay mod;
        setText(mod, "Shadow");
        mod.parameterAt(9)->asFloat()->value = strength;
        mod.parameterAt(10)->asFloat()->value = radius;
        ByteImage image(200, 100, 3);
        std::fill(image.data, image.data + image.sampleCount(), uint8_t(128));
        mod.render8(image, nullptr);
        int darkened = 0;
        for (size_t k = 0; k < image.sampleCount(); k += 3)
            darkened += image.data[k] < 128;
        return darkened;
    };
    EXPECT_EQ(render(0.0f, 50.0f), 0);
    EXPECT_EQ(render(80.0f, 0.0f), 0);
    EXPECT_GT(render(80.0f, 50.0f), 200);

    // A region of the view renders the blur's reach around it: 50% of a 15-point size.
    ImageModTextOverlay mod;
    EXPECT_EQ(mod.tileMargin(200, 100, 1.0f), 0);
    mod.parameterAt(9)->asFloat()->value = 80.0f;
    mod.parameterAt(10)->asFloat()->value = 50.0f;
    // The size is a tenth of (200 + 100) / 2, so 15 points. Half of that is 7.5, rounded up to 8
    // so the margin covers the blur.
    EXPECT_EQ(mod.tileMargin(200, 100, 1.0f), 8);
}

// Layout has to follow the output size, not the size of the part being rendered. If it followed
// the part, wrapping and position would differ from region to region and the pieces would not join
// up.
TEST_F(TextOverlayTest, RegionsOfAReducedOutputDrawTheirPartOfTheText)
{
    ImageModTextOverlay whole;
    setText(whole, "Region test text");
    whole.parameterAt(2)->asFloat()->value = 150.0f;
    RenderGeometry full;
    full.outputWidth = 160;
    full.outputHeight = 90;
    ApplyContext context;
    context.geometry = &full;
    ByteImage wholeImage = blackImage(160, 90, 3);
    whole.render8(wholeImage, &context);
    ASSERT_TRUE(inkOf(wholeImage).any());

    // The parts are 80 x 50, so the last offsets, 80 and 40, end exactly at the 160 x 90 edge and
    // the comparison stays inside the whole image.
    for (const int regionX : {0, 32, 80})
        for (const int regionY : {0, 40}) {
            SCOPED_TRACE(std::to_string(regionX) + "," + std::to_string(regionY));
            std::unique_ptr<ImageMod> copy(whole.clone());
            RenderGeometry region = full;
            region.regionX = regionX;
            region.regionY = regionY;
            // Points at this round's local, so it has to be set again for each part before
            // rendering.
            context.geometry = &region;
            ByteImage part = blackImage(80, 50, 3);
            copy->render8(part, &context);
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(part.pixelAt(x, y)[k], wholeImage.pixelAt(x + regionX, y + regionY)[k])
                            << x << "," << y;
        }
}

TEST_F(TextOverlayTest, AdvancedControlShowsOneAdvancedEntry)
{
    ImageModTextOverlay mod;
    EXPECT_FALSE(mod.takeLayoutChanged());
    // Option k of the control stands for entry 5 + k, so option 2 shows entry 7 and hides the
    // other five.
    mod.advancedControlEntry->asChoice()->selectedIndex = 2; // "Opacity"
    mod.parameterChanged(4);
    EXPECT_TRUE(mod.takeLayoutChanged());
    for (int i = 5; i <= 10; ++i)
        EXPECT_EQ(mod.parameterAt(i)->visible, i == 7) << i;
    const GrowStringArray& labels = mod.advancedControlEntry->asChoice()->optionGroups.items[0];
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(labels.items[k], mod.parameterAt(5 + k)->caption());
}

TEST_F(TextOverlayTest, EditingTheTextRelabelsTheButton)
{
    ImageModTextOverlay mod;
    setText(mod, "Hello there");
    EXPECT_EQ(mod.textEntry->caption(), GrowString("Hello there"));
    // Taking the flag also clears it. The check after the empty text therefore speaks for that
    // edit alone.
    EXPECT_TRUE(mod.takeLayoutChanged());
    setText(mod, "");
    EXPECT_EQ(mod.textEntry->caption(), GrowString("Hello there"));
    EXPECT_FALSE(mod.takeLayoutChanged());
    // The caption stays, but the render changes: the two must not compare equal.
    ImageModTextOverlay other;
    setText(other, "Hello there");
    // Both buttons read "Hello there", yet one mod stores an empty text, so comparing captions
    // would wrongly call them equal.
    EXPECT_FALSE(mod.equals(other));
    setText(mod, "Hello there");
    EXPECT_TRUE(mod.equals(other));
}

TEST_F(TextOverlayTest, PickingFontsKeepsTenFavouritesMostRecentFirst)
{
    ImageModTextOverlay mod;
    // A copy taken while there are no favourites. The picks below put names in front of the mod's
    // own list, which would shift indexes into it.
    const GrowStringArray all = fontChoice(mod).optionGroups.items[0];
    // Eleven names are needed to push one out of a list that holds ten.
    ASSERT_GE(all.count, 11);
    for (int i = 0; i < 11; ++i) {
        const std::string name = all.items[i].c_str();
        pickByName(mod, name);
        EXPECT_EQ(selectedFont(mod), name) << "the picked font stays selected";
        EXPECT_EQ(std::string(lastFontName.c_str()), name);
        EXPECT_EQ(std::string(favoriteFontList.items[0].c_str()), name);
        EXPECT_EQ(fontChoice(mod).separatorAfter, favoriteFontList.count);
    }
    ASSERT_EQ(favoriteFontList.count, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(favoriteFontList.items[i], all.items[10 - i]) << i;
    EXPECT_EQ(favoriteFontList.indexOf(all.items[0]), -1) << "the oldest favourite dropped";

    // Picking a favourite moves it to the front and keeps it selected.
    const std::string third = favoriteFontList.items[3].c_str();
    pick(mod, 3);
    EXPECT_EQ(std::string(favoriteFontList.items[0].c_str()), third);
    // The font moved from option 3 to option 0 and the selection went with it; staying at 3 would
    // now mean another font.
    EXPECT_EQ(fontChoice(mod).selectedIndex, 0);
    EXPECT_EQ(favoriteFontList.count, 10);

    // A new mod offers the favourites first and starts with the last font.
    ImageModTextOverlay fresh;
    EXPECT_EQ(fontChoice(fresh).separatorAfter, 10);
    EXPECT_EQ(fontChoice(fresh).selectedIndex, 0);
    EXPECT_EQ(selectedFont(fresh), third);
}

// A panel prototype may be much older than the latest pick, so its clone takes the last font at
// the time of cloning, not the one the prototype was built with.
TEST_F(TextOverlayTest, ATileFromThePanelStartsWithTheLastFont)
{
    ImageModTextOverlay prototype;
    prototype.isPrototype = true;
    ImageModTextOverlay mod;
    pickByName(mod, "Bitstream Vera Serif Roman");
    std::unique_ptr<ImageMod> tile(prototype.clone());
    EXPECT_EQ(selectedFont(static_cast<ImageModTextOverlay&>(*tile)), "Bitstream Vera Serif Roman");
    EXPECT_EQ(static_cast<ImageModTextOverlay&>(*tile).engineFontIndex, -1);

    // A copy of an ordinary tile keeps its own font.
    ImageModTextOverlay other;
    // The last font is still Serif Roman, since selectFont does not change it. A clone that
    // wrongly took it over would be noticed.
    selectFont(other, "Bitstream Vera Sans Mono Bold");
    std::unique_ptr<ImageMod> copy(other.clone());
    EXPECT_EQ(selectedFont(static_cast<ImageModTextOverlay&>(*copy)), "Bitstream Vera Sans Mono Bold");
}

// Loading a file sets a font without the user having picked one. The font must show up in the mod
// that was read, while the last font and the single favourite from the earlier pick remain.
TEST_F(TextOverlayTest, ReadingAFilterFileKeepsTheLastFontAndShowsTheText)
{
    testsupport::TempFolder folder;
    ModRegistry registry;
    registry.addPrototype(new ImageModTextOverlay());
    ImageModTextOverlay mod;
    setText(mod, "From a file");
    selectFont(mod, "Bitstream Vera Serif Bold");
    const std::string path = folder / "text.lyf";
    ASSERT_TRUE(testsupport::writeOneMod(mod, path));

    ImageModTextOverlay user;
    pickByName(user, "Bitstream Vera Sans Oblique");
    const std::unique_ptr<ImageMod> owned = testsupport::readOneMod(path, registry.prototypes());
    ASSERT_TRUE(owned);
    auto& back = static_cast<ImageModTextOverlay&>(*owned);
    EXPECT_EQ(std::string(lastFontName.c_str()), "Bitstream Vera Sans Oblique");
    EXPECT_EQ(favoriteFontList.count, 1);
    EXPECT_EQ(selectedFont(back), "Bitstream Vera Serif Bold");
    EXPECT_EQ(back.textEntry->caption(), GrowString("From a file"));
    // The caption changed from the default text to the one in the file, so the panel has to lay
    // the entry out again.
    EXPECT_TRUE(back.takeLayoutChanged());
}

TEST_F(TextOverlayTest, TheFontSettingsRoundTripThroughThePreferences)
{
    testsupport::TempFolder folder;
    const std::string path = folder / "LumiyoPrefs.xml";
    ImageModTextOverlay mod;
    pickByName(mod, "Bitstream Vera Sans Bold");
    pickByName(mod, "Bitstream Vera Serif Roman");
    {
        // The inner block ends the store's life before the file is read back as text.
        PreferenceStore store(GrowString(path.c_str()));
        ImageModTextOverlay::saveFontSettings(store, true);
    }
    const std::string text = testsupport::readFile(path);
    EXPECT_NE(text.find("<FavoriteFontsList"), std::string::npos);
    EXPECT_NE(text.find("<LastFont"), std::string::npos);
    {
        std::lock_guard<std::mutex> hold(textOverlayFontLock);
        // Emptied so that the names checked at the end can come only from the file.
        favoriteFontList.clear();
        lastFontName = GrowString("");
    }
    PreferenceStore reread(GrowString(path.c_str()));
    ImageModTextOverlay::loadFontSettings(reread);
    // The order has to survive as well: the font picked last comes first.
    ASSERT_EQ(favoriteFontList.count, 2);
    EXPECT_EQ(favoriteFontList.items[0], GrowString("Bitstream Vera Serif Roman"));
    EXPECT_EQ(favoriteFontList.items[1], GrowString("Bitstream Vera Sans Bold"));
    EXPECT_EQ(lastFontName, GrowString("Bitstream Vera Serif Roman"));
}

// Batch and thumbnail workers read filter files while the window picks fonts: the shared
// lists stay sound (the ThreadSanitizer build checks the locking).
TEST_F(TextOverlayTest, ThreadsReadingFilterFilesWhileFontsArePickedStaySound)
{
    testsupport::TempFolder folder;
    ModRegistry registry;
    registry.addPrototype(new ImageModTextOverlay());
    ImageModTextOverlay written;
    setText(written, "Batch");
    selectFont(written, "Bitstream Vera Sans Mono Roman");
    const std::string path = folder / "batch.lyf";
    ASSERT_TRUE(testsupport::writeOneMod(written, path));

    // The pixel loops run serially here: the race looked for is in the font lists, and
    // the ThreadSanitizer build does not see into the parallel-for's own library.
    platform::setForceSerial(true);
    // Both readers add to this, so it has to be atomic; the result is checked once on the main
    // thread.
    std::atomic<int> failures{0};
    // Each round reads a mod of its own and renders it into its own image, leaving the font lists,
    // the registry and the file as what the threads have in common.
    auto reader = [&] {
        for (int i = 0; i < 25; ++i) {
            const std::unique_ptr<ImageMod> mod = testsupport::readOneMod(path, registry.prototypes());
            if (!mod) {
                ++failures;
                continue;
            }
            ByteImage image = blackImage(48, 24, 4);
            mod->render8(image, nullptr);
            if (!inkOf(image).any())
                ++failures;
        }
    };
    std::thread a(reader), b(reader);
    ImageModTextOverlay window;
    for (int i = 0; i < 40; ++i)
        pick(window, favoriteFontList.count + (i % 5));
    // The threads use path, registry and failures by reference, so they must be done before these
    // go away, and before the serial setting is taken back.
    a.join();
    b.join();
    platform::setForceSerial(false);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(selectedFont(window), std::string(lastFontName.c_str()));
    EXPECT_LE(favoriteFontList.count, 10);
}

// These values could come from a damaged file. What is checked is that rendering returns within
// reasonable memory and time and leaves the image at its size; how the text looks is left open.
TEST_F(TextOverlayTest, DamagedValuesStayBounded)
{
    std::string megabyte;
    while (megabyte.size() < 1000000)
        megabyte += "lorem ipsum ";
    struct Case {
        const char* what;
        int entry;
        float value;
    };
    const Case cases[] = {{"huge size", 2, 1e30f},         {"negative size", 2, -50.0f},
                          {"huge line height", 6, 1e30f}, {"huge shadow radius", 10, 1e30f},
                          {"nan size", 2, std::numeric_limits<float>::quiet_NaN()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageModTextOverlay mod;
        setText(mod, "Text");
        // A shadow needs a strength above 0 as well, otherwise the huge radius would never be put
        // to use.
        mod.parameterAt(9)->asFloat()->value = 50.0f;
        mod.parameterAt(c.entry)->asFloat()->value = c.value;
        ByteImage image = blackImage(64, 48, 4);
        mod.render8(image, nullptr);
        EXPECT_EQ(image.width, 64);
    }
    for (const float edge : {-1e30f, 1e30f, -3.0f}) {
        SCOPED_TRACE(edge);
        ImageModTextOverlay mod;
        setText(mod, megabyte.c_str());
        ImageModVariableDataBoundary* b = mod.parameterAt(11)->asBoundary();
        // Extreme margins turn the frame inside out or make it enormous, and the megabyte of text
        // then has to be wrapped into that.
        b->edge1 = edge;
        b->edge3 = edge;
        FloatImage image(64, 48, 3);
        std::fill(image.data, image.data + image.sampleCount(), 0.0f);
        mod.renderFloat(image, nullptr);
        EXPECT_EQ(image.width, 64);
    }
    // A text button replaced by another value (a damaged file) renders, copies and changes.
    ImageModTextOverlay odd;
    // The entry now holds a number, so there is no text to find in it. The notice, the clone and
    // the render all have to cope with that, and nothing is drawn.
    odd.textEntry->ensureFloat();
    odd.parameterChanged(0);
    std::unique_ptr<ImageMod> copy(odd.clone());
    ByteImage image = blackImage(30, 20, 3);
    copy->render8(image, nullptr);
    EXPECT_FALSE(inkOf(image).any());
}

} // namespace
