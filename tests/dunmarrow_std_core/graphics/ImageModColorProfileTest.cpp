/*
 * Checks that the profile choice of a mod and the colour manager it holds stay in step. The
 * fixture first pins the display profile to the built-in sRGB bytes, so the outcome does not
 * depend on the monitor of the machine. Tests then build a mod from a profile kind, or write
 * selectedIndex and call parameterChanged(0), and look at which manager results. Option indexes
 * and profile kinds are two numberings: indexes 1 to 4 go with kinds 2 to 5, index 0 means no
 * manager, and index 5 marks a custom profile of kind 1.
 */
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"

#include "FakeMods.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ImageModColorProfileTest : public ::testing::Test {
protected:
    // The override lives outside the fixture object, so it would outlast the test. TearDown has to
    // clear it with nullopt.
    void SetUp() override { overrideDisplayProfileForTesting(builtInSrgbProfile()); }
    void TearDown() override { overrideDisplayProfileForTesting(std::nullopt); }
};

int selectedIndex(const ImageModColorProfile& mod)
{
    // Dereferences asChoice() directly, so the parameter must still hold a choice. The test that
    // turns it into a float looks at the manager instead.
    return mod.profileParameter->asChoice()->selectedIndex;
}

} // namespace

TEST_F(ImageModColorProfileTest, Settings)
{
    ImageModColorProfile mod(DMColorManager::ProfileSrgb, nullptr);
    EXPECT_STREQ(mod.name.c_str(), "Color Space");
    EXPECT_STREQ(mod.label().c_str(), "Color Space");
    EXPECT_TRUE(mod.hasRoleTag(RoleColorProfile));
    EXPECT_EQ(mod.stage(), StageOutput);
    EXPECT_EQ(mod.kind(), KindEffect);
    EXPECT_EQ(mod.passCount(), 1);
    EXPECT_TRUE(mod.canDisable());
    EXPECT_TRUE(mod.canRemove());
    EXPECT_STREQ(mod.description.c_str(),
                 "Choose the color space for the image (applied after all other modifications), "
                 "which will be embedded in the image metadata as a color profile on file save. "
                 "May have no effect if your monitor isn't calibrated.");
    ASSERT_EQ(mod.parameterCount(), 1);
    // Both names must reach the same object: the other tests write through profileParameter and
    // then report the change as parameter 0.
    EXPECT_EQ(mod.parameterAt(0), mod.profileParameter);
    EXPECT_STREQ(mod.profileParameter->name.c_str(), "Profile");
    const ImageModVariableDataChoice* choice = mod.profileParameter->asChoice();
    ASSERT_NE(choice, nullptr);
    const char* options[] = {"None", "Display", "sRGB", "Adobe RGB", "Rec. 709"};
    ASSERT_EQ(choice->optionGroups.count, 1);
    ASSERT_EQ(choice->optionGroups[0].count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(choice->optionGroups[0][i].c_str(), options[i]);
    // Runs parallel to the option texts: index 3, "Adobe RGB", gives kind 4. Kind 1, the custom
    // profile, is absent because the user cannot pick it from the list.
    EXPECT_EQ(mod.kinds, (std::vector<int>{0, 2, 3, 4, 5}));

    // Both renders leave the pixels alone.
    FloatImage image = makeTestImage(4, 3, 3);
    // renderFloat works in place, so the comparison needs a copy taken beforehand.
    const FloatImage before(image);
    mod.renderFloat(image, nullptr);
    EXPECT_TRUE(sameImage(image, before));
}

// One row of the table: the two constructor inputs, then the state expected of the new mod.
struct ConstructionCase {
    int kind;
    bool withBytes;
    int expectedIndex;
    int expectedManagerKind; // -1: no manager
    // Not read when expectedManagerKind is -1, since the test returns before it.
    bool expectedValid;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case is printed as raw bytes.
void PrintTo(const ConstructionCase& c, std::ostream* os) { *os << "kind " << c.kind; }

// WithParamInterface adds the parameter to a fixture that already derives from Test, so the
// display override applies to these cases too.
class ColorProfileConstruction : public ImageModColorProfileTest,
                                 public ::testing::WithParamInterface<ConstructionCase> {};

TEST_P(ColorProfileConstruction, SelectsAndHolds)
{
    const ConstructionCase c = GetParam();
    const std::vector<uint8_t> adobe = builtInAdobeRgbProfile();
    ImageModColorProfile mod(c.kind, c.withBytes ? &adobe : nullptr);
    EXPECT_EQ(selectedIndex(mod), c.expectedIndex);
    // Rows without a manager end here, as the checks below dereference it.
    if (c.expectedManagerKind < 0) {
        EXPECT_EQ(mod.manager, nullptr);
        return;
    }
    ASSERT_NE(mod.manager, nullptr);
    EXPECT_EQ(mod.manager->getKind(), c.expectedManagerKind);
    EXPECT_EQ(mod.manager->valid, c.expectedValid);
    if (c.kind == DMColorManager::ProfileCustom)
        EXPECT_EQ(mod.manager->profile, adobe);
}

// Kind 9 and a custom kind without bytes both fall back to index 0 with no manager. A custom kind
// with bytes selects index 5, one past the last of the five options. The display row shows that a
// manager can be present while its valid flag is false.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ColorProfileConstruction,
    ::testing::Values(ConstructionCase{DMColorManager::ProfileNone, false, 0, -1, false},
                      ConstructionCase{DMColorManager::ProfileDisplay, false, 1, 2, false},
                      ConstructionCase{DMColorManager::ProfileSrgb, false, 2, 3, true},
                      ConstructionCase{DMColorManager::ProfileAdobeRgb, false, 3, 4, true},
                      ConstructionCase{DMColorManager::ProfileRec709, false, 4, 5, true},
                      ConstructionCase{9, false, 0, -1, false},
                      ConstructionCase{DMColorManager::ProfileCustom, false, 0, -1, false},
                      ConstructionCase{DMColorManager::ProfileCustom, true, 5, 1, true}));

TEST_F(ImageModColorProfileTest, CreateInstanceIsNoneWithoutManager)
{
    ImageModColorProfile source(DMColorManager::ProfileAdobeRgb, nullptr);
    std::unique_ptr<ImageMod> fresh(source.createInstance());
    // createInstance returns a base pointer, so the cast also proves that the new object has the
    // right type. It starts at "None" although its source holds Adobe RGB: settings are not
    // carried over, unlike with clone.
    auto* mod = dynamic_cast<ImageModColorProfile*>(fresh.get());
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(selectedIndex(*mod), 0);
    EXPECT_EQ(mod->manager, nullptr);
}

TEST_F(ImageModColorProfileTest, CopiesShareTheManagerUntilTheirChoiceChanges)
{
    ImageModColorProfile source(DMColorManager::ProfileAdobeRgb, nullptr);
    source.highPrecisionDisplay = true;
    std::unique_ptr<ImageMod> clone(source.clone());
    auto* copy = static_cast<ImageModColorProfile*>(clone.get());
    // Compares addresses, not contents: clone must hand over the same manager object.
    EXPECT_EQ(copy->manager.get(), source.manager.get());
    EXPECT_TRUE(copy->highPrecisionDisplay);
    EXPECT_EQ(selectedIndex(*copy), 3);
    EXPECT_TRUE(copy->equals(source));

    // Index 4 is Rec. 709. The source must still report Adobe RGB afterwards, so parameterChanged
    // has to give the copy another manager and may not alter the shared one.
    copy->profileParameter->asChoice()->selectedIndex = 4;
    copy->parameterChanged(0);
    ASSERT_NE(copy->manager, nullptr);
    EXPECT_EQ(copy->manager->getKind(), DMColorManager::ProfileRec709);
    EXPECT_EQ(source.manager->getKind(), DMColorManager::ProfileAdobeRgb);
    EXPECT_FALSE(copy->equals(source));
}

TEST_F(ImageModColorProfileTest, ParameterChangedFollowsTheChoice)
{
    ImageModColorProfile mod(DMColorManager::ProfileSrgb, nullptr);
    // Expected kind by option index, with -1 for no manager: index 1 gives kind 2, index 4 gives
    // kind 5.
    const int expected[] = {-1, 2, 3, 4, 5};
    for (int index = 0; index < 5; ++index) {
        mod.profileParameter->asChoice()->selectedIndex = index;
        mod.parameterChanged(0);
        if (expected[index] < 0) {
            EXPECT_EQ(mod.manager, nullptr);
        } else {
            ASSERT_NE(mod.manager, nullptr);
            EXPECT_EQ(mod.manager->getKind(), expected[index]);
        }
    }
    // An index a filter file may hold but the options do not: no manager.
    mod.profileParameter->asChoice()->selectedIndex = 12;
    mod.parameterChanged(0);
    EXPECT_EQ(mod.manager, nullptr);
    // A value of another type reads as index 0.
    mod.profileParameter->setFloat(3, 0, 5, true, true);
    mod.parameterChanged(0);
    EXPECT_EQ(mod.manager, nullptr);
}

TEST_F(ImageModColorProfileTest, EmbeddedProfileMarkKeepsTheCustomManager)
{
    const std::vector<uint8_t> adobe = builtInAdobeRgbProfile();
    ImageModColorProfile mod(DMColorManager::ProfileSrgb, nullptr);
    mod.setEmbeddedProfile(adobe);
    EXPECT_EQ(selectedIndex(mod), 5);
    ASSERT_NE(mod.manager, nullptr);
    // Kept to compare identity: an equal but newly built manager would fail the check below.
    const DMColorManager* custom = mod.manager.get();
    EXPECT_EQ(custom->getKind(), DMColorManager::ProfileCustom);
    // Index 5 is outside the options just as 12 is, yet here the manager has to survive. The index
    // alone does not carry the profile bytes, so a manager dropped here could not be rebuilt from
    // it.
    mod.parameterChanged(0);
    EXPECT_EQ(mod.manager.get(), custom);

    // Empty bytes mean no embedded profile, which clears both the mark and the manager. The raw
    // pointer above may dangle from here on and is not used again.
    mod.setEmbeddedProfile({});
    EXPECT_EQ(selectedIndex(mod), 0);
    EXPECT_EQ(mod.manager, nullptr);
}

TEST_F(ImageModColorProfileTest, DefaultModAndWorkingKinds)
{
    std::unique_ptr<ImageModColorProfile> mod(createDefaultColorProfileMod());
    EXPECT_EQ(selectedIndex(*mod), 2);
    ASSERT_NE(mod->manager, nullptr);
    EXPECT_EQ(mod->manager->getKind(), DMColorManager::ProfileSrgb);

    // This list is not the option list of the mod: it has six entries and "Display" stands at
    // index 2, not 1. An index from one must not be used with the other.
    const GrowStringArray texts = colorSpaceChoiceTexts();
    const char* expected[] = {"No Color Management", "Loaded Media Profile", "Display", "sRGB",
                              "Adobe RGB", "Rec. 709"};
    ASSERT_EQ(texts.count, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(texts[i].c_str(), expected[i]);
    // Indexes 0 and 1 both give kind 0, and so do 6 and 7, which lie past the six texts.
    const int kinds[] = {0, 0, 2, 3, 4, 5, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(workingProfileKind(i), kinds[i]) << i;
    EXPECT_EQ(workingProfileKind(-1), 0);
    // From index 2 on each text is the name of the kind it gives.
    for (int i = 2; i < 6; ++i)
        EXPECT_STREQ(texts[i].c_str(), profileKindName(workingProfileKind(i)));
}

TEST_F(ImageModColorProfileTest, ActiveProfileBytesOnlyWhileEnabledWithAManager)
{
    const std::vector<uint8_t> adobe = builtInProfile(DMColorManager::ProfileAdobeRgb);
    ImageModColorProfile custom(DMColorManager::ProfileCustom, &adobe);
    ASSERT_NE(custom.activeProfileBytes(), nullptr);
    EXPECT_EQ(*custom.activeProfileBytes(), adobe);
    // The manager is still held, so the null answer comes from the flag alone.
    custom.enabled = false;
    EXPECT_EQ(custom.activeProfileBytes(), nullptr);

    ImageModColorProfile none(DMColorManager::ProfileNone, nullptr);
    EXPECT_EQ(none.activeProfileBytes(), nullptr);

    // A copy shares the manager, so it answers the same bytes.
    std::unique_ptr<ImageMod> copy(custom.clone());
    // Set explicitly because the source was disabled when it was cloned.
    copy->enabled = true;
    const auto* bytes = static_cast<ImageModColorProfile&>(*copy).activeProfileBytes();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, adobe);
}
