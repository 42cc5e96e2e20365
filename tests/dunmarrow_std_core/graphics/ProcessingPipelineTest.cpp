/*
 * Runs lists of recording fake mods through ProcessingPipeline and judges it by which mods ran,
 * what they were handed and which image came out. A Stack builds the list and shares one log among
 * its fakes, render() takes the render lock and starts the pipeline, and uncached() gives the
 * reference image that cached results must match bit for bit. The cache tests follow a fixed
 * rhythm: one render to learn the list, a second with a late mod changed to keep the image before
 * that mod, and a third that resumes from it. Later parts cover stopping from another thread, mask
 * and compound handling, failures inside a mod, the reduced analysis pass and the conversion of
 * float images for display.
 */
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"

#include "FakeMods.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "mods/ImageModCompound.h"
#include "platform/Parallel.h"
#include "tests/support/ModGroup.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Owns the mods of a test stack; list() hands out the top-level pointers.
struct Stack {
    // Shared by the fakes this stack makes, so the records of different mods land in one sequence
    // and their order can be compared.
    std::shared_ptr<RenderLog> log = std::make_shared<RenderLog>();
    // The order here is the render order. Children of a compound are not listed; they are reached
    // through the compound.
    std::vector<std::unique_ptr<ImageMod>> owned;   // top-level mods
    std::vector<ImageMod*> changeable;              // every FakeMod / FakeSelector, in order

    // The fake is registered in changeable but has no owner yet: pass the result to add() or to
    // compound(), otherwise it leaks.
    FakeMod* mod(const std::string& name, float value)
    {
        auto* m = new FakeMod(name, value, log);
        changeable.push_back(m);
        return m;
    }
    FakeSelector* mask(const std::string& name, float strength)
    {
        auto* m = new FakeSelector(name, strength, log);
        changeable.push_back(m);
        return m;
    }
    FakeBorder* border(const std::string& name, float value)
    {
        auto* m = new FakeBorder(name, value, log);
        changeable.push_back(m);
        return m;
    }
    // A braced list is evaluated left to right, so the children have already entered changeable in
    // list order when this runs. The compound itself is not added there, which is why the change
    // tests touch leaf mods and not the Amount.
    ImageModCompound* compound(float amount, std::initializer_list<ImageMod*> children)
    {
        return testsupport::makeGroup(amount, children);
    }
    // Takes ownership and hands back the same pointer with its concrete type, so a test can go on
    // changing the mod while the stack holds it.
    template <typename M>
    M* add(M* m)
    {
        owned.emplace_back(m);
        return m;
    }
    // Built afresh for each call, so mods added to or popped from owned between two renders show
    // up in the next one.
    GrowArray<ImageMod*> list() const
    {
        GrowArray<ImageMod*> l;
        for (const auto& m : owned)
            l.push(m.get());
        return l;
    }
};

// Moves a mod's first value so it no longer equals its earlier clone.
void change(ImageMod* m)
{
    // Adding, rather than toggling, gives a new value on each call: 3 becomes 3.125 and then 3.25,
    // so two changes in a row both differ from what the pipeline saw before.
    m->parameters[0]->asFloat()->value += 0.125f;
}

// ProcessingPipeline::render() is entered with renderLock held and releases it itself, so there is
// no unlock here. The context value and the geometry are set between taking the lock and
// rendering, where no other render can use them.
bool render(ProcessingPipeline& p, const Stack& stack, FloatImage* input, FloatImage* output,
            RenderGeometry* geometry = nullptr)
{
    p.renderLock.lock();
    p.contextValue = 0;
    // Cleared first, so that a geometry from an earlier render of the same pipeline does not carry
    // over into one that passes none.
    p.geometry = nullptr;
    if (geometry) {
        // The pipeline gets its own copy, and the mods see a pointer to that copy and not to the
        // caller's object.
        p.ownGeometry = *geometry;
        p.geometry = &p.ownGeometry;
    }
    return p.render(stack.list(), input, output);
}

// The reference result: a new pipeline with the cache switched off runs the whole list. It uses
// the stack's own mods and log, so it appends records; read or clear s.log before calling it when
// the renders are being checked.
FloatImage uncached(const Stack& stack, const FloatImage& input)
{
    ProcessingPipeline p(false);
    FloatImage out;
    render(p, stack, const_cast<FloatImage*>(&input), &out);
    return out;
}

// Takes the lock just to prove that it can and gives it back at once, so a following render() can
// lock it again.
bool renderLockIsFree(ProcessingPipeline& p)
{
    if (!p.renderLock.try_lock())
        return false;
    p.renderLock.unlock();
    return true;
}

} // namespace

// ---- the prefix cache ----

TEST(ProcessingPipelineTest, FirstRenderStoresNothingSecondStoresThirdRestores)
{
    // Five mods with values 1 to 5, of which m3 is changed between renders. The first render has
    // no earlier list to compare with, the second finds m3 to be the first difference and keeps
    // the image in front of it, and the third can start there.
    Stack s;
    FakeMod* mods[5];
    for (int i = 0; i < 5; ++i)
        mods[i] = s.add(s.mod("m" + std::to_string(i), float(i + 1)));
    // The number of unchanged mods at the front. The indices count from 0, so the kept image
    // belongs to index k - 1 = 2.
    const int k = 3;
    FloatImage input = makeTestImage(9, 6, 3);
    FloatImage out;
    ProcessingPipeline p(true);

    render(p, s, &input, &out);
    EXPECT_EQ(s.log->renders(), (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4"}));
    // -1 stands for no image: with nothing to compare against, the render cannot tell which mods
    // will stay as they are.
    EXPECT_EQ(p.storeIndex, -1);
    EXPECT_EQ(p.cachedIndex, -1);
    EXPECT_TRUE(p.isFinished());
    EXPECT_TRUE(renderLockIsFree(p));

    s.log->records.clear();
    mods[k]->setValue(10.0f);
    render(p, s, &input, &out);
    // Still all five: the change tells the pipeline where to keep an image, but there is none to
    // start from yet.
    EXPECT_EQ(s.log->renders(), (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4"}));
    EXPECT_EQ(p.storeIndex, k - 1);
    EXPECT_EQ(p.cachedIndex, k - 1);
    ASSERT_NE(p.cachedImage, nullptr);
    {
        // The kept image is the input after mods 0 .. k-1.
        Stack prefix;
        // The same values i + 1 as in the main stack, whose mods 0 to 2 are left unchanged
        // throughout the test.
        for (int i = 0; i < k; ++i)
            prefix.add(prefix.mod("m" + std::to_string(i), float(i + 1)));
        EXPECT_TRUE(sameImage(*p.cachedImage, uncached(prefix, input)));
    }
    // This renders s once more and so adds to its log, which is why the log is cleared before the
    // next check.
    EXPECT_TRUE(sameImage(out, uncached(s, input)));

    s.log->records.clear();
    mods[k]->setValue(11.0f);
    render(p, s, &input, &out);
    EXPECT_EQ(s.log->renders(), (std::vector<std::string>{"m3", "m4"}));
    // The first record belongs to m3, and its first sample is that of the kept image, so m3
    // started from there and not from the input. This has to be read before uncached() appends
    // more records.
    EXPECT_EQ(s.log->records[0].firstSample, p.cachedImage->data[0]);
    EXPECT_EQ(p.cachedIndex, k - 1);
    EXPECT_TRUE(sameImage(out, uncached(s, input)));

    // The same list again restores and renders the mods after the kept image again.
    s.log->records.clear();
    render(p, s, &input, &out);
    EXPECT_EQ(s.log->renders(), (std::vector<std::string>{"m3", "m4"}));
    EXPECT_TRUE(sameImage(out, uncached(s, input)));
}

TEST(ProcessingPipelineTest, InPlaceRenderRestoresToo)
{
    // With a null output the pipeline renders into the input image itself, so a restore has to put
    // the kept image into that same buffer.
    Stack s;
    FakeMod* last = nullptr;
    for (int i = 0; i < 4; ++i)
        last = s.add(s.mod("m" + std::to_string(i), float(i)));
    const FloatImage original = makeTestImage(7, 5, 4);
    ProcessingPipeline p(true);
    for (int run = 0; run < 3; ++run) {
        // The values 20, 21 and 22 make the last mod differ in each run, so run 1 keeps the image
        // after m2 and run 2 restores it.
        last->setValue(float(20 + run));
        // A fresh copy for each run, since the one before was overwritten with its result.
        FloatImage image(original);
        render(p, s, &image, nullptr);
        EXPECT_TRUE(sameImage(image, uncached(s, original))) << run;
    }
    EXPECT_EQ(p.cachedIndex, 2);
}

// An image past the size where copies stream around the caches, with rows that start off
// any vector boundary: the kept image still comes back bit for bit.
TEST(ProcessingPipelineTest, LargeImageRestoresExactly)
{
    // A row is 2401 x 3 floats, or 28812 bytes. That is no multiple of 16, so tightly packed rows
    // start at shifting offsets.
    Stack s;
    FakeMod* last = nullptr;
    for (int i = 0; i < 3; ++i)
        last = s.add(s.mod("m" + std::to_string(i), float(i + 1)));
    const FloatImage input = makeTestImage(2401, 2400, 3); // 69 MB
    FloatImage out;
    ProcessingPipeline p(true);
    for (int run = 0; run < 3; ++run) {
        last->setValue(float(10 + run));
        // Cleared inside the loop, so after it the log holds the third run alone.
        s.log->records.clear();
        render(p, s, const_cast<FloatImage*>(&input), &out);
    }
    EXPECT_EQ(s.log->renders(), (std::vector<std::string>{"m2"}));
    EXPECT_TRUE(sameImage(out, uncached(s, input)));
}

// Lists with masks, compounds at full and partial Amount, and a border: after the
// cache has been stored and restored, the image equals a render without cache.
struct ListCase {
    // Also used as the name of the generated test, so it must consist of letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    // Called once for the probe and once more for each changed mod, so it must build the same list
    // from scratch each time.
    std::function<void(Stack&)> build;
};

// GoogleTest finds this by argument-dependent lookup and prints the name. Without it a failure
// would show the raw bytes of the struct, so it has to stay in the namespace of the type.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class CachedEqualsUncached : public ::testing::TestWithParam<ListCase> {};

// For each leaf mod after the first, renders three times with that mod changed in between, then
// compares with a render that has no cache. The position of the change decides where the list is
// cut, so the loop tries the cuts before, between and behind masks and inside compounds.
TEST_P(CachedEqualsUncached, ForEveryChangedMod)
{
    // Built just to learn how many mods can be changed; it is not rendered.
    Stack probe;
    GetParam().build(probe);
    const size_t changeable = probe.changeable.size();
    // Starts at 1 because entry 0 is the mod "a". With that one changed there would be no
    // unchanged mod in front and nothing to keep.
    for (size_t c = 1; c < changeable; ++c) {
        SCOPED_TRACE("changed mod " + std::to_string(c));
        Stack s;
        GetParam().build(s);
        const FloatImage input = makeTestImage(12, 8, 3);
        // Rendered from a copy, so that the untouched input can show at the end whether the
        // pipeline wrote to its source.
        FloatImage image(input);
        FloatImage out;
        ProcessingPipeline p(true);
        render(p, s, &image, &out);
        // The first change makes the second render keep an image, and the second change makes the
        // third render restore it.
        change(s.changeable[c]);
        render(p, s, &image, &out);
        change(s.changeable[c]);
        s.log->records.clear();
        render(p, s, &image, &out);
        // The third render restored the kept image: the first mod "a" did not run again
        // (unless the border changed, which always renders everything).
        if (s.changeable[c]->kind() != KindBorder) {
            // The exact index depends on how the list expands, so the check asks just for some
            // kept image.
            EXPECT_GE(p.cachedIndex, 0);
            const std::vector<std::string> rendered = s.log->renders();
            EXPECT_TRUE(std::find(rendered.begin(), rendered.end(), "a") == rendered.end());
        }
        EXPECT_TRUE(sameImage(out, uncached(s, input)));
        EXPECT_TRUE(sameImage(image, input)); // the input is never written
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CachedEqualsUncached,
    ::testing::Values(
        ListCase{"Masks",
                 [](Stack& s) {
                     // The mask s1 belongs to b, s2 and s3 together belong to c, and d has none. A
                     // render resumed at c must still hand it both masks to match the uncached
                     // image.
                     s.add(s.mod("a", 3));
                     s.add(s.mask("s1", 0.8f));
                     s.add(s.mod("b", 5));
                     s.add(s.mask("s2", 0.5f));
                     s.add(s.mask("s3", 0.9f));
                     s.add(s.mod("c", 7));
                     s.add(s.mod("d", 2));
                 }},
        ListCase{"CompoundAtFullAmount",
                 [](Stack& s) {
                     // A compound at full Amount is replaced by its children, so this list runs as
                     // a, b, s, c, d and the cut can fall between the children.
                     s.add(s.mod("a", 3));
                     s.add(s.compound(1.0f, {s.mod("b", 4), s.mask("s", 0.7f), s.mod("c", 6)}));
                     s.add(s.mod("d", 1));
                 }},
        ListCase{"CompoundAtPartialAmount",
                 [](Stack& s) {
                     // Below full Amount the compound stays one entry, so a change to b or to c
                     // counts as a change of the whole compound and leaves just a unchanged in
                     // front of it.
                     s.add(s.mod("a", 3));
                     s.add(s.compound(0.99f, {s.mod("b", 4), s.mod("c", 6)}));
                     s.add(s.mod("d", 1));
                 }},
        ListCase{"MaskedCompound",
                 [](Stack& s) {
                     // The mask in front keeps the compound together even at full Amount, because
                     // the mask applies to the compound as a whole.
                     s.add(s.mod("a", 3));
                     s.add(s.mask("s", 0.6f));
                     s.add(s.compound(1.0f, {s.mod("b", 4), s.mod("c", 6)}));
                     s.add(s.mod("d", 1));
                 }},
        ListCase{"NestedCompounds",
                 [](Stack& s) {
                     // The outer compound dissolves and so does the one around e, while the one at
                     // 0.99 stays whole. The resulting order is a, b, the inner compound, e, f.
                     s.add(s.mod("a", 3));
                     s.add(s.compound(1.0f, {s.mod("b", 4),
                                             s.compound(0.99f, {s.mod("c", 6), s.mod("d", 2)}),
                                             s.compound(1.0f, {s.mod("e", 9)})}));
                     s.add(s.mod("f", 1));
                 }},
        ListCase{"Border",
                 [](Stack& s) {
                     s.add(s.mod("a", 3));
                     s.add(s.mod("b", 4));
                     s.add(s.mod("c", 5));
                     s.add(s.border("frame", 20));
                 }}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// After the cache holds the image after mod 2, each of these changes must render every
// mod again from the input.
struct InvalidationCase {
    const char* name;
    // May edit the stack or the input. Whatever it does, owned and changeable have to stay in
    // step, since changeable holds plain pointers into owned.
    std::function<void(Stack&, FloatImage&)> apply;
};

void PrintTo(const InvalidationCase& c, std::ostream* os) { *os << c.name; }

class RendersEverythingAgain : public ::testing::TestWithParam<InvalidationCase> {};

TEST_P(RendersEverythingAgain, AfterTheChange)
{
    // Four mods and a border. Changing m3 before the second and the third render leaves the image
    // after m2 as the kept one.
    Stack s;
    for (int i = 0; i < 4; ++i)
        s.add(s.mod("m" + std::to_string(i), float(i + 2)));
    s.add(s.border("frame", 10));
    FloatImage input = makeTestImage(10, 7, 3);
    FloatImage out;
    ProcessingPipeline p(true);
    render(p, s, &input, &out);
    change(s.changeable[3]);
    render(p, s, &input, &out);
    change(s.changeable[3]);
    render(p, s, &input, &out);
    // A precondition and not the subject of the test: without a kept image everything would run
    // again anyway and the checks below would pass for the wrong reason.
    ASSERT_EQ(p.cachedIndex, 2);

    GetParam().apply(s, input);
    s.log->records.clear();
    render(p, s, &input, &out);
    std::vector<std::string> all;
    // Collected after the change, so with the border removed four names are expected instead of
    // five. The list holds no compounds, so the top-level names are exactly the rendered ones.
    for (const auto& m : s.owned)
        all.push_back(m->name.c_str());
    EXPECT_EQ(s.log->renders(), all);
    EXPECT_TRUE(sameImage(out, uncached(s, input)));
    // The output still has the layout of the earlier renders, so this shows that it was laid out
    // anew for the changed input.
    EXPECT_EQ(out.fPixelWidth, input.fPixelWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RendersEverythingAgain,
    ::testing::Values(
        InvalidationCase{"FirstMod", [](Stack& s, FloatImage&) { change(s.changeable[0]); }},
        InvalidationCase{"Border", [](Stack& s, FloatImage&) { change(s.changeable[4]); }},
        InvalidationCase{"BorderRemoved",
                         [](Stack& s, FloatImage&) {
                             // Popping owned deletes the border, so its pointer has to leave
                             // changeable as well or it would dangle.
                             s.owned.pop_back();
                             s.changeable.pop_back();
                         }},
        InvalidationCase{"InputSize",
                         [](Stack&, FloatImage& input) { input.copyFrom(makeTestImage(11, 7, 3), true); }},
        InvalidationCase{"ChannelCount",
                         [](Stack&, FloatImage& input) { input.copyFrom(makeTestImage(10, 7, 4), true); }}),
    [](const ::testing::TestParamInfo<InvalidationCase>& info) { return std::string(info.param.name); });

TEST(ProcessingPipelineTest, AddingABorderClearsTheCache)
{
    // The four mods in front of the new border are the same as before, so a check of the prefix
    // alone would resume after m2. The expected count of five, four mods and the border, shows
    // that adding a border discards the kept image.
    Stack s;
    for (int i = 0; i < 4; ++i)
        s.add(s.mod("m" + std::to_string(i), float(i + 2)));
    FloatImage input = makeTestImage(10, 7, 3);
    FloatImage out;
    ProcessingPipeline p(true);
    for (int run = 0; run < 3; ++run) {
        change(s.changeable[3]);
        render(p, s, &input, &out);
    }
    ASSERT_EQ(p.cachedIndex, 2);
    s.add(s.border("frame", 10));
    s.log->records.clear();
    render(p, s, &input, &out);
    EXPECT_EQ(s.log->renders().size(), 5u);
    EXPECT_TRUE(sameImage(out, uncached(s, input)));
}

TEST(ProcessingPipelineTest, UncachedPipelineNeverKeepsAnImage)
{
    // The same rhythm of three changed renders that fills the cache elsewhere; with the cache off,
    // the three mods run in each of them.
    Stack s;
    FakeMod* last = nullptr;
    for (int i = 0; i < 3; ++i)
        last = s.add(s.mod("m" + std::to_string(i), float(i)));
    FloatImage input = makeTestImage(5, 5, 3);
    FloatImage out;
    ProcessingPipeline p(false);
    for (int run = 0; run < 3; ++run) {
        last->setValue(float(run));
        s.log->records.clear();
        render(p, s, &input, &out);
        EXPECT_EQ(s.log->renders().size(), 3u);
    }
    EXPECT_EQ(p.cachedIndex, -1);
    EXPECT_EQ(p.cachedImage, nullptr);
}

TEST(ProcessingPipelineTest, DropCacheForgetsTheKeptImage)
{
    // After three runs the image after m1 is kept. Once it is dropped, an unchanged list has to
    // run whole, where a surviving cache would have run just the last mod.
    Stack s;
    FakeMod* last = nullptr;
    for (int i = 0; i < 3; ++i)
        last = s.add(s.mod("m" + std::to_string(i), float(i)));
    FloatImage input = makeTestImage(5, 5, 3);
    FloatImage out;
    ProcessingPipeline p(true);
    for (int run = 0; run < 3; ++run) {
        last->setValue(float(run));
        render(p, s, &input, &out);
    }
    ASSERT_EQ(p.cachedIndex, 1);
    // dropCache() is called with the render lock held, like render(). Unlike render() it leaves
    // the lock to the caller, who must release it before the next render() helper call.
    p.renderLock.lock();
    p.dropCache();
    p.renderLock.unlock();
    EXPECT_EQ(p.cachedIndex, -1);
    s.log->records.clear();
    render(p, s, &input, &out);
    EXPECT_EQ(s.log->renders().size(), 3u);
}

// ---- stopping a render ----

// A second thread asks for the stop while mod m1 renders; m1 waits until the request is
// in, so the render meets it before m2 whatever the timing.
TEST(ProcessingPipelineTest, StopAndWaitEndsTheRenderBeforeTheNextModAndKeepsNothing)
{
    Stack s;
    FakeMod* mods[4];
    for (int i = 0; i < 4; ++i)
        mods[i] = s.add(s.mod("m" + std::to_string(i), float(i)));
    FloatImage input = makeTestImage(6, 4, 3);
    FloatImage out;
    ProcessingPipeline p(true);
    render(p, s, &input, &out);  // a first run, so the second one would store

    // Declared outside the hook so that the thread outlives it and can be joined after the render
    // has returned.
    std::thread stopper;
    // Runs on the rendering thread, inside m1. It refers to locals of this test and must be
    // cleared before the mods are rendered again, or it would start another stop.
    mods[1]->onRender = [&] {
        // stopAndWait() waits for the render to end, so it needs a thread of its own; called from
        // the hook it would wait for the very render it is blocking.
        stopper = std::thread([&] { p.stopAndWait(0.001f); });
        for (;;) {
            // The lock is scoped to one turn of the loop, so the other thread gets a chance to
            // take it and set the flag.
            std::lock_guard<std::mutex> state(p.stateLock);
            if (p.stopRequested)
                break;
        }
    };
    // Would make this render keep the image after m2, which shows below that a stopped render
    // leaves no image behind.
    mods[3]->setValue(9.0f);
    s.log->records.clear();
    EXPECT_FALSE(render(p, s, &input, &out));
    // Joined before the state is checked; destroying a thread that is still joinable would end the
    // program.
    stopper.join();
    // m1 finishes its own work, because the request is answered between mods and not in the middle
    // of one.
    EXPECT_EQ(s.log->renders(), (std::vector<std::string>{"m0", "m1"}));
    EXPECT_TRUE(p.isFinished());
    EXPECT_TRUE(p.wasStopped());
    EXPECT_EQ(p.cachedIndex, -1);
    EXPECT_TRUE(renderLockIsFree(p));

    // The next render runs whole again and may keep its image.
    mods[1]->onRender = nullptr;
    s.log->records.clear();
    EXPECT_TRUE(render(p, s, &input, &out));
    EXPECT_EQ(s.log->renders().size(), 4u);
    EXPECT_FALSE(p.wasStopped());
    EXPECT_TRUE(sameImage(out, uncached(s, input)));
}

TEST(ProcessingPipelineTest, StopAndWaitWithoutARenderReturnsAtOnce)
{
    Stack s;
    s.add(s.mod("m0", 1.0f));
    FloatImage input = makeTestImage(3, 3, 3);
    FloatImage out;
    ProcessingPipeline p(true);
    // With no render running there is nothing to wait for, and the request must not linger: the
    // next render runs in full and does not count as stopped.
    p.stopAndWait(10.0f);
    render(p, s, &input, &out);
    EXPECT_FALSE(p.wasStopped());
    EXPECT_EQ(s.log->renders().size(), 1u);
}

// ---- list expansion and masks ----

TEST(ProcessingPipelineTest, ExpandModList)
{
    // expandModList() puts the children in place of a compound, at any depth, if the compound is
    // enabled, at full Amount and not preceded by a mask. The four compounds here cover the
    // dissolving case and the three reasons to stay whole.
    Stack s;
    ImageMod* a = s.add(s.mod("a", 1));
    ImageModCompound* full = s.add(s.compound(1.0f, {s.mod("b", 1), s.compound(1.0f, {s.mod("c", 1)})}));
    ImageModCompound* partial = s.add(s.compound(0.99f, {s.mod("d", 1)}));
    ImageModCompound* disabled = s.add(s.compound(1.0f, {s.mod("e", 1)}));
    // Expanding a disabled compound would put its enabled child e into the list and render it.
    disabled->enabled = false;
    ImageMod* mask = s.add(s.mask("s", 1));
    ImageModCompound* masked = s.add(s.compound(1.0f, {s.mod("f", 1)}));

    GrowArray<ImageMod*> out;
    ProcessingPipeline::expandModList(s.list(), out);
    // Copied into a vector because that can be compared, and printed on failure, as a whole.
    std::vector<ImageMod*> got(out.items, out.items + out.count);
    std::vector<ImageMod*> expected = {a, full->children[0],
                                       static_cast<ImageModCompound*>(full->children[1])->children[0],
                                       partial, disabled, mask, masked};
    EXPECT_EQ(got, expected);
}

TEST(ProcessingPipelineTest, MasksOfAMod)
{
    // A mod takes the enabled masks that stand directly in front of it, back to the previous
    // ordinary mod: one gets s1, two gets s2 and s3, and none gets nothing because s4 is disabled.
    Stack s;
    s.add(s.mask("s1", 1));
    s.add(s.mod("one", 1));
    s.add(s.mask("s2", 1));
    s.add(s.mask("s3", 1));
    s.add(s.mod("two", 1));
    FakeSelector* off = s.add(s.mask("s4", 1));
    off->enabled = false;
    s.add(s.mod("none", 1));
    FloatImage input = makeTestImage(6, 4, 3);
    ProcessingPipeline p(true);
    render(p, s, &input, nullptr);
    for (const RenderRecord& r : s.log->records) {
        if (r.name == "one") {
            // A lone mask is handed over directly, and an array is used from two masks on, so a
            // mod has to look at the kind before it reads the mask.
            EXPECT_FALSE(r.maskIsArray);
            EXPECT_EQ(r.maskCount, 1);
        } else if (r.name == "two") {
            EXPECT_TRUE(r.maskIsArray);
            EXPECT_EQ(r.maskCount, 2);
        } else if (r.name == "none") {
            EXPECT_EQ(r.maskCount, 0);
        } else {
            // Masks render (their preview) without a mask.
            EXPECT_EQ(r.maskCount, 0) << r.name;
        }
    }
    // s4 is disabled: it does not render.
    EXPECT_EQ(s.log->renders(), (std::vector<std::string>{"s1", "one", "s2", "s3", "two", "none"}));
}

TEST(ProcessingPipelineTest, PassesContextAndGeometry)
{
    // One mod asks for two passes and the other is disabled, so two records are expected, both
    // from the first mod and told apart by their pass index 0 and 1.
    Stack s;
    FakeMod* twice = s.add(s.mod("twice", 1));
    twice->passes = 2;
    FakeMod* off = s.add(s.mod("off", 1));
    off->enabled = false;
    FloatImage input = makeTestImage(6, 4, 3);
    ProcessingPipeline p(false);
    RenderGeometry g;
    g.outputWidth = 600;
    render(p, s, &input, nullptr, &g);
    ASSERT_EQ(s.log->renders(), (std::vector<std::string>{"twice", "twice"}));
    EXPECT_EQ(s.log->records[0].passIndex, 0);
    EXPECT_EQ(s.log->records[1].passIndex, 1);
    // The mods are given the pipeline's copy, so the pointer differs from &g while the contents,
    // such as the width of 600, match.
    EXPECT_EQ(s.log->records[0].geometry, &p.ownGeometry);
    EXPECT_EQ(s.log->records[0].geometry->outputWidth, 600);
    EXPECT_EQ(s.log->records[0].contextValue, 0);
}

TEST(ProcessingPipelineTest, EmptyInputRendersNothingAndFinishes)
{
    // An early return has the same duties as a full render: the lock is released and the pipeline
    // reports that it has finished.
    Stack s;
    s.add(s.mod("m", 1));
    FloatImage empty;
    // Filled beforehand so that a write to the output, or a resize of it, would show in the
    // comparison with the copy.
    FloatImage out = makeTestImage(3, 3, 3);
    const FloatImage before(out);
    ProcessingPipeline p(true);
    render(p, s, &empty, &out);
    EXPECT_TRUE(s.log->records.empty());
    EXPECT_TRUE(p.isFinished());
    EXPECT_TRUE(renderLockIsFree(p));
    EXPECT_TRUE(sameImage(out, before));
}

// ---- the render lock on failure ----

TEST(ProcessingPipelineTest, OutOfMemoryReleasesTheLockAndDropsTheCache)
{
    // The cache is filled first, so the failure meets a pipeline that has an image to lose.
    Stack s;
    FakeMod* mods[4];
    for (int i = 0; i < 4; ++i)
        mods[i] = s.add(s.mod("m" + std::to_string(i), float(i)));
    FloatImage input = makeTestImage(8, 8, 3);
    FloatImage out;
    ProcessingPipeline p(true);
    for (int run = 0; run < 3; ++run) {
        mods[3]->setValue(float(run));
        render(p, s, &input, &out);
    }
    ASSERT_EQ(p.cachedIndex, 2);

    // This failure is handled inside render(): no exception reaches the test, in contrast to
    // throwKind 2 below.
    mods[3]->throwKind = 1;
    mods[3]->setValue(50);
    render(p, s, &input, &out);
    EXPECT_TRUE(renderLockIsFree(p));
    EXPECT_TRUE(p.isFinished());
    // Dropped even though m0 to m2 did not change, so the next render starts over from the input.
    EXPECT_EQ(p.cachedIndex, -1);

    // And the pipeline works on.
    mods[3]->throwKind = 0;
    s.log->records.clear();
    render(p, s, &input, &out);
    // Four and not one: the value of m3 is the same as in the failed run, but there is no kept
    // image left to resume from.
    EXPECT_EQ(s.log->renders().size(), 4u);
    EXPECT_TRUE(sameImage(out, uncached(s, input)));
}

TEST(ProcessingPipelineTest, OtherFailuresPropagateWithTheLockReleased)
{
    Stack s;
    FakeMod* m = s.add(s.mod("m", 1));
    m->throwKind = 2;
    FloatImage input = makeTestImage(4, 4, 3);
    ProcessingPipeline p(true);
    // Locked by hand because the test calls render() directly inside EXPECT_THROW, and render()
    // expects the lock to be held. It must have released it by the time the exception arrives
    // here.
    p.renderLock.lock();
    EXPECT_THROW(p.render(s.list(), &input, nullptr), std::runtime_error);
    EXPECT_TRUE(renderLockIsFree(p));
    EXPECT_TRUE(p.isFinished());
}

// ---- the analysis pre-pass ----

struct AnalysisCase {
    int width, height;
    float inputScale;
    int expectedWidth, expectedHeight;
    // The input scale times the reduction of the width: 500 x 1000 at scale 2 becomes 100 x 200,
    // so 2 x 500 / 100 = 10. For 10 x 10000 the width drops from 10 to 1, giving 10, although the
    // height is reduced by 50.
    float expectedScale;
};

void PrintTo(const AnalysisCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class AnalysisImage : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisImage, SizeAndScale)
{
    const AnalysisCase c = GetParam();
    int aw = 0, ah = 0;
    // Limits the longer side to 200 and keeps the ratio, so 1000 x 500 gives 200 x 100. Smaller
    // images keep their size, and a side that would round down to nothing stays at 1, as in 10000
    // x 10 to 200 x 1.
    ProcessingPipeline::analysisSize(c.width, c.height, aw, ah);
    EXPECT_EQ(aw, c.expectedWidth);
    EXPECT_EQ(ah, c.expectedHeight);

    Stack s;
    FakeMod* analysing = s.add(s.mod("measure", 1));
    analysing->analysing = true;
    FloatImage input = makeTestImage(c.width, c.height, 3);
    input.scale = c.inputScale;
    ProcessingPipeline p(false);
    render(p, s, &input, nullptr);
    ASSERT_EQ(s.log->analyses().size(), 1u);
    // The analysis is a pass ahead of the rendering, so its record comes first.
    const RenderRecord& r = s.log->records[0];
    EXPECT_TRUE(r.analysis);
    EXPECT_EQ(r.width, c.expectedWidth);
    EXPECT_EQ(r.height, c.expectedHeight);
    EXPECT_FLOAT_EQ(r.scale, c.expectedScale);
    EXPECT_EQ(r.geometry, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AnalysisImage,
    ::testing::Values(AnalysisCase{1000, 500, 1.0f, 200, 100, 5.0f},
                      AnalysisCase{500, 1000, 2.0f, 100, 200, 10.0f},
                      AnalysisCase{150, 100, 1.5f, 150, 100, 1.5f},
                      AnalysisCase{64, 64, 1.0f, 64, 64, 1.0f},
                      // Small sizes whose single-precision ratio would drop a row or column.
                      AnalysisCase{47, 15, 1.0f, 47, 15, 1.0f},
                      AnalysisCase{16, 164, 1.0f, 16, 164, 1.0f},
                      AnalysisCase{200, 7, 1.0f, 200, 7, 1.0f},
                      // A very wide or tall photo still gets one row or column.
                      AnalysisCase{10000, 10, 1.0f, 200, 1, 50.0f},
                      AnalysisCase{10, 10000, 1.0f, 1, 200, 10.0f}));

TEST(ProcessingPipelineTest, AnalysisUsesTheGeometryImageAndSkipsSelectorsAndDisabled)
{
    // A single mod that asks for the analysis is enough to start the pass, and then "plain", which
    // did not ask, is analysed too. The mask and the disabled mod are left out.
    Stack s;
    FakeMod* first = s.add(s.mod("first", 1));
    first->analysing = true;
    s.add(s.mask("mask", 1));
    FakeMod* off = s.add(s.mod("off", 1));
    off->enabled = false;
    s.add(s.mod("plain", 1));
    FloatImage input = makeTestImage(40, 30, 3);
    // Its size differs from that of the input, so the recorded 17 x 9 tells which of the two
    // images was analysed.
    FloatImage ready = makeTestImage(17, 9, 3);
    RenderGeometry g;
    g.analysisImage = &ready;
    ProcessingPipeline p(false);
    render(p, s, &input, nullptr, &g);
    EXPECT_EQ(s.log->analyses(), (std::vector<std::string>{"first", "plain"}));
    EXPECT_EQ(s.log->records[0].width, 17);
    EXPECT_EQ(s.log->records[0].height, 9);
    EXPECT_EQ(ready.width, 17); // the caller's image stays the caller's
}

TEST(ProcessingPipelineTest, ModListNeedsAnalysis)
{
    // Goes from an empty list to one mod that does not ask and then to one that does: a single
    // asking mod turns the answer to true.
    Stack s;
    EXPECT_FALSE(modListNeedsAnalysis(s.list()));
    s.add(s.mod("a", 1));
    EXPECT_FALSE(modListNeedsAnalysis(s.list()));
    FakeMod* b = s.add(s.mod("b", 1));
    b->analysing = true;
    EXPECT_TRUE(modListNeedsAnalysis(s.list()));
}

// ---- display conversions ----

namespace {

// Fixes the display profile so the results do not depend on the monitor of the machine. The
// override outlives the test object, so TearDown() must take it back or later tests would inherit
// it.
class DisplayConversion : public ::testing::Test {
protected:
    void SetUp() override { overrideDisplayProfileForTesting(builtInSrgbProfile()); }
    void TearDown() override { overrideDisplayProfileForTesting(std::nullopt); }
};

} // namespace

TEST_F(DisplayConversion, CopyToQImageShiftsClipsAndClamps)
{
    // Drawn at offset (1, 1) into a 3 x 3 target, the 3 x 2 image has its columns 0 and 1 land at
    // x = 1 and 2, and its rows at y = 1 and 2.
    FloatImage image(3, 2, 4);
    const float samples[] = {300, -5, std::numeric_limits<float>::quiet_NaN(), 128,
                             10.9f, 20, 30, 255,
                             1, 2, 3, 0,
                             40, 50, 60, 999,
                             70, 80, 90, -3,
                             100, 110, 120, 77};
    std::copy(samples, samples + 24, image.data);
    QImage target(3, 3, QImage::Format_ARGB32);
    // A recognisable colour, so that pixels outside the drawn area can be seen to keep their
    // value.
    target.fill(0x01020304u);
    // No manager is passed, so the samples are clamped and packed without a colour conversion.
    copyFloatImageToQImage(image, target, 1, 1, nullptr);
    EXPECT_EQ(target.pixel(0, 0), 0x01020304u);
    EXPECT_EQ(target.pixel(0, 1), 0x01020304u); // column 0 is left of the offset
    EXPECT_EQ(target.pixel(1, 1), 0x80ff0000u); // 300 -> 255, -5 -> 0, NaN -> 0, alpha 128
    EXPECT_EQ(target.pixel(2, 1), 0xff0a141eu); // truncated
    EXPECT_EQ(target.pixel(1, 2), 0xff28323cu); // alpha 999 shows as 255
    // The colours 70, 80 and 90 survive an alpha of 0 because Format_ARGB32 is not premultiplied.
    EXPECT_EQ(target.pixel(2, 2), 0x0046505au); // alpha -3 shows as 0
    // The third column of the image falls outside the target and is dropped.
}

TEST_F(DisplayConversion, RowConversionsMatchTheManagerOnIntegerImages)
{
    // Sends the same samples through the float conversion and through the manager's integer
    // images, at both depths, and expects equal results.
    DMColorManager manager(DMColorManager::ProfileAdobeRgb, nullptr);
    // Without a working profile the comparison below would say nothing about the conversion.
    ASSERT_TRUE(manager.valid);
    const FloatImage original = makeTestImage(40, 3, 4);

    FloatImage eight(original);
    convertFloatImageToDisplay(eight, manager, false);
    IntImage bytes(40, 3, IntImage::RGBA, IntImage::Depth8);
    for (size_t i = 0; i < original.sampleCount(); ++i)
        bytes.data8()[i] = uint8_t(original.data[i]);
    convertToDisplayProfile(bytes, manager);
    for (size_t i = 0; i < original.sampleCount(); ++i) {
        if (i % 4 == 3)
            EXPECT_EQ(eight.data[i], original.data[i]); // alpha untouched
        else
            EXPECT_EQ(eight.data[i], float(bytes.data8()[i])) << i;
    }

    FloatImage sixteen(original);
    convertFloatImageToDisplay(sixteen, manager, true);
    IntImage words(40, 3, IntImage::RGBA, IntImage::Depth16);
    // 257 is 65535 / 255, so it spreads 0..255 over the full 16-bit range: 100 becomes 25700. The
    // factor 0.0038910506 in the check below is 1 / 257 and leads back.
    for (size_t i = 0; i < original.sampleCount(); ++i)
        words.data16()[i] = uint16_t(original.data[i] * 257.0f);
    convertToDisplayProfile(words, manager);
    for (size_t i = 0; i < original.sampleCount(); ++i)
        if (i % 4 != 3)
            EXPECT_EQ(sixteen.data[i], float(words.data16()[i]) * 0.0038910506f) << i;

    // The manager's row transform is what copyFloatImageToQImage applies too.
    QImage viaManager(40, 3, QImage::Format_ARGB32);
    QImage viaRows(40, 3, QImage::Format_ARGB32);
    // Here the copy converts the original on the way, while the next line copies samples that were
    // converted before and passes no manager. Equal images mean that the conversion was applied
    // exactly once in both.
    copyFloatImageToQImage(original, viaManager, 0, 0, &manager);
    copyFloatImageToQImage(eight, viaRows, 0, 0, nullptr);
    EXPECT_EQ(viaManager, viaRows);
}

TEST_F(DisplayConversion, NonConvertingKindsLeaveTheImage)
{
    // Both kinds have to return the samples bit for bit, not merely close to them.
    const FloatImage original = makeTestImage(9, 4, 3);
    for (int kind : {DMColorManager::ProfileNone, DMColorManager::ProfileDisplay}) {
        DMColorManager manager(kind, nullptr);
        FloatImage image(original);
        convertFloatImageToDisplay(image, manager, false);
        EXPECT_TRUE(sameImage(image, original));
    }
}

TEST_F(DisplayConversion, OneRowEqualsParallelRows)
{
    // A single row leaves nothing to divide among threads, so it serves as the reference for
    // twenty copies of itself converted together.
    DMColorManager manager(DMColorManager::ProfileRec709, nullptr);
    FloatImage row = makeTestImage(50, 1, 3);
    FloatImage tall(50, 20, 3);
    // 150 is 50 pixels of 3 floats.
    for (int y = 0; y < 20; ++y)
        std::copy(row.row(0), row.row(0) + 150, tall.row(y));
    for (bool high : {false, true}) {
        // Fresh copies for each depth, because the conversion works in place.
        FloatImage a(row);
        FloatImage b(tall);
        convertFloatImageToDisplay(a, manager, high);
        convertFloatImageToDisplay(b, manager, high);
        for (int y = 0; y < 20; ++y)
            EXPECT_TRUE(std::equal(a.row(0), a.row(0) + 150, b.row(y))) << y;
    }
}
