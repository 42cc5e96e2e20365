#include "dunmarrow_std_core/data/Globals.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"

// The globals below are built in this order before main and destroyed in reverse
// order after it returns.

const GrowString hintAllowLineSelection("allowlineselection");
const GrowString hintDrawPointsRadiusTool("drawpointsradiusTool");
const GrowString hintDrawPointsWithLine("drawpointswithline");
const GrowString hintResetColorPickerToWhite("resetcolorpickertowhite");

const GrowString variationParameterName("Variation");
const GrowString variationLabel("Remix");

namespace {

// The legacy grain's look depends on the exact sequence of the C runtime's linear
// congruential generator, so it is reproduced here rather than taken from rand().
GrowArray<float> buildGrainNoiseTable()
{
    GrowArray<float> table;
    uint32_t state = 17;
    for (int i = 0; i < 37003; ++i) {
        state = state * 214013u + 2531011u;
        const int drawn = static_cast<int>((state >> 16) & 0x7FFF);
        table.push(static_cast<float>(drawn % 1000) * 0.001f);
    }
    return table;
}

} // namespace

GrowArray<float> grainNoiseTable = buildGrainNoiseTable();

namespace {
thread_local uint32_t threadRandState = 1u;
}

int32_t threadRand15() { return rand15Next(threadRandState); }

void seedThreadRand15(uint32_t seed) { threadRandState = seed; }

uint32_t threadRand15State() { return threadRandState; }

uint32_t rand15Skip(uint32_t state, uint64_t n)
{
    // A draw is the map s -> a s + c (mod 2^32); n of them, a^n s + c (a^(n-1) + ... + 1),
    // by squaring the map for each bit of n.
    uint32_t a = 214013u, c = 2531011u;
    for (; n; n >>= 1) {
        if (n & 1u)
            state = a * state + c;
        c = a * c + c;
        a = a * a;
    }
    return state;
}

namespace {
const Curve grainCurveA("0 0 .1 1 .25 1 .5 1 .75 1 .95 1 1 0");
const Curve grainCurveB("0 0 .1 1 .25 1 .5 1 .75 1 .90 1 1 0");
} // namespace

const Curve& grainCurve1() { return grainCurveA; }
const Curve& grainCurve2() { return grainCurveB; }

// Created on the heap and never destroyed: effects may still hold them while the
// process winds down.
std::mutex& bokehLightsImageLock = *new std::mutex;
std::mutex& lensFlareImageLock = *new std::mutex;
std::mutex& compositeImageLock = *new std::mutex;
std::mutex& watermarkImageLock = *new std::mutex;
std::mutex& fileBorderImageLock = *new std::mutex;

std::vector<InstalledFont> installedFontList;
GrowStringArray fontNameList;
GrowStringArray favoriteFontList;
GrowString lastFontName;
std::mutex& textOverlayFontLock = *new std::mutex;

namespace {
std::vector<Curve> curveCopies;
}

std::vector<Curve>& curveCopyBuffer() { return curveCopies; }

GrowArray<ImageMod*> tileCopyBuffer;

void clearTileCopyBuffer()
{
    for (int32_t i = 0; i < tileCopyBuffer.count; ++i)
        delete tileCopyBuffer.items[i];
    tileCopyBuffer.clear();
}

PreferenceStore preferencesDocument;

namespace {
std::atomic<float> interfaceScale{1.0f};
}

float uiScale() { return interfaceScale.load(std::memory_order_relaxed); }
void setUiScale(float scale) { interfaceScale.store(scale, std::memory_order_relaxed); }

void sleepSeconds(float seconds)
{
    if (!(seconds > 0.0f))
        return;
    using Clock = std::chrono::steady_clock;
    const double micros = std::floor(static_cast<double>(seconds) * 1e6);
    if (micros < 1.0)
        return;
    const Clock::time_point now = Clock::now();
    const double room = std::chrono::duration_cast<std::chrono::duration<double, std::micro>>(
                            Clock::time_point::max() - now).count();
    const Clock::time_point end = micros >= room
        ? Clock::time_point::max()
        : now + std::chrono::duration_cast<Clock::duration>(
              std::chrono::microseconds(static_cast<long long>(micros)));
    std::this_thread::sleep_until(end);
}

void runInBackground(std::function<void()> function)
{
    std::thread(std::move(function)).detach();
}
