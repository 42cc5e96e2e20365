// What Quick Search lists: each effect once, presets with their section, and what an
// entry's index names.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_only/CommandPaletteLists.h"
#include "mods/ImageModCompound.h"

namespace {

// Owns the mods a test makes, while the lists and the expectations hold plain pointers to them.
// Those pointers stay good until the fixture is destroyed, even when the vector grows, because
// growing moves the unique_ptrs and not the mods.
class CommandPaletteListsTest : public testing::Test {
protected:
    // The lists only read labels, so a named compound stands for an effect as well.
    ImageMod* mod(const char* label)
    {
        owned.push_back(std::make_unique<ImageModCompound>(GrowString(label)));
        return owned.back().get();
    }
    // Makes the same object as preset(); the two names only show which role a mod plays in a test.
    ImageMod* effect(const char* label) { return mod(label); }
    ImageMod* preset(const char* label) { return mod(label); }
    static std::vector<std::string> texts(const CommandPaletteLists& lists)
    {
        return std::vector<std::string>(lists.commands.begin(), lists.commands.end());
    }

    std::vector<std::unique_ptr<ImageMod>> owned;
};

}  // namespace

// A favourite comes first in the tab and again in its category: listed once, first.
TEST_F(CommandPaletteListsTest, AFavouriteEffectIsListedOnce)
{
    ImageMod* exposure = effect("Exposure");
    ImageMod* vignette = effect("Vignette");
    ImageMod* contrast = effect("Contrast");
    // The same pointer is given first and last. The first place wins, and effects must keep the
    // same order as the texts so that an index fits both.
    const CommandPaletteLists lists = buildCommandPaletteLists({vignette, exposure, contrast, vignette}, {});
    EXPECT_EQ(texts(lists), (std::vector<std::string>{"Vignette", "Exposure", "Contrast"}));
    EXPECT_EQ(lists.effects, (std::vector<ImageMod*>{vignette, exposure, contrast}));
    EXPECT_TRUE(lists.presets.empty());
}

TEST_F(CommandPaletteListsTest, APresetInTwoSectionsIsListedTwiceEachWithItsSection)
{
    ImageMod* exposure = effect("Exposure");
    // Two separate mods share one label, so only the section in the text and the pointer returned
    // for the index tell them apart.
    ImageMod* warmA = preset("Warm");
    ImageMod* warmB = preset("Warm");
    ImageMod* cool = preset("Cool");
    const CommandPaletteLists lists =
        buildCommandPaletteLists({exposure}, {{"Favorites", {warmA}}, {"Looks", {cool, warmB}}, {"Empty", {}}});
    EXPECT_EQ(texts(lists), (std::vector<std::string>{"Exposure", "Favorites - Warm", "Looks - Cool", "Looks - Warm"}));
    bool isPreset = false;
    // One index runs through the effects and then the presets. With one effect, index 3 is the
    // third preset, warmB. The empty section adds no entry, so 4 is already past the end and gives
    // null, as -1 does.
    const struct {
        int index;
        ImageMod* mod;
        bool preset;
    } table[] = {{0, exposure, false}, {1, warmA, true}, {2, cool, true}, {3, warmB, true}, {4, nullptr, true}};
    for (const auto& row : table) {
        EXPECT_EQ(lists.chosen(row.index, &isPreset), row.mod) << row.index;
        // The flag is compared only when a mod was found, so the preset value in the last row is
        // not checked.
        if (row.mod)
            EXPECT_EQ(isPreset, row.preset) << row.index;
    }
    EXPECT_EQ(lists.chosen(-1, &isPreset), nullptr);
}

TEST_F(CommandPaletteListsTest, WithoutPresetsOnlyEffectsAreListed)
{
    ImageMod* a = effect("Grain");
    ImageMod* b = effect("Sharpen");
    const CommandPaletteLists lists = buildCommandPaletteLists({a, b}, {});
    EXPECT_EQ(texts(lists), (std::vector<std::string>{"Grain", "Sharpen"}));
    // Starts as true so that the false expected below must have been written by chosen().
    bool isPreset = true;
    EXPECT_EQ(lists.chosen(1, &isPreset), b);
    EXPECT_FALSE(isPreset);
}
