/*
 * Pins the effect registry against two literal tables: the rows of the Adjustments tab and the
 * rows kept for reading filter files. Registry fills itself through fillModPrototypes and owns the
 * prototypes for one test. The tests walk the registry in table order, compare the tab's category
 * starts, and send an instance of each prototype through writeFilterFile and readFilterFile.
 * Adding, removing or moving an effect means changing the tables, the start indices and the
 * literal counts together.
 */
#include "mods/AdjustmentModList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

#include "mods/FilterFile.h"
#include "mods/ImageMod.h"
#include "tests/support/TempFolder.h"

namespace {

// The whole registry, owned for one test.
struct Registry {
    GrowArray<ImageMod*> prototypes;
    // These pointers refer to objects already in prototypes, as the camera style test checks by
    // address. The destructor therefore frees prototypes alone; deleting these too would free the
    // same objects twice.
    GrowArray<ImageMod*> cameraStyles;
    Registry() { fillModPrototypes(prototypes, cameraStyles); }
    ~Registry()
    {
        for (int32_t i = 0; i < prototypes.count; ++i)
            delete prototypes.items[i];
    }
    // The index is not checked here, so callers keep it below prototypes.count.
    const ImageMod& at(int i) const { return *prototypes.items[i]; }
};

struct Row {
    const char* text;  // what the panel row shows: the mod's label (not its tile text)
    const char* name;  // what filter files store
    int version;
};

// The Adjustments tab, top to bottom, category by category.
const Row kAdjustments[] = {
    // Basics
    {"Auto Exposure", "Auto Exposure", 1},
    {"Exposure", "Exposure", 1},
    {"Contrast", "Contrast", 2},
    {"Saturation", "Saturation", 2},
    {"White Balance", "White Point", 1},
    {"Temperature", "Colorize Temperature", 4},
    {"Multi Tool", "Multi Tool", 3},
    // Advanced Light
    {"Tone Curve", "Tone Curve", 1},
    {"Gamma Curve", "Exposure Curve", 2},  // the label of its version 2
    {"Spot Exposure", "Spot Exposure", 1},
    {"Advanced Contrast", "Advanced Contrast", 1},
    {"Shadows/Highlights", "Shadows/Highlights", 1},
    {"Dynamics", "Dynamics", 1},
    {"Brightness", "Brightness", 1},
    {"Matte", "Matte Adjustment", 1},
    // Advanced Color
    {"Coloring", "Colorize Basic", 1},
    {"Coloring Curve", "Colorize Curve", 2},
    {"R,G,B Curves", "RGB Curves", 1},
    {"Color Wheels", "Color Wheels", 1},
    {"Component Curve", "Component Curve", 1},
    {"Hue Shift", "Hue Shift", 3},
    {"Hue Exposure", "Hue Brightness", 3},
    {"Hue Saturation", "Saturation Curve", 3},
    {"Split Tone", "Split Tone", 1},
    {"Color Balance", "Color Balance", 1},
    {"Color Mixer", "Color Mixer", 1},
    {"Filtered B+W", "Filtered B+W", 1},
    // Photographic
    {"Vignette", "Vignette", 1},
    {"Grain", "Grain", 3},
    {"Sharpen", "Sharpen", 2},
    {"Blur", "Blur", 1},
    {"Circular Blur", "Radial Blur", 1},
    {"Light Leak", "Lightleak", 1},
    {"Lens Flare", "Lens Flare", 2},
    {"Bokeh Lights", "Bokeh Lights", 1},
    // Masks
    {"Spot Mask", "Spot Mask 2", 1},
    {"Gradient Mask", "Gradient Mask", 1},
    {"Painted Mask", "Painted Mask", 1},
    {"Color Mask", "Color Mask", 1},
    {"Hue Mask", "Hue Mask", 1},
    {"HSV Mask", "HSV Mask", 1},
    {"Luminance Mask", "Luminance Mask", 1},
    // Borders
    {"Basic Border", "Custom Rounded", 1},
    {"Fill Border", "Fill Out", 2},
    {"Image Border", "Custom File Border", 1},
    // Utility
    {"Image Overlay", "Composite Image", 1},
    {"Text Overlay", "Text Overlay", 1},
    {"Chroma Key", "Chroma Key", 2},
    {"Watermark", "Watermark", 1},
    {"Dead Pixel", "Dead Pixel", 2},
    {"Aspect Ratio", "Aspect Ratio", 1},
    {"Exact Size", "Output Size Exact", 1},
    {"Maximum Size", "Output Size", 2},
    {"Notes", "Notes", 1},
};
// Index in kAdjustments of the first row of each category. Basics has 7 rows, so Advanced Light
// starts at 7; its 8 rows put Advanced Color at 15, and so on down to Utility at 45. A row added
// to one category shifts every later start.
const int32_t kCategoryStarts[kEffectCategoryCount] = {0, 7, 15, 27, 35, 42, 45};

// Read from filter files only, in registry order after the tab's effects.
const Row kRegistryOnly[] = {
    {"", "Luminance Contrast", 1},
    {"", "Shadows", 2},
    {"", "Highlights", 2},
    {"", "Crop", 1},
    {"", "RGB Curve", 1},
    {"", "Curves", 1},
    {"", "Noise", 4},
    {"", "Selective Saturation", 1},
    {"", "Color Correction", 1},
    {"", "White Balance", 1},
    {"", "Gamma", 2},
    {"", "Tint", 1},
    {"", "Colorize", 1},
    {"", "Color Filter", 1},
    {"", "Dye", 2},
    {"", "RGB Swap", 1},
    {"", "Discolor", 1},
    {"", "Contrast Saturation", 1},
    {"", "Greyscale Channel Mixer", 1},
    {"", "Lab Curves", 1},
    {"", "Spot Mask", 1},
    // the camera looks
    {"", "1958", 2},
    {"", "1962", 4},
    {"", "1974", 3},
    {"", "1983", 3},
    {"", "Autochrome", 3},
    {"", "Colorcross", 2},
    {"", "Helga", 2},
    {"", "Instant", 2},
    {"", "Italiano", 2},
    {"", "Lolo", 1},
    {"", "Magazine", 3},
    {"", "Matte", 4},
    {"", "Mono", 2},
    {"", "Poolside", 2},
    {"", "Silver", 2},
    {"", "Skater", 3},
    {"", "Wedding", 1},
    {"", "Hipster", 1},
    {"", "Plastic", 1},
    {"", "Saloon", 1},
};

constexpr int kAdjustmentCount = int(sizeof kAdjustments / sizeof kAdjustments[0]);
// 54 tab rows plus 41 registry-only rows give 95.
constexpr int kRegistryCount = kAdjustmentCount + int(sizeof kRegistryOnly / sizeof kRegistryOnly[0]);

TEST(AdjustmentModList, RegistryHoldsEveryPrototypeInOrder)
{
    Registry r;
    // Both counts are fatal checks because the loop below indexes the registry and the tables with
    // the same i; a shorter registry would be read past its end.
    ASSERT_EQ(r.prototypes.count, 95);
    ASSERT_EQ(kRegistryCount, 95);
    for (int i = 0; i < kRegistryCount; ++i) {
        // Registry order is the tab's rows followed by the rest: index 53 is "Notes" and index 54
        // is row 0 of kRegistryOnly, "Luminance Contrast".
        const Row& row = i < kAdjustmentCount ? kAdjustments[i] : kRegistryOnly[i - kAdjustmentCount];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(r.at(i).name.c_str()), row.name) << "at " << i;
        EXPECT_EQ(r.at(i).version, row.version);
        // Registry-only rows carry an empty text, so their labels are not compared.
        if (*row.text)
            EXPECT_EQ(std::string(r.at(i).labelText.c_str()), row.text);
        EXPECT_TRUE(r.at(i).isPrototype);
    }
}

TEST(AdjustmentModList, CategoriesStartWhereTheirHeadersGo)
{
    GrowArray<ImageMod*> list;
    int32_t starts[kEffectCategoryCount] = {};
    adjustmentModList(list, starts);
    EXPECT_EQ(list.count, kAdjustmentCount);
    const char* const titles[] = {"Basics", "Advanced Light", "Advanced Color", "Photographic",
                                  "Masks", "Borders", "Utility"};
    for (int c = 0; c < kEffectCategoryCount; ++c) {
        EXPECT_EQ(starts[c], kCategoryStarts[c]) << titles[c];
        EXPECT_STREQ(kEffectCategories[c].title, titles[c]);
    }
    // The listed mods belong to the caller, so the test frees them itself.
    for (int32_t i = 0; i < list.count; ++i)
        delete list.items[i];
}

TEST(AdjustmentModList, CameraStylesAreTheFirstSeventeenLooksOfTheRegistry)
{
    Registry r;
    ASSERT_EQ(r.cameraStyles.count, 17);
    // The registry ends in 20 looks, and the last three (Hipster, Plastic, Saloon) are not camera
    // styles. The first style therefore sits at 95 - 20 = 75 and the seventeenth at 91.
    const int firstLook = kRegistryCount - 20;
    // Compares addresses, not names: a style has to be the registry's own object.
    for (int i = 0; i < r.cameraStyles.count; ++i)
        EXPECT_EQ(r.cameraStyles.items[i], r.prototypes.items[firstLook + i]) << i;
}

// Every name answers with its own prototype: a name registered twice would make the
// reader's lookup hide one effect.
TEST(AdjustmentModList, EveryEffectReadsBackFromAFilterFile)
{
    Registry r;
    std::set<std::string> names;
    // insert reports false in its second member when the name is already in the set, which exposes
    // a duplicate.
    for (int32_t i = 0; i < r.prototypes.count; ++i)
        EXPECT_TRUE(names.insert(r.at(i).name.c_str()).second) << r.at(i).name.c_str();

    GrowArray<ImageMod*> written;
    // Writes fresh instances instead of the prototypes, so the list can be freed below without
    // touching what Registry owns.
    for (int32_t i = 0; i < r.prototypes.count; ++i)
        written.push(r.prototypes.items[i]->createInstance());
    testsupport::TempFolder tmp;
    const GrowString path((tmp / "all.lyf").c_str());
    ASSERT_TRUE(writeFilterFile(written, path));
    int32_t status = -1;
    GrowArray<ImageMod*> read = readFilterFile(path, r.prototypes, &status);
    EXPECT_EQ(status, FilterFileRead);
    ASSERT_EQ(read.count, written.count);
    for (int32_t i = 0; i < read.count; ++i) {
        SCOPED_TRACE(r.at(i).name.c_str());
        // typeid of a dereferenced polymorphic pointer gives the dynamic class, so a name that
        // answers with another effect's class is caught even if the versions agree.
        EXPECT_EQ(typeid(*read.items[i]), typeid(r.at(i)));
        EXPECT_EQ(read.items[i]->version, r.at(i).version);
        EXPECT_FALSE(read.items[i]->isPrototype);
        // Both lists have equal length, checked above, so one loop frees the two sets of
        // instances.
        delete read.items[i];
        delete written.items[i];
    }
}

}  // namespace
