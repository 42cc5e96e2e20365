// The legacy effects' pixel loops run their row blocks on several threads at once: each
// check holds the first thread that arrives until a second one is inside the same render.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/styles/ImageModTint.h"
#include "mods/styles/LegacySupport.h"
#include "platform/Parallel.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

// Records the threads that enter a loop body; the first visit of each thread waits until
// two threads have entered. A loop that runs on one thread never lets the first one go: it
// gives up after a minute and the check fails.
class Meeting {
public:
    void arrive()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!threads.insert(std::this_thread::get_id()).second)
            return;
        changed.notify_all();
        if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return threads.size() >= 2; }))
            alone = true;
    }
    bool met()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return threads.size() >= 2 && !alone;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
    bool alone = false;
};

class LegacyParallel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (platform::hardwareConcurrency() < 2)
            GTEST_SKIP() << "the machine reports one thread";
    }
};

TEST_F(LegacyParallel, TheColourEffectsLoopRunsRowBlocksAtTheSameTime)
{
    ImageModTint tint(0.5f, ColorRGBA(200.0f, 40.0f, 10.0f, 255.0f));
    FloatImage image(640, 480, 3);
    image.setAllSamples(100.0f);
    Meeting meeting;
    legacy::forEachColouredPixel(tint, image, true, [&](float*, float, const float*) { meeting.arrive(); });
    EXPECT_TRUE(meeting.met());
}

struct MaskedCase {
    std::string what;
    std::function<ImageMod*()> make;
};

// The effects that read the mask pixel by pixel, so the mask sees which threads render.
TEST_F(LegacyParallel, TheMaskedLegacyRendersRunRowBlocksAtTheSameTime)
{
    const std::vector<MaskedCase> cases = {
        {"Luminance Contrast", [] { return new ImageModLuminanceContrast(1.5f, 90.0f); }},
        {"Highlights v2", [] { return new ImageModHighlights(1.5f, 0.0f, 2); }},
        {"Highlights v1", [] { return new ImageModHighlights(0.5f, 0.0f, 1); }},
        {"Shadows v2", [] { return new ImageModShadows(0.5f, 2); }},
        {"Shadows v1", [] { return new ImageModShadows(1.5f, 1); }},
    };
    const ByteImage source = tonetest::randomByteImage(640, 480, 3, 99);
    for (const MaskedCase& c : cases) {
        std::unique_ptr<ImageMod> mod(c.make());
        for (int floats = 0; floats < 2; ++floats) {
            Meeting meeting;
            tonetest::TestMask mask;
            mask.byPosition = [&](int, int) {
                meeting.arrive();
                return 0.5f;
            };
            const ApplyContext context = tonetest::maskContext(&mask);
            if (floats) {
                FloatImage image = tonetest::toFloat(source);
                mod->renderFloat(image, &context);
            } else {
                ByteImage image(source);
                mod->render8(image, &context);
            }
            EXPECT_TRUE(meeting.met()) << c.what << (floats ? ", float" : ", 8-bit");
        }
    }
}

} // namespace
