/*
 * Checks how a parameter entry holds one value of a changeable type, together with its caption,
 * hints and display flags. Typed setters and ensure calls put a value in place, the matching
 * accessor gives typed access to it, and floatParameterValue reads it as a number. Because a
 * change of type replaces the value object, the tests fetch it again through the accessor after
 * each such call. The later cases cover ownership: copies must have their own value and alias, and
 * assigning an entry to itself must lose nothing.
 */
#include <gtest/gtest.h>

#include "mods/ModParameter.h"

TEST(ModParameterTest, Defaults)
{
    ModParameter p("Amount", false);
    EXPECT_FALSE(p.visible);
    EXPECT_STREQ(p.name.c_str(), "Amount");
    EXPECT_EQ(p.value, nullptr);
    EXPECT_EQ(p.controlStyle, 15);
    EXPECT_EQ(p.alias, nullptr);
    EXPECT_TRUE(p.hoverPreview);
    EXPECT_EQ(p.hints.count, 0);
    // Reading an entry that has no value gives 0 and needs no null check by the caller.
    EXPECT_FLOAT_EQ(floatParameterValue(p), 0.0f);
}

TEST(ModParameterTest, SetFloatThenDisplayRangeKeepsTheStoredValue)
{
    ModParameter p("Amount", true);
    p.setFloat(1.0f, 0.0f, 1.0f, true, true);
    EXPECT_EQ(p.controlStyle, 0);
    ImageModVariableDataFloat* f = p.asFloat();
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->sliderMinimum, 0.0f);
    EXPECT_FLOAT_EQ(f->sliderMaximum, 1.0f);
    EXPECT_FLOAT_EQ(f->displayMaximum, 1.0f);
    EXPECT_FALSE(f->useDisplayRange);
    EXPECT_EQ(f->tickCount, 10);
    f->displayMaximum = 100.0f;
    f->useDisplayRange = true;
    // Maps the stored value from the slider's range to the display range: (1 - 0) / (1 - 0) is the
    // full way along, which lands on displayMaximum, 100.
    const float shown = f->displayMinimum + (f->value - f->sliderMinimum) / (f->sliderMaximum - f->sliderMinimum) *
                                                (f->displayMaximum - f->displayMinimum);
    EXPECT_FLOAT_EQ(shown, 100.0f);
    // The display range affects only what is shown; code that reads the parameter still gets 1,
    // not 100.
    EXPECT_FLOAT_EQ(floatParameterValue(p), 1.0f);
}

TEST(ModParameterTest, EnsureSettersReplaceOnlyOtherTypes)
{
    ModParameter p("Method", true);
    p.value = new ImageModVariableDataChoice(GrowStringArray{"A", "B"}, 1, -1, true);
    p.controlStyle = 4;
    // A value of another type is replaced by a default float, here 0 with a clamped maximum of 1.
    // Unlike setFloat, which sets controlStyle to 0, ensureFloat leaves the style alone.
    p.ensureFloat();
    ASSERT_NE(p.asFloat(), nullptr);
    EXPECT_FLOAT_EQ(p.asFloat()->value, 0.0f);
    EXPECT_FLOAT_EQ(p.asFloat()->maximum, 1.0f);
    EXPECT_TRUE(p.asFloat()->clampMaximum);
    EXPECT_EQ(p.controlStyle, 4); // untouched

    p.asFloat()->value = 0.7f;
    // The value is already a float, so this call must keep 0.7 and not reset it to the default.
    p.ensureFloat();
    EXPECT_FLOAT_EQ(p.asFloat()->value, 0.7f);

    p.ensureChoice();
    ASSERT_NE(p.asChoice(), nullptr);
    EXPECT_STREQ(p.asChoice()->optionGroups.items[0].items[0].c_str(), "Default");
    EXPECT_EQ(p.asChoice()->separatorAfter, -1);
    EXPECT_TRUE(p.asChoice()->hoverApply);

    // The index is set before there are three options, to show that setChoiceOptions replaces the
    // option groups without resetting or checking the selection. A caller that shortens the list
    // must therefore pick a valid index itself.
    p.asChoice()->selectedIndex = 2;
    p.setChoiceOptions(GrowStringArray{"X", "Y", "Z"});
    ASSERT_EQ(p.asChoice()->optionGroups.count, 1);
    EXPECT_EQ(p.asChoice()->optionGroups.items[0].count, 3);
    EXPECT_EQ(p.asChoice()->selectedIndex, 2); // the caller selects afterwards

    p.ensureCurve();
    ASSERT_NE(p.asCurve(), nullptr);
    EXPECT_EQ(p.asCurve()->curve.pointCount(), 2);
    EXPECT_TRUE(p.asCurve()->presets.empty());

    p.setColor(ColorRGBA(1.0f, 2.0f, 3.0f, 4.0f));
    ASSERT_NE(p.asColor(), nullptr);
    EXPECT_FLOAT_EQ(p.asColor()->color.a, 4.0f);

    // The selection keeps the order in which it was pushed, 2 before 0, and is not checked against
    // the options, of which there is just one here.
    GrowArray<int32_t> selection;
    selection.push(2);
    selection.push(0);
    p.setMultiChoiceSelection(selection);
    ASSERT_NE(p.asMultiChoice(), nullptr);
    EXPECT_EQ(p.asMultiChoice()->options.count, 1);
    ASSERT_EQ(p.asMultiChoice()->selection.count, 2);
    EXPECT_EQ(p.asMultiChoice()->selection.items[0], 2);

    p.setBoundary(0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_NE(p.asBoundary(), nullptr);
    EXPECT_FLOAT_EQ(p.asBoundary()->edge3, 0.3f);
    // A value that is not a float also reads as 0, so a result of 0 does not prove that a float is
    // stored.
    EXPECT_FLOAT_EQ(floatParameterValue(p), 0.0f);
}

TEST(ModParameterTest, CopyClonesTheValueAndTheAlias)
{
    ModParameter p("Amount", true);
    p.setFloat(0.5f, 0.0f, 1.0f, true, true);
    p.setAlias("Strength");
    p.tooltip = "tip";
    p.hints.push("drawpointswithline");
    // Both flags are set against their starting state, so a copy that merely kept the
    // constructor's settings would fail.
    p.hoverPreview = false;
    p.visible = false;

    ModParameter copy(p);
    // Different pointers show that the copy is deep; a shared value would let an edit of one entry
    // change the other.
    ASSERT_NE(copy.value, p.value);
    ASSERT_NE(copy.alias, p.alias);
    EXPECT_STREQ(copy.alias->c_str(), "Strength");
    EXPECT_STREQ(copy.caption().c_str(), "Strength");
    EXPECT_STREQ(copy.tooltip.c_str(), "tip");
    EXPECT_EQ(copy.hints.count, 1);
    EXPECT_FALSE(copy.hoverPreview);
    EXPECT_FALSE(copy.visible);
    EXPECT_EQ(copy.controlStyle, 0);
    EXPECT_FLOAT_EQ(floatParameterValue(copy), 0.5f);

    // Assigning an entry without alias or value drops both.
    ModParameter bare("Bare", true);
    // The target still holds a value and an alias here, so assignment has to clear them, after
    // which caption falls back to the name.
    copy = bare;
    EXPECT_EQ(copy.alias, nullptr);
    EXPECT_EQ(copy.value, nullptr);
    EXPECT_STREQ(copy.caption().c_str(), "Bare");
}

TEST(ModParameterTest, SelfAssignmentKeepsEverything)
{
    ModParameter p("Amount", true);
    p.setFloat(0.25f, 0.0f, 1.0f, true, true);
    p.setAlias("Strength");
    p.hints.push("a");
    p.hints.push("b");
    // Going through a reference assigns the object to itself. An assignment that released its old
    // value, alias or hints before copying would read what it had just destroyed.
    ModParameter& same = p;
    p = same;
    ASSERT_NE(p.value, nullptr);
    EXPECT_FLOAT_EQ(floatParameterValue(p), 0.25f);
    ASSERT_NE(p.alias, nullptr);
    EXPECT_STREQ(p.alias->c_str(), "Strength");
    ASSERT_EQ(p.hints.count, 2);
    EXPECT_STREQ(p.hints.items[1].c_str(), "b");
}

TEST(ModParameterTest, SetAliasAssignsIntoAnExistingAlias)
{
    ModParameter p("Amount", true);
    p.setAlias("One");
    // The pointer is kept to show that the second call rewrites the same string object, so a
    // pointer to the alias stays valid across a rename.
    GrowString* kept = p.alias;
    p.setAlias("Two");
    EXPECT_EQ(p.alias, kept);
    EXPECT_STREQ(p.caption().c_str(), "Two");
}

TEST(ModParameterTest, HintsMatchOnlyWholeWords)
{
    ModParameter p("Points", true);
    p.hints.push("drawpointswithline");
    p.hints.push("allowlineselection");
    // A prefix of a stored hint and a stored hint with an extra letter must both fail, which rules
    // out matching by substring in either direction.
    const std::pair<const char*, bool> cases[] = {
        {"allowlineselection", true}, {"drawpointswithline", true}, {"allowline", false},
        {"allowlineselectionx", false}, {"", false},
    };
    for (const auto& [hint, found] : cases)
        EXPECT_EQ(p.hasHint(hint), found) << hint;
    EXPECT_FALSE(ModParameter("Empty", true).hasHint("allowlineselection"));
}
