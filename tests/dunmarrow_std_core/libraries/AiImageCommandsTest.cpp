// The AI commands' model side: target sizes, the crop bake, the half-size denoise round
// trip, and the workers' verdicts over the generated test models.

#include <gtest/gtest.h>

#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "dunmarrow_std_core/libraries/AiImageCommands.h"
#include "tests/support/OnnxTestSupport.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// One row of the size table: the source size d x e and the factor (twoX for 2X, otherwise 4X),
// then the expected answer. The zeros in the refused rows are fillers, since sizes are compared
// only for accepted targets.
struct TargetCase {
    int d, e;
    bool twoX;
    int width, height;
    bool refused;
};

TEST(AiImageCommands, TargetSizesFollowTheFactorAndTheLimit)
{
    // The longer side is capped at 10000 and the other follows the proportions, truncated. 3000 x
    // 2000 at 4X would be 12000 x 8000, so it becomes 10000 x 6666 (6666.67 cut). 9999 x 100 at 2X
    // passes the cap on width alone and ends at 10000 x 100. A source with a side already at 10000
    // is refused, as is one with a side of zero.
    const TargetCase cases[] = {
        {3000, 2000, true, 6000, 4000, false},
        {3000, 2000, false, 10000, 6666, false},
        {9999, 100, true, 10000, 100, false},
        {100, 9999, true, 100, 10000, false},     // the height limit: w = trunc(d / e x M)
        {2000, 3000, false, 6666, 10000, false},
        {4000, 4000, false, 10000, 10000, false},
        {1800, 900, true, 3600, 1800, false},
        {10000, 50, true, 0, 0, true},
        {50, 10000, false, 0, 0, true},
        {12000, 8000, true, 0, 0, true},
        {0, 100, true, 0, 0, true},
    };
    for (const TargetCase& c : cases) {
        const UpscaleTarget t = upscaleTargetSize(c.d, c.e, c.twoX);
        EXPECT_EQ(t.refused, c.refused) << c.d << " x " << c.e;
        if (!c.refused) {
            EXPECT_EQ(t.width, c.width) << c.d << " x " << c.e << (c.twoX ? " 2X" : " 4X");
            EXPECT_EQ(t.height, c.height) << c.d << " x " << c.e << (c.twoX ? " 2X" : " 4X");
        }
    }
}

TEST(AiImageCommands, CropIsBakedForAnyMarginOrAnAngle)
{
    // No margins and a zero angle is the one case here that leaves the photo unbaked. A negative
    // angle counts as much as a positive one, and one pixel on a single side is enough.
    EXPECT_FALSE(upscaleBakesCrop(PixelInsets{}, 0.0f));
    EXPECT_TRUE(upscaleBakesCrop(PixelInsets{}, 3.5f));
    EXPECT_TRUE(upscaleBakesCrop(PixelInsets{}, -0.25f));
    EXPECT_TRUE(upscaleBakesCrop(PixelInsets{0, 0, 0, 1}, 0.0f));
    EXPECT_TRUE(upscaleBakesCrop(PixelInsets{1, 0, 0, 0}, 0.0f));
}

TEST(AiImageCommands, UpscaleSourceIsTheCroppedPart)
{
    const IntImage photo = patternedRgb8(2000, 1000);
    IntImage source = emptyRgb8();
    // The first two insets come off the width and the last two off the height: 2000 - 200 = 1800
    // and 1000 - 100 = 900.
    makeUpscaleSource(photo, PixelInsets{100, 100, 50, 50}, 0.0f, source);
    ASSERT_EQ(source.width, 1800);
    ASSERT_EQ(source.height, 900);
    EXPECT_EQ(source.format, IntImage::RGB);
    EXPECT_EQ(source.depth, IntImage::Depth8);
    // Two opposite corners and the middle catch a shifted origin as well as a wrong extent: source
    // (1799, 899) has to be photo (1899, 949).
    for (const auto& [x, y] : {std::pair{0, 0}, {1799, 899}, {900, 450}})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(sample8(source, x, y, c), sample8(photo, x + 100, y + 50, c)) << x << "," << y;

    // Straightened without margins: still the photo's size, but no longer the same pixels.
    IntImage rotated = emptyRgb8();
    makeUpscaleSource(photo, PixelInsets{}, 5.0f, rotated);
    EXPECT_EQ(rotated.width, 2000);
    EXPECT_EQ(rotated.height, 1000);
    EXPECT_NE(sample8(rotated, 10, 10, 0), sample8(photo, 10, 10, 0));

    IntImage plain = emptyRgb8();
    makeUpscaleSource(photo, PixelInsets{}, 0.0f, plain);
    // With nothing to crop or turn, even the last sample of the far corner has to come through
    // unchanged.
    EXPECT_EQ(sample8(plain, 1999, 999, 2), sample8(photo, 1999, 999, 2));
}

TEST(AiImageCommands, ResultWiderThanTheTargetIsResampled)
{
    IntImage wide = patternedRgb8(400, 200);
    // 400 is wider than the target's 300, so the picture is brought to exactly the target size.
    fitUpscaleResult(wide, UpscaleTarget{300, 150, false});
    EXPECT_EQ(wide.width, 300);
    EXPECT_EQ(wide.height, 150);

    IntImage narrow = patternedRgb8(200, 100);
    // A result narrower than the target keeps its own size; it is not stretched up to 300 x 150.
    fitUpscaleResult(narrow, UpscaleTarget{300, 150, false});
    EXPECT_EQ(narrow.width, 200);
    EXPECT_EQ(narrow.height, 100);
}

TEST(AiImageCommands, ProgressTexts)
{
    EXPECT_EQ(upscaleProgressText(0), "AI Upscaling, 0% done...");
    EXPECT_EQ(upscaleProgressText(40), "AI Upscaling, 40% done...");
    EXPECT_EQ(denoiseProgressText(100), "AI Denoising, 100% done...");
}

TEST(AiImageCommands, ModelPathLiesBesideTheProgram)
{
    const std::string path = aiModelPath();
    // Only the text of the path is compared; the test itself opens no file there.
    EXPECT_EQ(path, executableFolder() + "/Resources/ai_models/upscaler.onnx");
}

// Runs the worker as the commands do: on a detached thread, waiting for progress 100.
template <typename Worker>
void runDetached(Worker worker, const std::string& model, const IntImage& source, IntImage& result,
                 AiRunState& state, int maximum = kAiMaximumDimension)
{
    // All but the worker is captured by reference, so the model path, the images and the state
    // must outlive the background run. Waiting below until progress reads 100 is what keeps them
    // alive, including a temporary path passed in by the caller.
    runInBackground([&, worker] { worker(model, source, result, maximum, state); });
    // There is no time limit, so a worker has to store 100 on every way out, failures and cancels
    // included, or this loop never ends.
    while (state.progress.load() < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(AiImageCommands, UpscaleWorkerEnlargesThroughTheModel)
{
    const IntImage source = patternedRgb8(300, 200);
    IntImage result = emptyRgb8();
    AiRunState state;
    runDetached(upscaleWorker, testModel("up2_d2s.onnx"), source, result, state);
    // The sizes are asserted before any sample is read, because reading (599, 399) from a smaller
    // picture would go outside its buffer.
    ASSERT_TRUE(aiRunSucceeded(state, result)) << state.error;
    ASSERT_EQ(result.width, 600);
    ASSERT_EQ(result.height, 400);
    // Each source pixel becomes a 2 x 2 block, so integer halving finds the origin: (301, 177)
    // comes from (150, 88).
    for (const auto& [x, y] : {std::pair{0, 0}, {599, 399}, {301, 177}})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(sample8(result, x, y, c), sample8(source, x / 2, y / 2, c)) << x << "," << y;
}

// The model counts its tiles up to 100 while the worker still has the model to destroy
// and its verdict to write; the command may let the state go once progress reads 100. So
// the tile count must never be what the command waits on: a watcher sees progress jump
// from 0 straight to 100, and by then the verdict and the whole picture are there.
TEST(AiImageCommands, ProgressReaches100OnlyAfterTheWorkerIsDone)
{
    const IntImage source = patternedRgb8(700, 500);  // 3 x 2 tiles
    IntImage result = emptyRgb8();
    AiRunState state;
    std::atomic<bool> started{false};
    runInBackground([&] {
        started.store(true);
        upscaleWorker(testModel("up2_d2s.onnx"), source, result, kAiMaximumDimension, state);
    });
    // Waits for the thread to be running, so that the polling below overlaps the run as far as
    // possible.
    while (!started.load())
        std::this_thread::yield();
    int between = 0;
    int32_t seen = 0;
    while ((seen = state.progress.load()) < 100) {
        // Counts the polls that saw a value other than 0 while the run was unfinished. The loop
        // yields instead of sleeping, to have a better chance of catching a short-lived value.
        if (seen != 0)
            ++between;
        std::this_thread::yield();
    }
    EXPECT_EQ(between, 0) << "progress took a tile's percentage";
    // Nothing joins the thread, so reading 100 is all that orders these reads after the worker's
    // writes.
    EXPECT_TRUE(state.ok) << state.error;
    EXPECT_EQ(state.tilePercent.load(), 100);
    ASSERT_EQ(result.width, 1400);
    ASSERT_EQ(result.height, 1000);
    // The bottom right pixel belongs to the last tile, so it shows that the picture is complete
    // and not just sized.
    EXPECT_EQ(sample8(result, 1399, 999, 0), sample8(source, 699, 499, 0));
}

TEST(AiImageCommands, UpscaleWorkerKeepsWithinTheMaximum)
{
    const IntImage source = patternedRgb8(300, 150);
    IntImage result = emptyRgb8();
    AiRunState state;
    // Enlarged four times the source would be 1200 x 600, past the maximum of 1000 given here. The
    // result has to shrink to 1000 x 500, which keeps the 2:1 proportions.
    runDetached(upscaleWorker, testModel("up4.onnx"), source, result, state, 1000);
    ASSERT_TRUE(aiRunSucceeded(state, result)) << state.error;
    EXPECT_EQ(result.width, 1000);
    EXPECT_EQ(result.height, 500);
}

TEST(AiImageCommands, DenoiseRoundTripsThroughTheHalfImage)
{
    const IntImage full = patternedRgb8(1001, 601);
    IntImage half = emptyRgb8();
    // Halving drops the odd pixel: 1001 / 2 = 500 and 601 / 2 = 300.
    makeDenoiseHalf(full, half);
    ASSERT_EQ(half.width, 500);
    ASSERT_EQ(half.height, 300);

    // The result starts out as the full photo, so the 1000 x 600 expected below can only come from
    // the worker replacing it.
    IntImage result = full;
    AiRunState state;
    runDetached(denoiseWorker, testModel("up2_d2s.onnx"), half, result, state);
    ASSERT_TRUE(aiRunSucceeded(state, result)) << state.error;
    EXPECT_EQ(result.width, 1000);
    EXPECT_EQ(result.height, 600);

    IntImage output = emptyRgb8();
    // Doubling the half gives 1000 x 600, one short on both sides; this step restores the photo's
    // exact size.
    fitDenoiseResult(result, full.width, full.height, output);
    EXPECT_EQ(output.width, 1001);
    EXPECT_EQ(output.height, 601);
}

TEST(AiImageCommands, IdentityDenoiseOfAFlatPhotoKeepsItsPixels)
{
    IntImage full(640, 480, IntImage::RGB, IntImage::Depth8);
    // A flat colour loses nothing when it is halved and enlarged again, so the result can be
    // compared byte for byte. A patterned photo would lose detail on the way.
    full.fill(BlendColor(0.2, 0.4, 0.6, 1.0), false);
    IntImage half = emptyRgb8();
    makeDenoiseHalf(full, half);
    IntImage result = full;
    AiRunState state;
    runDetached(denoiseWorker, testModel("identity.onnx"), half, result, state);
    ASSERT_TRUE(aiRunSucceeded(state, result)) << state.error;
    IntImage output = emptyRgb8();
    fitDenoiseResult(result, full.width, full.height, output);
    // Equal byte counts are asserted first so that memcmp stays inside both buffers.
    ASSERT_EQ(output.byteCount(), full.byteCount());
    EXPECT_EQ(0, std::memcmp(output.data8(), full.data8(), full.byteCount()));
}

// A failure must not look like success: neither an empty upscale nor a denoise result that
// still holds the full photo, nor a photo composited up to the tile that failed.
struct FailureCase {
    const char* model;
    bool missing;
};

TEST(AiImageCommands, FailedRunsAreNotSuccesses)
{
    const FailureCase cases[] = {
        {"no_such_model.onnx", true},
        {"two_ch.onnx", false},
        {"fixed100.onnx", false},
        {"fail_bright.onnx", false},
    };
    // Dark but for the last tile's columns: the fail-on-bright model passes the first tile
    // and fails on a later one.
    IntImage source = patternedRgb8(600, 300);
    // Columns from 500 on hold 250 and the others at most 99, so only tiles reaching the right
    // edge are bright.
    for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    source.data8()[source.pixelIndex(x, y) * 3 + size_t(ch)] =
                        uint8_t(x >= 500 ? 250 : (x + y) % 100);
    for (const FailureCase& c : cases) {
        for (bool denoise : {false, true}) {
            // Denoise starts with a full picture in the result, so a check for a non-empty result
            // alone would take its failure for a success.
            IntImage result = denoise ? source : emptyRgb8();
            AiRunState state;
            runDetached(denoise ? denoiseWorker : upscaleWorker, testModel(c.model), source, result, state);
            EXPECT_EQ(state.progress.load(), 100) << c.model;
            EXPECT_FALSE(state.ok) << c.model;
            EXPECT_FALSE(aiRunSucceeded(state, result)) << c.model << (denoise ? " denoise" : " upscale");
            EXPECT_EQ(state.modelMissing, c.missing) << c.model;
            // A missing model is reported by its flag with no error text; the other failures leave
            // the flag clear and must bring a text.
            EXPECT_EQ(state.error.empty(), c.missing) << c.model << ": " << state.error;
        }
    }
}

TEST(AiImageCommands, AModelPathThatIsNoRegularFileCountsAsMissing)
{
    testsupport::TempFolder folder;
    const std::string fifo = folder / "upscaler.onnx";
    // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never reaches an
    // end, so a worker that simply read the path could hang on either.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const IntImage source = patternedRgb8(40, 30);
    for (const std::string& model : {fifo, std::string("/dev/zero"), folder.path()}) {
        IntImage result = emptyRgb8();
        AiRunState state;
        runInBackground([&] { upscaleWorker(model, source, result, kAiMaximumDimension, state); });
        // Gives the worker about five seconds (500 x 10 ms) instead of using runDetached, whose
        // wait has no limit.
        for (int i = 0; i < 500 && state.progress.load() < 100; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (state.progress.load() < 100) {
            ADD_FAILURE() << "the worker blocked on " << model;
            // Opening the write end releases a reader stuck on the FIFO, and closing it gives that
            // reader end of file. O_NONBLOCK makes the open fail at once if no reader is there.
            const int fd = ::open(model.c_str(), O_WRONLY | O_NONBLOCK); // ends the read
            if (fd >= 0)
                ::close(fd);
            // The thread still refers to this round's result and state, so the round must not end
            // before the worker does.
            while (state.progress.load() < 100)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(state.modelMissing) << model;
        EXPECT_FALSE(aiRunSucceeded(state, result)) << model;
    }
}

TEST(AiImageCommands, CancelStopsAfterATileAndIsNotASuccess)
{
    const IntImage source = patternedRgb8(1200, 800);
    IntImage result = emptyRgb8();
    AiRunState state;
    // Set before the run starts, so the outcome does not depend on how fast the tiles go.
    state.cancel.store(true);
    runDetached(upscaleWorker, testModel("up2_d2s.onnx"), source, result, state);
    EXPECT_EQ(state.progress.load(), 100);
    // A cancelled run still reaches 100 and leaves no error text, yet it must not pass for a
    // finished one.
    EXPECT_TRUE(state.error.empty()) << state.error;
    EXPECT_FALSE(aiRunSucceeded(state, result));
}

} // namespace
