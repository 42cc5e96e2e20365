// One thumbnail of the preset chooser: what it renders, what a stop drops, and that a
// stop or a release never leaves another thumbnail with a half-made picture.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include "desktop_only/DMImageWithProcessing.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "tests/dunmarrow_std_core/graphics/FakeMods.h"
#include "tests/support/ViewerSupport.h"

namespace {

FloatImage grey(int width, int height, float value)
{
    FloatImage image(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                image.pixelAt(x, y)[k] = value;
    return image;
}

struct Owned {
    std::unique_ptr<ImageMod> mod;
    GrowArray<ImageMod*> list() const
    {
        GrowArray<ImageMod*> l;
        l.push(mod.get());
        return l;
    }
};

}  // namespace

TEST(DMImageWithProcessingTest, RendersTheModsAtItsOwnSizeAndAStopDropsThePicture)
{
    FloatImage source = grey(60, 40, 100.0f);
    ProcessingPipeline pipeline(true);
    DMImageWithProcessing thumbnail(nullptr, &source, false, &pipeline, false);
    thumbnail.resize(30, 20);
    Owned fake{std::make_unique<FakeMod>("add", 10.0f)};
    thumbnail.startProcessing(fake.list());
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return thumbnail.state() == DMImageWithProcessing::Done; }));
    const QImage picture = thumbnail.displayImage();
    ASSERT_EQ(picture.size(), QSize(30, 20));
    // 100 * 0.75 + 10 + x * 0.01 at x = 0.
    EXPECT_EQ(qRed(picture.pixel(0, 0)), 85);

    thumbnail.stopProcessing();
    EXPECT_EQ(thumbnail.state(), DMImageWithProcessing::Idle);
    EXPECT_TRUE(thumbnail.displayImage().isNull());
}

TEST(DMImageWithProcessingTest, WithoutASourceOrAPipelineNothingIsRendered)
{
    FloatImage source = grey(10, 10, 50.0f);
    ProcessingPipeline pipeline(true);
    Owned fake{std::make_unique<FakeMod>("add", 1.0f)};
    DMImageWithProcessing noSource(nullptr, nullptr, false, &pipeline, false);
    DMImageWithProcessing noPipeline(nullptr, &source, false, nullptr, false);
    for (DMImageWithProcessing* t : {&noSource, &noPipeline}) {
        t->resize(10, 10);
        EXPECT_FALSE(t->process(fake.list(), true));
        EXPECT_EQ(t->state(), DMImageWithProcessing::Idle);
        EXPECT_TRUE(t->displayImage().isNull());
    }
}

// The pipeline is shared: releasing one thumbnail while another renders must not stop
// that render, or the other would show a half-processed preset as if it were done.
TEST(DMImageWithProcessingTest, ReleasingOneThumbnailLetsTheOtherFinishItsRender)
{
    FloatImage source = grey(40, 20, 100.0f);
    ProcessingPipeline pipeline(true);
    DMImageWithProcessing done(nullptr, &source, false, &pipeline, false);
    DMImageWithProcessing busy(nullptr, &source, false, &pipeline, false);
    done.resize(40, 20);
    busy.resize(40, 20);
    Owned fast{std::make_unique<FakeMod>("add", 10.0f)};
    ASSERT_TRUE(done.process(fast.list(), true));

    std::atomic<bool> inFirst{false};
    auto first = std::make_unique<FakeMod>("slow", 1.0f);
    first->onRender = [&] {
        inFirst = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    };
    auto second = std::make_unique<FakeMod>("second", 20.0f);
    GrowArray<ImageMod*> list;
    list.push(first.get());
    list.push(second.get());
    busy.startProcessing(list);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return inFirst.load(); }));
    done.stopProcessingInBackground();
    ASSERT_TRUE(testsupport::runEventsUntil([&] {
        return busy.state() == DMImageWithProcessing::Done && done.state() == DMImageWithProcessing::Idle;
    }));
    // Both mods ran: (100 * 0.75 + 1) * 0.75 + 20 = 77.
    EXPECT_EQ(qRed(busy.displayImage().pixel(0, 0)), 77);
}

// A stop asked for after a start wins even when its thread runs first, and deleting a
// thumbnail waits for the threads that still refer to it.
TEST(DMImageWithProcessingTest, AStopAfterAStartWinsAndDeletionWaitsForTheThreads)
{
    FloatImage source = grey(20, 20, 100.0f);
    ProcessingPipeline pipeline(true);
    Owned fake{std::make_unique<FakeMod>("add", 5.0f)};
    for (int round = 0; round < 20; ++round) {
        auto thumbnail = std::make_unique<DMImageWithProcessing>(nullptr, &source, false, &pipeline, false);
        thumbnail->resize(20, 20);
        thumbnail->startProcessing(fake.list());
        thumbnail->stopProcessingInBackground();
        if (round % 2 == 0) {
            ASSERT_TRUE(testsupport::runEventsUntil([&] { return thumbnail->state() == DMImageWithProcessing::Idle; })) << round;
            // Whichever thread ran first, no picture is left behind.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_TRUE(thumbnail->displayImage().isNull()) << round;
        }
        thumbnail.reset();
    }
    EXPECT_TRUE(pipeline.isFinished());
}
