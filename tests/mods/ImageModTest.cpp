/*
 * Checks what mods share: equality, copying, cloning, ownership of parameter entries, lookups, and
 * the changes made by animators and curves. A clone is a new instance of the same type that takes
 * over the original's values, so many tests clone a mod, change one side and compare. Entries are
 * reached by pointer, and an embedded mod's entries can also be listed by the mod around it. The
 * ownership tests therefore check pointer identity as well as values. Equality and copying cover
 * different sets of fields, which the tests pin down separately.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ModTestFakes.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/ImageModVarAnimator.h"

using namespace modfakes;

namespace {

// Takes ownership of the raw pointer that clone returns, so the copy is also freed when a failed
// ASSERT leaves the test early.
std::unique_ptr<ImageMod> cloneOf(const ImageMod& mod)
{
    return std::unique_ptr<ImageMod>(mod.clone());
}

} // namespace

TEST(ImageModTest, EmptyLabelBecomesTheName)
{
    TaggedMod plain("Exposure");
    EXPECT_STREQ(plain.label().c_str(), "Exposure");
    RichMod labelled;
    EXPECT_STREQ(labelled.label().c_str(), "Rich Label");
    EXPECT_TRUE(plain.enabled);
    EXPECT_FALSE(plain.pinned);
    EXPECT_EQ(plain.version, 1);
    // The default interval of 0.05 seconds means 20 frames a second.
    EXPECT_FLOAT_EQ(plain.frameInterval(), 0.05f);
    EXPECT_EQ(plain.description.length(), 0);
}

// One change applied to one of two equal clones, and whether they still compare equal afterwards.
// The text in what is also turned into the test's name, so it must stay unique once its
// punctuation is replaced.
struct EqualsCase {
    const char* what;
    std::function<void(ImageMod&)> change;
    bool staysEqual;
};

class ImageModEqualsTest : public ::testing::TestWithParam<EqualsCase> {};

TEST_P(ImageModEqualsTest, ChangeOnOneCloneDecidesEquality)
{
    RichMod original;
    std::unique_ptr<ImageMod> a = cloneOf(original);
    std::unique_ptr<ImageMod> b = cloneOf(original);
    // The clones must start out equal, otherwise an expected "unequal" would pass without the
    // change having any effect.
    ASSERT_TRUE(a->equals(*b));
    GetParam().change(*b);
    EXPECT_EQ(a->equals(*b), GetParam().staysEqual) << GetParam().what;
    // Both directions are checked because equals is not symmetric in general: an entry without a
    // value matches on the left but not on the right, as a later test shows.
    EXPECT_EQ(b->equals(*a), GetParam().staysEqual) << GetParam().what << " (reversed)";
}

// The lambdas rely on the order of RichMod's entries: 0 is a Float, 1 a Choice and 2 a Color. Rows
// marked true cover state that equality ignores, such as display settings, selection and limits.
// An alias counts only when it differs from the entry's name, hence the two alias rows.
INSTANTIATE_TEST_SUITE_P(
    Fields, ImageModEqualsTest,
    ::testing::Values(
        EqualsCase{"visible flag", [](ImageMod& m) { m.parameters.items[0]->visible = false; }, true},
        EqualsCase{"control style", [](ImageMod& m) { m.parameters.items[0]->controlStyle = 3; }, true},
        EqualsCase{"label", [](ImageMod& m) { m.labelText = "Other"; }, true},
        EqualsCase{"description", [](ImageMod& m) { m.description = "help"; }, true},
        EqualsCase{"attributes",
                   [](ImageMod& m) {
                       // Keys and values are parallel lists, so they are pushed in pairs.
                       m.attributeKeys.push("k");
                       m.attributeValues.push("v");
                   },
                   true},
        EqualsCase{"selected", [](ImageMod& m) { m.selected = true; }, true},
        EqualsCase{"role tags", [](ImageMod& m) { m.roleTags.push(RoleBorder); }, true},
        EqualsCase{"float limits", [](ImageMod& m) { m.parameters.items[0]->asFloat()->maximum = 7.0f; }, true},
        EqualsCase{"name", [](ImageMod& m) { m.name = "Other"; }, false},
        EqualsCase{"enabled", [](ImageMod& m) { m.enabled = false; }, false},
        EqualsCase{"pinned", [](ImageMod& m) { m.pinned = true; }, false},
        EqualsCase{"version", [](ImageMod& m) { m.version = 2; }, false},
        EqualsCase{"float value", [](ImageMod& m) { m.parameters.items[0]->asFloat()->value = 0.25f; }, false},
        EqualsCase{"choice index", [](ImageMod& m) { m.parameters.items[1]->asChoice()->selectedIndex = 1; }, false},
        EqualsCase{"colour alpha", [](ImageMod& m) { m.parameters.items[2]->asColor()->color.a = 1.0f; }, false},
        EqualsCase{"value type", [](ImageMod& m) { m.parameters.items[1]->ensureFloat(); }, false},
        EqualsCase{"tooltip", [](ImageMod& m) { m.parameters.items[0]->tooltip = "other"; }, false},
        EqualsCase{"alias", [](ImageMod& m) { m.parameters.items[0]->setAlias("Strength"); }, false},
        EqualsCase{"alias equal to the name", [](ImageMod& m) { m.parameters.items[0]->setAlias("Amount"); }, true},
        EqualsCase{"hint word", [](ImageMod& m) { m.parameters.items[0]->hints.items[0] = "allowlineselection"; },
                   false},
        EqualsCase{"hint count", [](ImageMod& m) { m.parameters.items[0]->hints.push("x"); }, false},
        EqualsCase{"hover preview", [](ImageMod& m) { m.parameters.items[0]->hoverPreview = false; }, false},
        EqualsCase{"entry name", [](ImageMod& m) { m.parameters.items[2]->name = "Colour"; }, false}),
    [](const ::testing::TestParamInfo<EqualsCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "alias
        // equal to the name" becomes "alias_equal_to_the_name".
        std::string s = info.param.what;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // may hold.
        for (char& c : s)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return s;
    });

TEST(ImageModTest, EntryWithoutValueOnTheLeftMatchesAnyValue)
{
    RichMod a;
    RichMod b;
    // The pointer is cleared right after the delete, so that neither equals nor the entry's
    // clean-up touches the freed value.
    delete a.parameters.items[0]->value;
    a.parameters.items[0]->value = nullptr;
    b.parameters.items[0]->asFloat()->value = 0.9f;
    EXPECT_TRUE(a.equals(b));
    // The other way round a missing value on the right is a difference.
    EXPECT_FALSE(b.equals(a));
}

TEST(ImageModTest, DifferentEntryCountsAreUnequal)
{
    RichMod three(3);
    RichMod four(4);
    EXPECT_FALSE(three.equals(four));
}

TEST(ImageModTest, CopyFromCopiesOnlyTheCommonLeadingEntries)
{
    // RichMod's argument sets the number of entries. Copying 2 entries onto 5 comes first, and 5
    // onto 2 further down.
    RichMod longer(5);
    RichMod shorter(2);
    shorter.parameters.items[0]->asFloat()->value = 0.75f;
    shorter.parameters.items[1]->asChoice()->selectedIndex = 1;
    shorter.enabled = false;
    shorter.version = 4;
    shorter.description = "copied";
    shorter.attributeKeys.push("key");
    shorter.attributeValues.push("value");

    longer.copyFrom(shorter);
    EXPECT_FLOAT_EQ(longer.parameters.items[0]->asFloat()->value, 0.75f);
    EXPECT_EQ(longer.parameters.items[1]->asChoice()->selectedIndex, 1);
    // Entries beyond the shorter list stay as they were.
    ASSERT_NE(longer.parameters.items[2]->asColor(), nullptr);
    // 20 here and 4 on the next line are the values RichMod gives entries 2 and 4 when it is
    // built, so they show that the copy stopped after entry 1.
    EXPECT_FLOAT_EQ(longer.parameters.items[2]->asColor()->color.g, 20.0f);
    EXPECT_FLOAT_EQ(longer.parameters.items[4]->asFloat()->value, 4.0f);
    EXPECT_EQ(longer.parameters.count, 5);
    EXPECT_FALSE(longer.enabled);
    EXPECT_EQ(longer.version, 4);
    EXPECT_STREQ(longer.description.c_str(), "copied");
    ASSERT_EQ(longer.attributeKeys.count, 1);
    EXPECT_STREQ(longer.attributeValues.items[0].c_str(), "value");

    // In the other direction the surplus entries of the source are dropped: the target keeps its
    // count of 2 and takes only the values that have a counterpart.
    RichMod target(2);
    RichMod source(5);
    source.parameters.items[0]->asFloat()->value = 0.125f;
    target.copyFrom(source);
    EXPECT_EQ(target.parameters.count, 2);
    EXPECT_FLOAT_EQ(target.parameters.items[0]->asFloat()->value, 0.125f);
}

TEST(ImageModTest, CopyFromLeavesInstanceStateAlone)
{
    // Each field below is set to something other than its default on the source, so that a field
    // copied by mistake would show on the target.
    TaggedMod source("Same");
    source.frameIntervalSeconds = 1.0f;
    source.roleTags.push(RoleCrop);
    source.isPrototype = true;
    source.layoutChanged = true;
    TaggedMod target("Same");
    target.copyFrom(source);
    EXPECT_FLOAT_EQ(target.frameInterval(), 0.05f);
    EXPECT_EQ(target.roleTags.count, 0);
    EXPECT_FALSE(target.isPrototype);
    EXPECT_FALSE(target.takeLayoutChanged());
}

TEST(ImageModTest, ClonesKeepTheVersionAndCompareEqual)
{
    TaggedMod original("Versioned");
    original.setVersion(3);
    std::unique_ptr<ImageMod> copy = cloneOf(original);
    EXPECT_EQ(copy->version, 3);
    EXPECT_TRUE(copy->equals(original));
    // The version arrived through setVersion in createInstance, not only through copyFrom.
    EXPECT_GE(static_cast<TaggedMod*>(copy.get())->versionCalls, 1);

    // Here the version is assigned to the field directly, without setVersion, and the clone must
    // carry it all the same.
    RichMod rich;
    rich.version = 7;
    std::unique_ptr<ImageMod> richCopy = cloneOf(rich);
    EXPECT_EQ(richCopy->version, 7);
}

TEST(ImageModTest, CloneOwnsIndependentEntries)
{
    RichMod original;
    std::unique_ptr<ImageMod> copy = cloneOf(original);
    // With shared entries the write below would change the original too, so the test stops here if
    // the pointers match.
    ASSERT_NE(copy->parameters.items[0], original.parameters.items[0]);
    copy->parameters.items[0]->asFloat()->value = 0.1f;
    EXPECT_FLOAT_EQ(original.parameters.items[0]->asFloat()->value, 0.5f);
}

TEST(ImageModTest, DeletingAModWithMemberLinkedEntriesFreesEachEntryOnce)
{
    // Run under AddressSanitizer: a double delete or a read of a freed entry fails here.
    auto* outer = new OuterMod();
    // Entry 0 belongs to the outer mod itself. Entries 1 and 2 are the embedded mod's entries 0
    // and 1, listed a second time by pointer.
    ASSERT_EQ(outer->parameters.count, 3);
    outer->parameters.items[1]->asFloat()->value = 9.0f;
    // Written through the outer list and read through the inner one: both must reach the same
    // object.
    EXPECT_FLOAT_EQ(outer->inner.parameters.items[0]->asFloat()->value, 9.0f);
    delete outer;
}

TEST(ImageModTest, LinkedEntriesOutliveTheModThatListsThem)
{
    InnerMod owner;
    ModParameter* width = owner.parameters.items[0];
    {
        // The inner scope destroys the borrower while the owner is still alive, which is the order
        // being tested.
        BorrowingMod borrower(owner);
        ASSERT_EQ(borrower.parameters.count, 3);
        EXPECT_EQ(borrower.parameters.items[1], width);
    }
    // The owner's entries are untouched by the borrower's destruction.
    ASSERT_EQ(owner.parameters.count, 2);
    EXPECT_EQ(owner.parameters.items[0], width);
    width->asFloat()->value = 5.0f;
    EXPECT_FLOAT_EQ(floatParameterValue(*owner.parameters.items[0]), 5.0f);
}

TEST(ImageModTest, CloneOfModWithLinkedEntriesLinksItsOwnEmbeddedMod)
{
    OuterMod original;
    original.parameters.items[2]->asFloat()->value = 8.0f;
    std::unique_ptr<ImageMod> copy = cloneOf(original);
    // The cast holds because a clone has the same type as its original.
    auto* outer = static_cast<OuterMod*>(copy.get());
    // The copy's list must point into the copy's own embedded mod. Links to the original's entries
    // would dangle once the original is gone, and edits to one mod would change the other.
    EXPECT_EQ(outer->parameters.items[2], outer->inner.parameters.items[1]);
    EXPECT_FLOAT_EQ(outer->inner.parameters.items[1]->asFloat()->value, 8.0f);
    EXPECT_FLOAT_EQ(original.inner.parameters.items[1]->asFloat()->value, 8.0f);
    EXPECT_TRUE(outer->equals(original));
}

TEST(ImageModTest, TakeLayoutChangedAnswersOnce)
{
    RichMod mod;
    // Reading the flag also clears it, so one change of layout is reported once: the first call
    // answers true and the second false.
    mod.layoutChanged = true;
    EXPECT_TRUE(mod.takeLayoutChanged());
    EXPECT_FALSE(mod.takeLayoutChanged());
}

TEST(ImageModTest, AmountAndVariationLookups)
{
    RichMod mod;
    EXPECT_EQ(mod.amountParameter(), mod.parameters.items[0]);
    EXPECT_EQ(mod.firstParameter(), mod.parameters.items[0]);
    TaggedMod empty("Empty");
    EXPECT_EQ(empty.amountParameter(), nullptr);
    EXPECT_EQ(empty.firstParameter(), nullptr);
    EXPECT_EQ(empty.variationParameters().count, 0);

    // Two entries with this name are added, but the lookup must list only the first. The pointer
    // returned by addParameter identifies it.
    ModParameter variation("Variation", true);
    variation.setFloat(0.0f, 0.0f, 10000.0f, false, false);
    ModParameter* first = mod.addParameter(variation);
    mod.addParameter(variation);
    GrowArray<ModParameter*> list = mod.variationParameters();
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.items[0], first);
}

TEST(ImageModTest, RemixSetsTheVariationInsideItsRange)
{
    RichMod mod;
    ModParameter variation("Variation", true);
    // Starting from a Choice shows that randomizeVariation also replaces a value of the wrong type
    // before it writes the number.
    variation.value = new ImageModVariableDataChoice(GrowStringArray{"a"}, 0, -1, true);
    ModParameter* entry = mod.addParameter(variation);
    // The result is random, so the range is tested over 50 draws. It runs from 4672.33 to 5000;
    // the extra 0.001 at the lower end allows for rounding, since floats near 4672 are about
    // 0.0005 apart.
    for (int i = 0; i < 50; ++i) {
        mod.randomizeVariation();
        ASSERT_NE(entry->asFloat(), nullptr); // the Choice was replaced by a Float
        const float v = entry->asFloat()->value;
        EXPECT_GE(v, 5000.0f - 327.67f - 0.001f);
        EXPECT_LE(v, 5000.0f);
    }
    // Without a Variation entry nothing changes.
    RichMod plain;
    plain.randomizeVariation();
    EXPECT_TRUE(plain.equals(RichMod()));
}

TEST(ImageModTest, ApplyAnimatorsReportsOnlyEntriesOfTheMod)
{
    RichMod mod;
    ModParameter outside("Outside", true);
    outside.setFloat(0.0f, 0.0f, 1.0f, true, true);
    // Two equal keys give 0.3 on every frame, so the frame number plays no part. The target is not
    // in the mod's list: it is still written, but there is no index to report.
    mod.animators.push(new ImageModVarAnimatorFloat(&outside, "0.3 0.3", 10));
    mod.applyAnimators(4);
    EXPECT_FLOAT_EQ(floatParameterValue(outside), 0.3f);
    EXPECT_EQ(mod.changes, 0);

    mod.animators.push(new ImageModVarAnimatorFloat(mod.parameters.items[0], "0.2 0.2", 10));
    mod.applyAnimators(4);
    // Both animators ran in this call, yet the count rose by only one, for the target that is in
    // the list.
    EXPECT_EQ(mod.changes, 1);
    EXPECT_EQ(mod.changedIndex, 0);
    EXPECT_FLOAT_EQ(floatParameterValue(*mod.parameters.items[0]), 0.2f);
    EXPECT_TRUE(mod.hasAnimators());
}

TEST(ImageModTest, SetInternalCurveKeepsTheEntrysCyclicFlag)
{
    RichMod mod(2);
    // Entry 1 is the one setInternalCurve writes to, so it is turned into a curve and made cyclic
    // beforehand.
    mod.parameters.items[1]->ensureCurve();
    mod.parameters.items[1]->asCurve()->curve.setCyclic(true);
    // The text lists x and y pairs: (0, 0.2), (0.5, 0.9) and (1, 0.6). The end heights 0.2 and 0.6
    // have the mean 0.4 that is expected below.
    Curve incoming("0 0.2 0.5 0.9 1 0.6");
    ASSERT_FALSE(incoming.cyclic);
    mod.setInternalCurve(incoming);
    const Curve& stored = mod.parameters.items[1]->asCurve()->curve;
    EXPECT_TRUE(stored.cyclic);
    EXPECT_EQ(stored.pointCount(), 3);
    // Rebuilt as a cyclic curve: both ends meet at their mean height.
    EXPECT_FLOAT_EQ(stored.point(0).y, 0.4f);

    // A mod with a single entry is left alone.
    RichMod small(1);
    // There is no entry 1 to receive the curve, and entry 0 must not be used in its place, so it
    // stays a Float.
    small.setInternalCurve(incoming);
    EXPECT_NE(small.parameters.items[0]->asFloat(), nullptr);
}
