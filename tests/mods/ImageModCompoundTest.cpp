/*
 * Checks the compound mod, which runs its children in list order on an image and then mixes the
 * result with the input by its Amount entry. Masks in the list do not colour the 8-bit image
 * themselves; they weaken the effects to their right, and an incoming mask from the caller's
 * context multiplies in as well. The render tests push fake children, call render8 or renderFloat,
 * and compare samples and the counters the fakes keep. The remaining tests cover copying,
 * comparison and the list helpers that sort, flatten, search and remove mods. Raw child pointers
 * are kept after the push so those counters can be read later.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ModTestFakes.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModSelector.h"

using namespace modfakes;

namespace {

// Writes the stored value directly, without clamping, which is how the tests below get negative,
// oversized and NaN amounts into a compound. The first entry must still hold a float here, because
// the result of asFloat() is used without a check.
void setAmount(ImageModCompound& compound, float a)
{
    compound.parameters.items[0]->asFloat()->value = a;
}

// Works for both sample types by comparing as float. A failed ASSERT leaves only this helper, so
// the first wrong sample is reported and the calling test goes on. Callers pass three-channel
// images; tests with an alpha channel read image.data themselves.
template <typename T>
void expectAllColour(const ImageBuffer<T>& image, float expected, const char* what)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int k = 0; k < image.colorChannels; ++k)
                ASSERT_FLOAT_EQ(float(image.pixelAt(x, y)[k]), expected) << what << " at " << x << "," << y;
}

} // namespace

TEST(ImageModCompoundTest, AmountEntryDefaults)
{
    ImageModCompound compound("Tile");
    EXPECT_STREQ(compound.label().c_str(), "Tile");
    EXPECT_EQ(compound.kind(), KindCompound);
    EXPECT_EQ(compound.stage(), StageEffect);
    // ASSERT rather than EXPECT, since the following lines read the first entry and would use a
    // bad pointer if it were absent.
    ASSERT_EQ(compound.parameters.count, 1);
    ModParameter* amount = compound.amountParameter();
    ASSERT_EQ(amount, compound.parameters.items[0]);
    EXPECT_STREQ(amount->name.c_str(), "Amount");
    EXPECT_EQ(amount->controlStyle, 0);
    const ImageModVariableDataFloat* f = amount->asFloat();
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->value, 1.0f);
    EXPECT_TRUE(f->clampMinimum && f->clampMaximum);
    // The stored value ends at 1 while the display maximum is 100, so render arithmetic works with
    // fractions and not with percentages.
    EXPECT_FLOAT_EQ(f->sliderMaximum, 1.0f);
    EXPECT_TRUE(f->useDisplayRange);
    EXPECT_FLOAT_EQ(f->displayMaximum, 100.0f);
    EXPECT_EQ(f->tickCount, 10);
}

TEST(ImageModCompoundTest, EightBitAmountHalfMixesChildResultWithInput)
{
    ImageModCompound compound("Tile");
    compound.children.push(new SetMod(201.0f));
    setAmount(compound, 0.5f);
    ByteImage image = byteImage(3, 2, 4, 100);
    compound.render8(image, nullptr);
    // 100 x 0.5 + 201 x 0.5 = 150.5, truncated. Alpha (not touched by the child) mixes too.
    for (int i = 0; i < 6; ++i) {
        // Getting 150 and not 151 shows that the mix truncates. Alpha is 100 in the input and in
        // the child's result, so its mix is 50 + 50 = 100.
        EXPECT_EQ(image.data[i * 4 + 0], 150);
        EXPECT_EQ(image.data[i * 4 + 2], 150);
        EXPECT_EQ(image.data[i * 4 + 3], 100);
    }
}

TEST(ImageModCompoundTest, FloatAmountMixesInSinglePrecision)
{
    ImageModCompound compound("Tile");
    compound.children.push(new SetMod(200.0f));
    setAmount(compound, 0.25f);
    FloatImage image = floatImage(2, 3, 3, 100.0f);
    compound.renderFloat(image, nullptr);
    // 0.75 x 100 + 0.25 x 200 = 125. The expected value is built from float constants so that it
    // rounds as a single precision mix does.
    expectAllColour(image, (1.0f - 0.25f) * 100.0f + 0.25f * 200.0f, "float mix");
}

TEST(ImageModCompoundTest, AmountZeroRunsNoChildAndNoMask)
{
    ImageModCompound compound("Tile");
    auto* mask = new ConstMask(0.5f);
    auto* child = new SetMod(10.0f);
    compound.children.push(mask);
    compound.children.push(child);
    setAmount(compound, 0.0f);
    ByteImage image = byteImage(2, 2, 3, 90);
    compound.render8(image, nullptr);
    EXPECT_EQ(child->renders, 0);
    // Amount 0 has to return before the walk over the children: even preparing a mask would be
    // wasted work when the input is the final result.
    EXPECT_EQ(mask->prepares, 0);
    expectAllColour(image, 90.0f, "untouched");
}

TEST(ImageModCompoundTest, AmountOneGivesExactlyTheChildResult)
{
    // Amount is left at its default of 1, so the child's 37.5 must come through with no trace of
    // the input's 80.
    ImageModCompound compound("Tile");
    compound.children.push(new SetMod(37.5f));
    FloatImage image = floatImage(2, 2, 3, 80.0f);
    compound.renderFloat(image, nullptr);
    expectAllColour(image, 37.5f, "amount 1");
}

TEST(ImageModCompoundTest, NoAmountFloatMeansNoRender)
{
    ImageModCompound compound("Tile");
    auto* child = new SetMod(10.0f);
    compound.children.push(child);
    // Turning the entry into a choice leaves no float to read as Amount. The compound must then
    // render nothing instead of falling back to full strength.
    compound.parameters.items[0]->ensureChoice();
    FloatImage image = floatImage(1, 1, 3, 80.0f);
    compound.renderFloat(image, nullptr);
    EXPECT_EQ(child->renders, 0);
}

// One Amount with the byte it must produce. The text serves both as failure message and as the
// source of the test name, so it has to differ between cases.
struct BadAmountCase {
    const char* what;
    float amount;
    int expected; // what the 8-bit mix of 100 (input) and 201 (child) stores
};

class ImageModCompoundBadAmountTest : public ::testing::TestWithParam<BadAmountCase> {};

// An Amount can lie outside 0 to 1 because setAmount does not clamp. The mix is input x (1 - a) +
// child x a, and whatever it yields must be brought into 0 to 255 before it is stored as a byte.
TEST_P(ImageModCompoundBadAmountTest, UnclampedAmountsStoreDefinedBytes)
{
    ImageModCompound compound("From file");
    compound.children.push(new SetMod(201.0f));
    setAmount(compound, GetParam().amount);
    ByteImage image = byteImage(4, 3, 3, 100);
    compound.render8(image, nullptr);
    expectAllColour(image, float(GetParam().expected), GetParam().what);

    // The float render must not crash either; its samples simply extrapolate.
    FloatImage f = floatImage(4, 3, 3, 100.0f);
    compound.renderFloat(f, nullptr);
}

// NaN expects 201, the child's unmixed result, just like amounts above one. Minus infinity gives
// infinity x 100 - infinity x 201 in the mix, which is NaN, and that has to be stored as 0. The
// huge negative amount stays finite, at about -1e32, and is pinned to 0.
INSTANTIATE_TEST_SUITE_P(
    FromFiles, ImageModCompoundBadAmountTest,
    ::testing::Values(BadAmountCase{"negative", -1.0f, 0},          // 200 - 201 = -1
                      BadAmountCase{"slightly negative", -0.001f, 99}, // 99.899 truncated
                      BadAmountCase{"above one", 3.0f, 201},            // no mix above 1
                      BadAmountCase{"huge negative", -1e30f, 0},
                      BadAmountCase{"nan", std::numeric_limits<float>::quiet_NaN(), 201},
                      BadAmountCase{"plus infinity", std::numeric_limits<float>::infinity(), 201},
                      BadAmountCase{"minus infinity", -std::numeric_limits<float>::infinity(), 0}),
    [](const ::testing::TestParamInfo<BadAmountCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so
        // "slightly negative" becomes "slightly_negative".
        std::string s = info.param.what;
        for (char& c : s)
            if (c == ' ')
                c = '_';
        return s;
    });

TEST(ImageModCompoundTest, MixAboveFullScaleIsPinnedTo255)
{
    // A child result of 255 with a slightly negative Amount extrapolates past 255 only when
    // the input is higher; use input 255 and child 0 at Amount -0.5: 255 x 1.5 = 382.5.
    ImageModCompound compound("From file");
    compound.children.push(new SetMod(0.0f));
    setAmount(compound, -0.5f);
    ByteImage image = byteImage(2, 2, 3, 255);
    compound.render8(image, nullptr);
    // The limit must be applied before the conversion, because converting a float outside the
    // target integer's range is undefined in C++.
    expectAllColour(image, 255.0f, "pinned");
}

TEST(ImageModCompoundTest, DisabledMaskIsSkippedWithoutEndingTheWalk)
{
    ImageModCompound compound("Tile");
    auto* far = new ConstMask(0.5f);
    auto* off = new ConstMask(0.1f);
    off->enabled = false;
    auto* effect = new SetMod(200.0f);
    compound.children.push(far);
    compound.children.push(off);
    compound.children.push(effect);

    // The walk starts left of index 2, passes over the disabled mask at index 1 and still reaches
    // the enabled one at index 0.
    GrowArray<ImageModSelector*> masks = selectorsLeftOf(compound.children, 2);
    ASSERT_EQ(masks.count, 1);
    EXPECT_EQ(masks.items[0], far);

    FloatImage image = floatImage(2, 2, 3, 100.0f);
    compound.renderFloat(image, nullptr);
    // The disabled mask was still prepared at its turn, but masks nothing.
    EXPECT_EQ(off->prepares, 1);
    EXPECT_FLOAT_EQ(effect->lastMask, 0.5f);
    // The three possible behaviours give different results: 150 with the far mask alone, 105 if
    // the disabled 0.1 were multiplied in, and 200 if the walk had stopped at the disabled mask.
    expectAllColour(image, 150.0f, "masked by the far mask alone");
}

TEST(ImageModCompoundTest, TwoMasksMultiply)
{
    ImageModCompound compound("Tile");
    auto* first = new ConstMask(0.5f);
    auto* second = new ConstMask(0.4f);
    auto* effect = new SetMod(250.0f);
    compound.children.push(first);
    compound.children.push(second);
    compound.children.push(effect);

    ByteImage image = byteImage(2, 2, 3, 0);
    compound.render8(image, nullptr);
    // 0.5 x 0.4 = 0.2. The input is black, so the samples below show the effect's share alone.
    EXPECT_FLOAT_EQ(effect->lastMask, 0.2f);
    expectAllColour(image, 50.0f, "0.2 of 250");

    GrowArray<ImageModSelector*> masks = selectorsLeftOf(compound.children, 2);
    ASSERT_EQ(masks.count, 2);
    EXPECT_EQ(masks.items[0], first); // leftmost first
    // The combined selector is also filled by hand here, to check the product in both sample
    // depths without a compound around it.
    ImageModSelectorPointerArray combined;
    combined.selectors = masks;
    EXPECT_FLOAT_EQ(combined.maskValue8(image, 0, 0), 0.2f);
    EXPECT_FLOAT_EQ(combined.maskValueFloat(floatImage(1, 1, 3, 0.0f), 0, 0), 0.2f);
}

TEST(ImageModCompoundTest, ChildRightOfTwoMasksGetsOnePointerArrayLeftmostFirst)
{
    // Records what the mask array holds while the render is running, then lets the base class
    // render as usual. After the render the test only compares the saved array pointer with null
    // and never reads through it, so the check does not depend on how long the array lives.
    struct MaskSpy : SetMod {
        const ImageModSelectorPointerArray* array = nullptr;
        int32_t held = 0;
        const ImageModSelector* firstHeld = nullptr;
        const ImageModSelector* secondHeld = nullptr;
        void render8(ByteImage& image, const ApplyContext* context) override
        {
            // The cast gives null for a missing mask and for a lone selector that is not wrapped
            // in an array. Either way the ASSERT after the render stops the test.
            array = context ? dynamic_cast<const ImageModSelectorPointerArray*>(context->mask) : nullptr;
            if (array) {
                held = array->selectors.count;
                firstHeld = held > 0 ? array->selectors.items[0] : nullptr;
                secondHeld = held > 1 ? array->selectors.items[1] : nullptr;
            }
            SetMod::render8(image, context);
        }
    };
    ImageModCompound compound("Tile");
    auto* first = new ConstMask(0.5f);
    auto* second = new ConstMask(0.4f);
    auto* spy = new MaskSpy();
    compound.children.push(first);
    compound.children.push(second);
    compound.children.push(spy);
    ByteImage image = byteImage(1, 1, 3, 0);
    compound.render8(image, nullptr);
    ASSERT_NE(spy->array, nullptr);
    EXPECT_EQ(spy->held, 2);
    EXPECT_EQ(spy->firstHeld, first);
    EXPECT_EQ(spy->secondHeld, second);
}

TEST(ImageModCompoundTest, SelectedMaskChildPaintsItsPreviewInTheFloatRenderOnly)
{
    ImageModCompound compound("Tile");
    auto* mask = new ConstMask(1.0f);
    mask->selected = true;
    // With mask strength 1 the preview fully replaces the colour. Green is the middle channel, so
    // the samples checked below read the same in RGB and BGR order.
    mask->previewColorParameter->asChoice()->selectedIndex = 1; // Green
    compound.children.push(mask);

    FloatImage image = floatImage(2, 2, 4, 100.0f);
    compound.renderFloat(image, nullptr);
    for (int p = 0; p < 4; ++p) {
        EXPECT_FLOAT_EQ(image.data[p * 4 + 0], 0.0f);
        EXPECT_FLOAT_EQ(image.data[p * 4 + 1], 255.0f);
        EXPECT_FLOAT_EQ(image.data[p * 4 + 2], 0.0f);
        // The preview covers colour only; alpha keeps its input value.
        EXPECT_FLOAT_EQ(image.data[p * 4 + 3], 100.0f);
    }

    ByteImage bytes = byteImage(2, 2, 3, 100);
    compound.render8(bytes, nullptr);
    expectAllColour(bytes, 100.0f, "8-bit mask render paints nothing");
}

TEST(ImageModCompoundTest, SingleMaskIsHandedOnItself)
{
    // Notes the mask and pass index that reach the child. The starting value 7 is neither the
    // caller's 3 nor the expected -1, so a child that never ran cannot pass the test.
    struct MaskSpy : SetMod {
        const ImageModSelector* seen = nullptr;
        int32_t pass = 7;
        void renderFloat(FloatImage& image, const ApplyContext* context) override
        {
            seen = context ? context->mask : nullptr;
            pass = context ? context->passIndex : 7;
            SetMod::renderFloat(image, context);
        }
    };
    ImageModCompound compound("Tile");
    auto* mask = new ConstMask(1.0f);
    auto* spy = new MaskSpy();
    compound.children.push(mask);
    compound.children.push(spy);
    FloatImage image = floatImage(1, 1, 3, 0.0f);
    ApplyContext context;
    context.contextValue = 5;
    context.passIndex = 3;
    compound.renderFloat(image, &context);
    // A lone mask must arrive as the same object, not inside a pointer array as two masks do.
    EXPECT_EQ(spy->seen, mask);
    // The child gets a context made by the compound: the caller's pass index 3 is replaced by -1.
    EXPECT_EQ(spy->pass, -1);
}

TEST(ImageModCompoundTest, IncomingMaskIsCapturedAtTheInputAndPutInFront)
{
    // The incoming mask follows the first sample of the image. The first child paints the
    // image white, which would make a live mask answer 1; the second child must still be
    // masked by the strength at the compound's input (100 / 255), times its own mask.
    ImageModCompound compound("Nested");
    auto* whiten = new SetMod(255.0f);
    auto* own = new ConstMask(0.5f);
    auto* effect = new SetMod(0.0f);
    compound.children.push(whiten);
    compound.children.push(own);
    compound.children.push(effect);

    // This mask is not a child. It comes in through the caller's context, yet it weakens both
    // effects, including the first, which has no mask of its own to its left.
    SampleMask incoming;
    ApplyContext context;
    context.mask = &incoming;
    FloatImage image = floatImage(2, 2, 3, 100.0f);
    compound.renderFloat(image, &context);

    const float atInput = 100.0f / 255.0f;
    EXPECT_FLOAT_EQ(whiten->lastMask, atInput);
    EXPECT_FLOAT_EQ(effect->lastMask, atInput * 0.5f);
    // whiten: 100 (1 - m) + 255 m; effect: that x (1 - m/2).
    const float afterWhiten = 100.0f * (1.0f - atInput) + 255.0f * atInput;
    const float m2 = atInput * 0.5f;
    // In numbers: the captured strength is about 0.392, the first child lifts 100 to about 160.8,
    // and the second, at about 0.196, lowers that to about 129.3.
    expectAllColour(image, afterWhiten * (1.0f - m2) + 0.0f * m2, "captured mask");
}

TEST(ImageModCompoundTest, MaskChildrenArePreparedAtTheirTurnEvenWhenMixing)
{
    ImageModCompound compound("Tile");
    auto* mask = new ConstMask(0.5f);
    auto* effect = new SetMod(200.0f);
    compound.children.push(mask);
    compound.children.push(effect);
    setAmount(compound, 0.5f);
    FloatImage image = floatImage(1, 1, 3, 100.0f);
    compound.renderFloat(image, nullptr);
    // Exactly one call: keeping the input for the mix must not cause a second pass over the
    // children.
    EXPECT_EQ(mask->prepares, 1);
    // Effect through the mask: 150; compound mix at 0.5 with the input 100: 125.
    expectAllColour(image, 125.0f, "prepared mask");
}

TEST(ImageModCompoundTest, DisabledChildIsSkipped)
{
    ImageModCompound compound("Tile");
    auto* effect = new SetMod(200.0f);
    effect->enabled = false;
    compound.children.push(effect);
    ByteImage image = byteImage(1, 1, 3, 100);
    compound.render8(image, nullptr);
    // Unlike a disabled mask, which is still prepared at its turn, a disabled effect is not called
    // at all.
    EXPECT_EQ(effect->renders, 0);
    expectAllColour(image, 100.0f, "skipped");
}

TEST(ImageModCompoundTest, CreateInstanceClonesChildrenDeeplyAndTakesTheName)
{
    ImageModCompound compound("Tile");
    // A label text set on the compound takes precedence over its name in label(). It is set here
    // to show below that a new instance does not inherit it.
    compound.labelText = "Own label";
    compound.filterPath = "/tmp/x.lyf";
    auto* child = new TaggedMod("Child");
    child->setVersion(4);
    compound.children.push(child);
    setAmount(compound, 0.3f);

    // The caller owns the new instance. It already has the path and its own copies of the
    // children, but keeps default parameters and no label text until copyFrom brings them over.
    std::unique_ptr<ImageMod> instance(compound.createInstance());
    auto* copy = dynamic_cast<ImageModCompound*>(instance.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name.c_str(), "Tile");
    EXPECT_STREQ(copy->label().c_str(), "Tile");
    EXPECT_STREQ(copy->sourcePath().c_str(), "/tmp/x.lyf");
    ASSERT_EQ(copy->children.count, 1);
    EXPECT_NE(copy->children.items[0], child);
    EXPECT_EQ(copy->children.items[0]->version, 4);
    EXPECT_FLOAT_EQ(floatParameterValue(*copy->parameters.items[0]), 1.0f); // until copyFrom

    copy->copyFrom(compound);
    EXPECT_FLOAT_EQ(floatParameterValue(*copy->parameters.items[0]), 0.3f);
    EXPECT_TRUE(copy->equals(compound));
    EXPECT_STREQ(copy->label().c_str(), "Own label");
}

TEST(ImageModCompoundTest, CopyFromANonCompoundChangesNothing)
{
    ImageModCompound compound("Tile");
    compound.children.push(new SetMod(10.0f));
    // This mod has the same name but another type. The type must be tested before anything is
    // copied, or the disabled flag would leak into the compound.
    RichMod other;
    other.name = "Tile";
    other.enabled = false;
    compound.copyFrom(other);
    EXPECT_TRUE(compound.enabled);
    EXPECT_STREQ(compound.label().c_str(), "Tile");
    EXPECT_FLOAT_EQ(floatParameterValue(*compound.parameters.items[0]), 1.0f);
}

TEST(ImageModCompoundTest, CopyFromCopiesCommonChildrenOnly)
{
    ImageModCompound target("Tile");
    target.children.push(new SetMod(1.0f));
    target.children.push(new SetMod(2.0f));
    ImageModCompound source("Tile");
    source.children.push(new SetMod(9.0f));
    // Children are paired by index and the shorter list sets the limit. The target's first child
    // takes 9, its second keeps 2, and no child is added or removed.
    target.copyFrom(source);
    EXPECT_FLOAT_EQ(floatParameterValue(*target.children.items[0]->parameters.items[0]), 9.0f);
    EXPECT_FLOAT_EQ(floatParameterValue(*target.children.items[1]->parameters.items[0]), 2.0f);
}

// Each comparison differs from the original in one respect: a child's value, then the number of
// children, then the type of the mod under the same name. Each must be enough to make the mods
// unequal.
TEST(ImageModCompoundTest, EqualsComparesChildren)
{
    ImageModCompound a("Tile");
    a.children.push(new SetMod(5.0f));
    std::unique_ptr<ImageMod> b(a.clone());
    EXPECT_TRUE(a.equals(*b));
    static_cast<ImageModCompound*>(b.get())->children.items[0]->parameters.items[0]->asFloat()->value = 6.0f;
    EXPECT_FALSE(a.equals(*b));

    std::unique_ptr<ImageMod> c(a.clone());
    static_cast<ImageModCompound*>(c.get())->children.push(new SetMod(5.0f));
    EXPECT_FALSE(a.equals(*c));

    TaggedMod notCompound("Tile");
    EXPECT_FALSE(a.equals(notCompound));
}

// The result runs crop, effect, output. Within a stage the list order must survive, since the
// order of effects changes the picture.
TEST(ImageModCompoundTest, SortModsByStageKeepsListOrderWithinAStage)
{
    TaggedMod crop("Crop", StageCrop);
    TaggedMod border("Border", StageOutput, KindBorder);
    TaggedMod exposure("Exposure", StageEffect);
    ImageModCompound compound("Compound");
    TaggedMod size("Size", StageOutput);
    TaggedMod contrast("Contrast", StageEffect);
    TaggedMod odd("Odd", 7);
    TaggedMod crop2("Crop 2", StageCrop);
    GrowArray<ImageMod*> list;
    for (ImageMod* m : std::initializer_list<ImageMod*>{&crop, &border, &exposure, &compound, &size, &contrast, &odd,
                                                       &crop2})
        list.push(m);
    GrowArray<ImageMod*> sorted = sortModsByStage(list);
    // The compound sorts as an effect and stays between its neighbours. The border precedes the
    // size mod only because it came first in the list; its kind plays no part.
    const ImageMod* expected[] = {&crop, &crop2, &exposure, &compound, &contrast, &border, &size};
    ASSERT_EQ(sorted.count, 7); // the mod of stage 7 is dropped
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(sorted.items[i], expected[i]) << i;
}

TEST(ImageModCompoundTest, FlattenAndFindByTag)
{
    TaggedMod a("A");
    TaggedMod d("D");
    auto* inner = new ImageModCompound("Inner");
    auto* c = new TaggedMod("C");
    c->roleTags.push(RoleBorder);
    inner->children.push(c);
    ImageModCompound outer("Outer");
    auto* b = new TaggedMod("B");
    outer.children.push(b);
    outer.children.push(inner);
    GrowArray<ImageMod*> list;
    list.push(&a);
    list.push(&outer);
    list.push(&d);

    GrowArray<ImageMod*> flat;
    flattenModList(list, flat);
    // Compounds do not appear in the flat list; their children take their place, at both levels of
    // nesting. A, Outer(B, Inner(C)), D therefore becomes A, B, C, D.
    ASSERT_EQ(flat.count, 4);
    EXPECT_EQ(flat.items[0], &a);
    EXPECT_EQ(flat.items[1], b);
    EXPECT_EQ(flat.items[2], c);
    EXPECT_EQ(flat.items[3], &d);

    EXPECT_EQ(findModByTag(list, RoleBorder), c);
    EXPECT_EQ(findModByTag(list, RoleCrop), nullptr);
    outer.roleTags.push(RoleBorder); // a compound is tested before its children
    EXPECT_EQ(findModByTag(list, RoleBorder), &outer);
}

TEST(ImageModCompoundTest, SelectorsLeftOfEdges)
{
    ConstMask mask;
    TaggedMod effect("E");
    GrowArray<ImageMod*> list;
    list.push(&mask);
    list.push(&effect);
    list.push(&effect);
    // Index 0 has nothing to its left, and -1 and 3 lie outside the three entries; all must give
    // an empty list. An effect ends the walk, so at index 2 the mask further left no longer
    // counts, whereas a disabled mask would only be passed over.
    EXPECT_EQ(selectorsLeftOf(list, 0).count, 0);
    EXPECT_EQ(selectorsLeftOf(list, 1).count, 1);
    EXPECT_EQ(selectorsLeftOf(list, 2).count, 0); // left neighbour is not a mask
    EXPECT_EQ(selectorsLeftOf(list, -1).count, 0);
    EXPECT_EQ(selectorsLeftOf(list, 3).count, 0);
}

TEST(ImageModCompoundTest, RemoveModRecursiveDoesNotDelete)
{
    auto* target = new TaggedMod("Target");
    ImageModCompound outer("Outer");
    auto* inner = new ImageModCompound("Inner");
    inner->children.push(target);
    outer.children.push(inner);
    outer.children.push(target); // the same pointer twice
    // One call must take out both entries, the direct one and the one inside the nested compound.
    // Otherwise a list would still point to the target after the delete below.
    EXPECT_TRUE(outer.removeModRecursive(target));
    EXPECT_EQ(outer.children.count, 1);
    EXPECT_EQ(inner->children.count, 0);
    EXPECT_FALSE(outer.removeModRecursive(target));
    delete target; // still alive: ours to delete
}

TEST(ImageModCompoundTest, MarginsBordersVariationsAndAnalysis)
{
    ImageModCompound compound("Tile");
    EXPECT_EQ(compound.tileMargin(100, 100, 1.0f), 0);
    EXPECT_EQ(compound.findBorder(), nullptr);
    auto* small = new TaggedMod("Small");
    small->margin = 3;
    auto* big = new TaggedMod("Big");
    big->margin = 12;
    auto* border = new TaggedMod("Border", StageOutput, KindBorder);
    auto* nested = new ImageModCompound("Nested");
    auto* innerBorder = new TaggedMod("Inner Border", StageOutput, KindBorder);
    nested->children.push(innerBorder);
    compound.children.push(small);
    compound.children.push(border);
    compound.children.push(big);
    compound.children.push(nested);
    // The margin is the largest among the children and not their sum: 12, not 15.
    EXPECT_EQ(compound.tileMargin(100, 100, 1.0f), 12);
    // The nested compound is the last child, so its border is found before the direct one nearer
    // the front.
    EXPECT_EQ(compound.findBorder(), innerBorder); // searched from the last child
    EXPECT_FALSE(compound.needsAnalysis());

    RichMod* withVariation = new RichMod();
    ModParameter v("Variation", true);
    v.setFloat(1.0f, 0.0f, 10.0f, false, false);
    // The returned pointer is the entry the mod itself holds, not the local v. The list below must
    // contain that same pointer, so that changing it changes the mod.
    ModParameter* entry = withVariation->addParameter(v);
    nested->children.push(withVariation);
    GrowArray<ModParameter*> list = compound.variationParameters();
    // The entry is found inside the nested compound. A count of one also shows that the Amount
    // entries of the two compounds are not listed as variations.
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.items[0], entry);
}
