/*
 * Checks the ten kinds of value a parameter can hold. A table gives each kind a factory, a change
 * that equality must ignore and a change it must notice, and one parameterised test runs the same
 * steps on every row: build, clone, compare, change, compare again. The separate tests below cover
 * what the table cannot show, such as individual fields in a clone, the image of a Tag, curve
 * presets and constructor arguments.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "mods/ImageModVariableData.h"

namespace {

// One row of the table. The text in what becomes the test's name unchanged, so it may hold only
// letters, digits and underscores. The object returned by make belongs to the caller.
struct ValueCase {
    const char* what;
    std::function<ImageModVariableData*()> make;
    std::function<void(ImageModVariableData&)> harmless; // must keep the value equal
    std::function<void(ImageModVariableData&)> change;   // must make it unequal
    int32_t type;
};

// An unchecked downcast: V must be the type that the same row's make returns, otherwise the access
// is undefined.
template <typename V>
V& as(ImageModVariableData& v)
{
    return static_cast<V&>(v);
}

} // namespace

class ImageModVariableDataTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ImageModVariableDataTest, CloneEqualsAndWhatComparisonLooksAt)
{
    const ValueCase& c = GetParam();
    std::unique_ptr<ImageModVariableData> original(c.make());
    EXPECT_EQ(original->type(), c.type);
    std::unique_ptr<ImageModVariableData> copy(original->clone());
    ASSERT_NE(copy.get(), original.get());
    EXPECT_EQ(copy->type(), c.type);
    EXPECT_TRUE(original->equals(*copy)) << c.what;
    // Both changes are applied to the same copy, harmless first. As the values still compare equal
    // after it, the later difference can only come from change.
    c.harmless(*copy);
    EXPECT_TRUE(original->equals(*copy)) << c.what << " after a change compare ignores";
    c.change(*copy);
    EXPECT_FALSE(original->equals(*copy)) << c.what << " after a value change";
    EXPECT_FALSE(copy->equals(*original)) << c.what << " reversed";

    // Another type never compares equal.
    ImageModVariableDataBoundary boundary;
    ImageModVariableDataFloat number;
    // The partner is a Boundary, except for the Boundary row itself, which gets a Float. The cast
    // gives the expression the base type, so the reference binds to one of the two objects above
    // and nothing is copied.
    const ImageModVariableData& other =
        c.type == ImageModVariableData::TypeBoundary ? static_cast<ImageModVariableData&>(number) : boundary;
    EXPECT_FALSE(original->equals(other));
}

// The number at the end of each row fixes that kind's type value, 1 to 10, so renumbering a kind
// fails here.
INSTANTIATE_TEST_SUITE_P(
    AllTen, ImageModVariableDataTest,
    ::testing::Values(
        ValueCase{"Float", [] { return new ImageModVariableDataFloat(0.5f, 0.0f, 1.0f, true, true); },
                  [](ImageModVariableData& v) {
                      // Limits and tick marks describe the control, not the value, so equality
                      // ignores them.
                      as<ImageModVariableDataFloat>(v).maximum = 9.0f;
                      as<ImageModVariableDataFloat>(v).tickCount = 3;
                  },
                  [](ImageModVariableData& v) { as<ImageModVariableDataFloat>(v).value = 0.6f; }, 1},
        ValueCase{"Curve", [] { return new ImageModVariableDataCurve(Curve("0 0 0.5 0.7 1 1")); },
                  [](ImageModVariableData& v) {
                      as<ImageModVariableDataCurve>(v).curve.table.items[0] = 5.0f; // the table is not compared
                      // Writes the height that point 1 already has in "0 0 0.5 0.7 1 1", so the
                      // points still match.
                      as<ImageModVariableDataCurve>(v).curve.points.items[1].y = 0.7f;
                      as<ImageModVariableDataCurve>(v).addPointPresets();
                  },
                  [](ImageModVariableData& v) { as<ImageModVariableDataCurve>(v).curve.hueOffset = 90.0f; }, 2},
        ValueCase{"Color", [] { return new ImageModVariableDataColor(ColorRGBA(1, 2, 3, 255)); },
                  [](ImageModVariableData&) {},
                  [](ImageModVariableData& v) { as<ImageModVariableDataColor>(v).color.a = 254.0f; }, 3},
        ValueCase{"Button", [] { return new ImageModVariableDataButton(3, "text"); },
                  [](ImageModVariableData& v) { as<ImageModVariableDataButton>(v).storedText = "other"; },
                  [](ImageModVariableData& v) { as<ImageModVariableDataButton>(v).buttonId = 4; }, 4},
        ValueCase{"Choice", [] { return new ImageModVariableDataChoice(GrowStringArray{"A", "B"}, 1, -1, true); },
                  [](ImageModVariableData& v) {
                      // Equality looks at the selected index, not at the option texts, so renaming
                      // an option changes nothing.
                      as<ImageModVariableDataChoice>(v).optionGroups.items[0].items[0] = "Renamed";
                      as<ImageModVariableDataChoice>(v).separatorAfter = 1;
                  },
                  [](ImageModVariableData& v) { as<ImageModVariableDataChoice>(v).selectedIndex = 0; }, 5},
        ValueCase{"MultiChoice",
                  [] {
                      // The constructor selects index 0 and the push adds 2, so the selection is
                      // 0, 2. The change further down turns it into 2, 0.
                      auto* m = new ImageModVariableDataMultiChoice(GrowStringArray{"R", "G", "B"}, 0);
                      m->selection.push(2);
                      return m;
                  },
                  [](ImageModVariableData& v) { as<ImageModVariableDataMultiChoice>(v).options.push("Y"); },
                  [](ImageModVariableData& v) {
                      // Same indices in another order differ.
                      auto& m = as<ImageModVariableDataMultiChoice>(v);
                      m.selection.items[0] = 2;
                      m.selection.items[1] = 0;
                  },
                  6},
        ValueCase{"File", [] { return new ImageModVariableDataFile("/a/b.cube", GrowStringArray{"cube"}); },
                  [](ImageModVariableData& v) { as<ImageModVariableDataFile>(v).extensions.push("3dl"); },
                  [](ImageModVariableData& v) { as<ImageModVariableDataFile>(v).path = "/a/c.cube"; }, 7},
        ValueCase{"Pixel", [] { return new ImageModVariableDataPixel(0.25f, 0.75f, true, false); },
                  [](ImageModVariableData& v) { as<ImageModVariableDataPixel>(v).allowOutside = true; },
                  [](ImageModVariableData& v) {
                      // Adds a second, default point, so the two lists differ in length.
                      ImageModVariableDataPixel::Point p;
                      as<ImageModVariableDataPixel>(v).points.push(p);
                  },
                  8},
        ValueCase{"Tag", [] { return new ImageModVariableDataTag("mask 1"); }, [](ImageModVariableData&) {},
                  [](ImageModVariableData& v) { as<ImageModVariableDataTag>(v).tagText = "mask 2"; }, 9},
        ValueCase{"Boundary", [] { return new ImageModVariableDataBoundary(0.05f, 0.05f, 0.05f, 0.05f); },
                  [](ImageModVariableData&) {},
                  [](ImageModVariableData& v) { as<ImageModVariableDataBoundary>(v).edge4 = 0.1f; }, 10}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.what); });

TEST(ImageModVariableDataExtraTest, CloneCopiesEveryFloatField)
{
    ImageModVariableDataFloat f(0.5f, -1.0f, 2.0f, false, true);
    // The fields get values that the constructor call did not give them, so a clone built from the
    // constructor arguments alone would fail.
    f.sliderMinimum = -0.5f;
    f.displayMaximum = 100.0f;
    f.useDisplayRange = true;
    f.tickCount = 4;
    std::unique_ptr<ImageModVariableData> c(f.clone());
    const auto& g = static_cast<const ImageModVariableDataFloat&>(*c);
    EXPECT_FLOAT_EQ(g.minimum, -1.0f);
    EXPECT_FALSE(g.clampMinimum);
    EXPECT_FLOAT_EQ(g.sliderMinimum, -0.5f);
    // Never set above: the slider's maximum starts out as the maximum passed to the constructor.
    EXPECT_FLOAT_EQ(g.sliderMaximum, 2.0f);
    EXPECT_FLOAT_EQ(g.displayMaximum, 100.0f);
    EXPECT_TRUE(g.useDisplayRange);
    EXPECT_EQ(g.tickCount, 4);
}

TEST(ImageModVariableDataExtraTest, TagCloneDropsTheImage)
{
    // Any non-null pointer will do, since the test only checks whether it is carried over and
    // compared.
    IntImage* fakeImage = reinterpret_cast<IntImage*>(0x1000); // never dereferenced
    ImageModVariableDataTag tag("painted", fakeImage);
    std::unique_ptr<ImageModVariableData> c(tag.clone());
    const auto& copy = static_cast<const ImageModVariableDataTag&>(*c);
    EXPECT_STREQ(copy.tagText.c_str(), "painted");
    EXPECT_EQ(copy.taggedImage, nullptr);
    // The image pointer takes part in equality, so the clone of a tag with an image differs from
    // its original although the texts match. They are equal again once the original's pointer is
    // cleared.
    EXPECT_FALSE(tag.equals(copy));
    tag.taggedImage = nullptr;
    EXPECT_TRUE(tag.equals(copy));
}

TEST(ImageModVariableDataExtraTest, PointPresetsRunBetweenTheEnds)
{
    // The presets lie on the straight line between the first and last point, here y = 0.2 + 0.6x.
    // With n points, point i sits at x = i / (n - 1).
    ImageModVariableDataCurve value(Curve("0 0.2 1 0.8"));
    value.addPointPresets();
    // An ASSERT, because the loop below indexes four presets.
    ASSERT_EQ(value.presets.size(), 4u);
    const char* names[] = {"2-Point Curve", "3-Point Curve", "4-Point Curve", "5-Point Curve"};
    // Preset i has i + 2 points, running from the plain two-point line up to five points.
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(value.presets[i].name.c_str(), names[i]);
        EXPECT_EQ(value.presets[i].curve.pointCount(), i + 2);
    }
    const Curve& three = value.presets[1].curve;
    EXPECT_FLOAT_EQ(three.point(1).x, 0.5f);
    EXPECT_FLOAT_EQ(three.point(1).y, 0.5f);
    const Curve& four = value.presets[2].curve;
    // Four points are a third apart: point 1 lies at x = 1/3, and point 2 at x = 2/3 has the
    // height 0.2 + 0.4 = 0.6.
    EXPECT_NEAR(four.point(1).x, 1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(four.point(2).y, 0.2f + 0.6f * 2.0f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(value.presets[3].curve.point(4).y, 0.8f);

    // Clones carry the presets.
    std::unique_ptr<ImageModVariableData> c(value.clone());
    EXPECT_EQ(static_cast<ImageModVariableDataCurve&>(*c).presets.size(), 4u);
}

TEST(ImageModVariableDataExtraTest, ConstructorsHoldWhatTheyAreGiven)
{
    // The single index passed in becomes a selection list with one item, which further choices can
    // extend.
    ImageModVariableDataMultiChoice m(GrowStringArray{"R", "G"}, 1);
    ASSERT_EQ(m.selection.count, 1);
    EXPECT_EQ(m.selection.items[0], 1);

    // This constructor takes several option groups and keeps them as given; the form with a single
    // list, used in the table above, stores its list as group 0.
    GrowArray<GrowStringArray> groups;
    groups.push(GrowStringArray{"Red", "Green"});
    groups.push(GrowStringArray{"R", "G"});
    ImageModVariableDataChoice c(groups, 1, 0, false);
    EXPECT_EQ(c.optionGroups.count, 2);
    EXPECT_STREQ(c.optionGroups.items[1].items[1].c_str(), "G");
    EXPECT_FALSE(c.hoverApply);

    // The two coordinates become the first item of the point list, so a pixel value built this way
    // is never without a point.
    ImageModVariableDataPixel p(0.1f, 0.2f, true, true);
    ASSERT_EQ(p.points.count, 1);
    EXPECT_FLOAT_EQ(p.points.items[0].y, 0.2f);
    EXPECT_TRUE(p.trackHover && p.allowOutside);
}
