/*
 * Renders a list of image mods onto a float image and keeps one intermediate image, so that a
 * change late in the list reruns just the mods behind the kept position. render, entered with
 * renderLock held, flattens the list, compares it with the clones of the last run to choose
 * cachedIndex and storeIndex, then replaces the clones. process works on those clones: an analysis
 * pre-pass first, then it skips, restores, renders or stores position by position. Other threads
 * follow or stop a run through flags under stateLock. The free functions at the end turn float
 * rows into display colours or QImage pixels.
 */
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModSelector.h"
#include "platform/Parallel.h"

#include <QImage>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The mask of the mod at position i of the list: none, its one selector, or a pointer
// array over several (kept alive by the holder for the length of the render call).
struct MaskChoice {
    // Set when the mod has two or more selectors; it owns the joining mask that the pointer below
    // then aims at.
    std::unique_ptr<ImageModSelectorPointerArray> combined;
    // Not owned through this pointer: it aims at a selector of the list or at combined, so it must
    // not outlive either. Null means that no selector applies.
    ImageModSelector* mask = nullptr;

    MaskChoice(const GrowArray<ImageMod*>& list, int position)
    {
        GrowArray<ImageModSelector*> masks = selectorsLeftOf(list, position);
        if (masks.count == 1) {
            mask = masks[0];
        } else if (masks.count > 1) {
            combined.reset(new ImageModSelectorPointerArray());
            combined->selectors = masks;
            mask = combined.get();
        }
    }
};

// Above this size an image copy streams past the caches (a last-level cache holds a few
// tens of megabytes at most): ordinary stores would first read every target line from
// memory only to overwrite it, a third more traffic on the restore of a large kept image.
constexpr size_t kStreamingCopyBytes = size_t(64) << 20;

void copyFloats(float* to, const float* from, size_t count, bool streaming)
{
#if defined(__SSE2__)
    // A streaming store needs a 16-byte aligned target, so up to three floats go singly first and
    // up to three at the end. With 10 floats and a target 4 bytes past a boundary, that is 3
    // single, 4 streamed and 3 single. The source may have another alignment, hence the unaligned
    // load.
    if (streaming) {
        size_t i = 0;
        for (; i < count && (reinterpret_cast<uintptr_t>(to + i) & 15u) != 0; ++i)
            to[i] = from[i];
        for (; i + 4 <= count; i += 4)
            _mm_stream_ps(to + i, _mm_loadu_ps(from + i));
        for (; i < count; ++i)
            to[i] = from[i];
        // Streamed stores are weakly ordered: fence them before the task reports done.
        _mm_sfence();
        return;
    }
#else
    (void)streaming;
#endif
    std::memcpy(to, from, count * sizeof(float));
}

// Same-shaped images copy row by row on the parallel-for: the restore of the kept image is
// the one fixed cost of every render during a drag. Other shapes go through copyFrom.
void copyImage(FloatImage& target, const FloatImage& source)
{
    if (&target == &source)
        return;
    if (!target.data || !source.data || target.width != source.width
        || target.height != source.height || target.fPixelWidth != source.fPixelWidth) {
        target.copyFrom(source, true);
        return;
    }
    // Multiplied as size_t because sample offsets can pass the range of int: 30000 x 30000 with 4
    // channels is 3.6 billion samples.
    const size_t rowSamples = size_t(source.width) * size_t(source.fPixelWidth);
    // Decided on the whole image, not on the row, since the rows together are what pushes the
    // caches out. With 4 channels the limit is reached at 2048 x 2048: 4194304 pixels of 16 bytes
    // are exactly 64 MB.
    const bool streaming = source.sampleCount() * sizeof(float) >= kStreamingCopyBytes;
    float* to = target.data;
    const float* from = source.data;
    platform::parallelFor(0, source.height, [&](int y) {
        copyFloats(to + size_t(y) * rowSamples, from + size_t(y) * rowSamples, rowSamples,
                   streaming);
    });
    // The row copies carry samples alone; without these two lines a restored image would keep the
    // band and scale of whatever the target held before.
    target.borderInsets = source.borderInsets;
    target.scale = source.scale;
}

// Clamp to 0..255 before converting: NaN gives 0, and no out-of-range float reaches an int.
inline float clamp255(float v)
{
    return v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
}

// The 16-bit counterpart, with the same handling of NaN and of values outside the range.
inline float clamp65535(float v)
{
    return v > 0.0f ? (v < 65535.0f ? v : 65535.0f) : 0.0f;
}

// Scratch rows of the display conversions: grown once per thread, never per row.
template <typename S>
S* scratchRow(size_t samples)
{
    // One buffer per thread and sample type, so parallel rows don't share it. The pointer holds
    // until the next call on the same thread with the same type, and the contents are left over
    // from earlier rows: fill it before reading.
    thread_local std::vector<S> buffer;
    if (buffer.size() < samples)
        buffer.resize(samples);
    return buffer.data();
}

} // namespace

bool modListNeedsAnalysis(const GrowArray<ImageMod*>& mods)
{
    for (int i = 0; i < mods.count; ++i)
        if (mods[i] && mods[i]->needsAnalysis())
            return true;
    return false;
}

ProcessingPipeline::ProcessingPipeline(bool useCache) : useCache(useCache) {}

// Deletes the clones and the kept image. geometry is left alone, as it points at most to the
// member ownGeometry.
ProcessingPipeline::~ProcessingPipeline()
{
    for (int i = 0; i < modClones.count; ++i)
        delete modClones[i];
    modClones.clear();
    delete cachedImage;
    cachedImage = nullptr;
}

bool ProcessingPipeline::isFinished()
{
    std::lock_guard<std::mutex> state(stateLock);
    return finished;
}

void ProcessingPipeline::stopAndWait(float seconds)
{
    {
        // The look at finished and the request share one lock, so the request can't slip past the
        // end of this run and hit the next one. A request made before render has set finished to
        // false has no effect, because render clears the flag at its start.
        std::lock_guard<std::mutex> state(stateLock);
        if (finished)
            return;
        stopRequested = true;
    }
    // Zero, negative and NaN all become a pause of zero, which turns the wait below into a busy
    // loop.
    const auto pause = std::chrono::duration<float>(seconds > 0.0f ? seconds : 0.0f);
    for (;;) {
        {
            // The lock is let go before the sleep; held across it, it would keep the render from
            // reaching the point where it sets finished.
            std::lock_guard<std::mutex> state(stateLock);
            if (finished)
                return;
        }
        std::this_thread::sleep_for(pause);
    }
}

bool ProcessingPipeline::wasStopped()
{
    std::lock_guard<std::mutex> state(stateLock);
    return stopped;
}

// storeIndex needs no reset here, since render sets it afresh at its start.
void ProcessingPipeline::dropCache()
{
    delete cachedImage;
    cachedImage = nullptr;
    cachedIndex = -1;
}

// Flattening lets the cache keep an image between two children of a compound: A, (B, C), D becomes
// A, B, C, D, and a change to C can then restart from the image after B. Nested compounds are
// opened by the recursion under the same conditions. Null entries are passed on, so callers have
// to expect them in out.
void ProcessingPipeline::expandModList(const GrowArray<ImageMod*>& mods, GrowArray<ImageMod*>& out)
{
    for (int i = 0; i < mods.count; ++i) {
        ImageMod* mod = mods[i];
        if (mod && mod->kind() == KindCompound && mod->enabled) {
            const ModParameter* amount = mod->parameterAt(0);
            // The test is for exactly 1: at 0.99, or with a selector on it, the compound stays one
            // entry and renders as a whole. A compound without a float as its first parameter also
            // stays whole.
            const ImageModVariableDataFloat* value = amount ? amount->asFloat() : nullptr;
            if (value && value->value == 1.0f && selectorsLeftOf(mods, i).count == 0) {
                expandModList(static_cast<ImageModCompound*>(mod)->children, out);
                continue;
            }
        }
        out.push(mod);
    }
}

void ProcessingPipeline::analysisSize(int width, int height, int& analysisWidth,
                                      int& analysisHeight)
{
    analysisWidth = 0;
    analysisHeight = 0;
    if (width <= 0 || height <= 0)
        return;
    const int longSide = width > height ? width : height;
    // Nothing to reduce: the single-precision ratio below would lose a row or column for
    // sizes such as 47 x 15, where the image is meant to keep its own size.
    if (longSide <= 200) {
        analysisWidth = width;
        analysisHeight = height;
        return;
    }
    // The long side becomes 200 and the other follows from the ratio, cut to a whole number: 4000
    // x 2000 has ratio 2 and gives 200 x 100. A square takes the second branch and gets 200 x 200.
    const int s = 200;
    const float r = float(width) / float(height);
    if (r > 1.0f) {
        analysisWidth = s;
        analysisHeight = int(float(s) / r);
    } else {
        analysisWidth = int(float(s) * r);
        analysisHeight = s;
    }
    // A panorama of 10000 x 10 would otherwise get no rows at all.
    if (analysisWidth < 1)
        analysisWidth = 1;
    if (analysisHeight < 1)
        analysisHeight = 1;
}

bool ProcessingPipeline::render(GrowArray<ImageMod*> mods, FloatImage* input, FloatImage* output)
{
    // The caller took renderLock; it is released here whatever happens below.
    struct ReleaseRenderLock {
        std::mutex& lock;
        ~ReleaseRenderLock() { lock.unlock(); }
    } releaseRenderLock{renderLock};

    try {
        GrowArray<ImageMod*> list;
        {
            std::lock_guard<std::mutex> state(stateLock);
            storeIndex = -1;
            finished = false;
            stoppedOutOfMemory = false;
            stopRequested = false;
            stopped = false;
            expandModList(mods, list);

            if (useCache) {
                // b is the last position up to which the new list equals the old clones, or -1.
                // With A, B, C, D kept from the last run and C changed, b is 1. The comparison
                // ends at a null entry, and nulls are left out of the clones below, so b counts
                // the same place in both lists.
                int b = -1;
                for (int i = 0; i < list.count && i < modClones.count; ++i) {
                    if (!list[i] || !modClones[i] || !list[i]->equals(*modClones[i]))
                        break;
                    b = i;
                }
                // A new leading run is worth storing unless it is already kept or spans the whole
                // list. In the example the first change of C sets storeIndex to 1 and renders
                // everything; the next change of C finds b equal to cachedIndex and restores
                // instead.
                if (b >= 0 && b != cachedIndex && b != list.count - 1)
                    storeIndex = b;
                // The change lies at or before the kept position, so the kept image contains the
                // old setting.
                if (b < cachedIndex)
                    cachedIndex = -1;

                // A border counts wherever it stands: adding, removing or changing one drops the
                // kept image even if it lies behind cachedIndex, for its band is part of the
                // geometry handed to the earlier mods as well. Where a list has several, the last
                // one is compared.
                ImageMod* oldBorder = nullptr;
                for (int i = 0; i < modClones.count; ++i)
                    if (modClones[i] && modClones[i]->kind() == KindBorder)
                        oldBorder = modClones[i];
                ImageMod* newBorder = nullptr;
                for (int i = 0; i < list.count; ++i)
                    if (list[i] && list[i]->kind() == KindBorder)
                        newBorder = list[i];
                if ((oldBorder == nullptr) != (newBorder == nullptr)
                    || (oldBorder && !newBorder->equals(*oldBorder)))
                    cachedIndex = -1;

                // The kept image is matched by size and channel count, not by pixels: an input
                // with new content in the same shape needs dropCache before the render.
                if (!cachedImage || !input) {
                    cachedIndex = -1;
                } else if (cachedImage->width != input->width
                           || cachedImage->height != input->height) {
                    cachedIndex = -1;
                    cachedImage->resize(input->width, input->height, -1);
                } else if (cachedImage->fPixelWidth != input->fPixelWidth) {
                    // Restoring it would also change the output's channel count.
                    cachedIndex = -1;
                }
            } else {
                cachedIndex = -1;
            }

            // The new clones are built completely before the old ones go. If a copy throws, the
            // old list is still whole and the handler below frees the partial one.
            GrowArray<ImageMod*> fresh;
            try {
                for (int i = 0; i < list.count; ++i) {
                    if (!list[i])
                        continue;
                    std::unique_ptr<ImageMod> clone(list[i]->createInstance());
                    if (!clone)
                        continue;
                    // The unique_ptr lets go only after the push succeeded, so a clone has an
                    // owner at every step: the pointer until then, the array afterwards. copyFrom
                    // comes last because the handler can then free the clone if it throws.
                    fresh.push(clone.get());
                    ImageMod* stored = clone.release();
                    stored->copyFrom(*list[i]);
                }
            } catch (...) {
                for (int i = 0; i < fresh.count; ++i)
                    delete fresh[i];
                throw;
            }
            // Swapped, not assigned: nothing may throw between the swap and the deletes.
            std::swap(modClones.items, fresh.items);
            std::swap(modClones.count, fresh.count);
            std::swap(modClones.capacity, fresh.capacity);
            for (int i = 0; i < fresh.count; ++i)
                delete fresh[i];
        }
        // Runs without stateLock, so that isFinished and stopAndWait can look in while mods are
        // rendering.
        process(input, output);
        std::lock_guard<std::mutex> state(stateLock);
        return !stopped;
    } catch (const std::bad_alloc&) {
        // What was half rendered stays as it is; nothing kept from this run can be trusted.
        std::printf("render stopped: out of memory\n");
        std::lock_guard<std::mutex> state(stateLock);
        // With both indices at -1 the next render starts from the input again. finished has to be
        // set here too, or stopAndWait would wait without end.
        cachedIndex = -1;
        storeIndex = -1;
        stoppedOutOfMemory = true;
        finished = true;
        return false;
    } catch (...) {
        {
            // Other exceptions leave the same state behind and then reach the caller; renderLock
            // is released as the stack unwinds.
            std::lock_guard<std::mutex> state(stateLock);
            cachedIndex = -1;
            storeIndex = -1;
            finished = true;
        }
        throw;
    }
}

void ProcessingPipeline::process(FloatImage* input, FloatImage* output)
{
    if (!input || input->width <= 0 || input->height <= 0) {
        std::lock_guard<std::mutex> state(stateLock);
        finished = true;
        return;
    }
    FloatImage& out = output ? *output : *input;
    // A run that restores the kept image overwrites the output at cachedIndex anyway, and
    // the masks before it only read the output's shape, which the input has too.
    const bool restores = cachedImage && cachedIndex >= 0 && storeIndex == -1
                          && cachedIndex < modClones.count;
    if (&out != input && !restores)
        copyImage(out, *input);

    // Comes before the render loop because, without a separate output, that loop writes over the
    // input. The mods are analyzed on the clones that later render, so the caller's mods aren't
    // involved. An analysis image supplied with the geometry is used as it is.
    if (modListNeedsAnalysis(modClones)) {
        FloatImage* analysis = geometry ? geometry->analysisImage : nullptr;
        std::unique_ptr<FloatImage> ownAnalysis;
        if (!analysis) {
            int aw = 0;
            int ah = 0;
            analysisSize(input->width, input->height, aw, ah);
            ownAnalysis.reset(new FloatImage(aw, ah, input->fPixelWidth));
            ownAnalysis->downsampleFrom(*input);
            // The reduction is taken on the width and multiplied by the input's own: 4000 pixels
            // brought to 200 from an input of scale 1 give 20.
            ownAnalysis->scale = float(input->width) / float(aw) * input->scale;
            analysis = ownAnalysis.get();
        }
        for (int i = 0; i < modClones.count; ++i) {
            ImageMod* clone = modClones[i];
            ApplyContext context;
            context.geometry = nullptr;
            context.contextValue = contextValue;
            context.passIndex = 0;
            const bool selector = clone->kind() == KindSelector;
            // A mask is prepared when the loop reaches its selector, ahead of the mods further
            // right that look it up. The render loop prepares it again for the full-size target.
            if (selector)
                static_cast<ImageModSelector*>(clone)->prepareMask(*analysis, &context);
            if (!clone->enabled || selector)
                continue;
            MaskChoice mask(modClones, i);
            context.mask = mask.mask;
            for (int pass = 0; pass < clone->passCount(); ++pass) {
                context.passIndex = pass;
                clone->analyzeFloat(*analysis, &context);
            }
        }
    }

    // The kept image is about to be overwritten, so cachedIndex is cleared first; this also makes
    // the loop below render from position 0. It becomes valid again at the very end, after a run
    // that wasn't stopped.
    if (storeIndex != -1) {
        cachedIndex = -1;
        if (!cachedImage)
            cachedImage = new FloatImage(input->width, input->height, input->fPixelWidth);
        else
            cachedImage->resize(input->width, input->height, input->fPixelWidth);
    }

    for (int i = 0; i < modClones.count; ++i) {
        // Checked between mods, not within one: a request waits for the current mod with all its
        // passes, and a list of one mod runs to its end. If this run restored the kept image,
        // cachedIndex stays and the next render can use it again.
        if (i > 0) {
            std::lock_guard<std::mutex> state(stateLock);
            if (stopRequested) {
                // Nothing of a half-made run is kept.
                stopped = true;
                storeIndex = -1;
                break;
            }
        }
        // With cachedIndex 1 and four mods, position 0 is skipped, 1 is replaced by the restored
        // image, and 2 and 3 render. Selectors at 0 and 1 still get their masks prepared, since
        // later mods may use them.
        ImageMod* clone = modClones[i];
        ApplyContext context;
        context.geometry = geometry;
        context.mask = nullptr;
        context.contextValue = contextValue;
        context.passIndex = 0;
        const bool selector = clone->kind() == KindSelector;
        if (selector) {
            // Before the restore the output may still be unfilled: the input has its shape.
            const FloatImage& target = (i <= cachedIndex && restores) ? *input : out;
            static_cast<ImageModSelector*>(clone)->prepareMask(target, &context);
        }
        if (i == cachedIndex) {
            copyImage(out, *cachedImage);
            continue;
        }
        if (i < cachedIndex)
            continue;
        if (clone->enabled) {
            // Held until the passes are over, because context.mask may point into it.
            std::unique_ptr<MaskChoice> mask;
            if (!selector) {
                mask.reset(new MaskChoice(modClones, i));
                context.mask = mask->mask;
            }
            for (int pass = 0; pass < clone->passCount(); ++pass) {
                context.passIndex = pass;
                clone->renderFloat(out, &context);
            }
        }
        // Outside the test for enabled, so a disabled mod at this position still gets the image
        // stored.
        if (i == storeIndex)
            copyImage(*cachedImage, out);
    }

    // The index becomes valid together with finished, under one lock. After a stop storeIndex is
    // -1 and nothing is taken over.
    std::lock_guard<std::mutex> state(stateLock);
    if (storeIndex != -1)
        cachedIndex = storeIndex;
    finished = true;
}

// ---- display conversions ----

void convertFloatRowToDisplay8(FloatImage& image, int row, const DMColorManager& manager)
{
    if (!image.data || row < 0 || row >= image.height || image.fPixelWidth < 3)
        return;
    const int width = image.width;
    const int channels = image.fPixelWidth;
    // Three samples per pixel, whatever the image has, so alpha stays out of the transform. The
    // conversion cuts fractions off: 127.9 becomes 127 and 300 becomes 255.
    uint8_t* packed = scratchRow<uint8_t>(size_t(width) * 3);
    float* samples = image.row(row);
    for (int x = 0; x < width; ++x) {
        const float* p = samples + size_t(x) * channels;
        packed[3 * x] = uint8_t(clamp255(p[0]));
        packed[3 * x + 1] = uint8_t(clamp255(p[1]));
        packed[3 * x + 2] = uint8_t(clamp255(p[2]));
    }
    // Reads and writes the same packed row; the count is in pixels, not samples. Without a
    // transform the row is still clamped and cut to whole levels.
    if (manager.converts() && manager.profileToDisplay8)
        cmsDoTransform(manager.profileToDisplay8, packed, packed, cmsUInt32Number(width));
    for (int x = 0; x < width; ++x) {
        float* p = samples + size_t(x) * channels;
        p[0] = float(packed[3 * x]);
        p[1] = float(packed[3 * x + 1]);
        p[2] = float(packed[3 * x + 2]);
    }
}

void convertFloatRowToDisplay16(FloatImage& image, int row, const DMColorManager& manager)
{
    if (!image.data || row < 0 || row >= image.height || image.fPixelWidth < 3)
        return;
    const int width = image.width;
    const int channels = image.fPixelWidth;
    uint16_t* packed = scratchRow<uint16_t>(size_t(width) * 3);
    float* samples = image.row(row);
    for (int x = 0; x < width; ++x) {
        const float* p = samples + size_t(x) * channels;
        // 257 spreads 0..255 over 0..65535, as 255 x 257 is 65535. A sample of 100.5 becomes 25828
        // and comes back as about 100.498, where the 8-bit path would give 100.
        for (int k = 0; k < 3; ++k)
            packed[3 * x + k] = uint16_t(clamp65535(p[k] * 257.0f));
    }
    if (manager.converts() && manager.profileToDisplay16)
        cmsDoTransform(manager.profileToDisplay16, packed, packed, cmsUInt32Number(width));
    for (int x = 0; x < width; ++x) {
        float* p = samples + size_t(x) * channels;
        // The factor is 1 / 257, the way back to the 0..255 range.
        for (int k = 0; k < 3; ++k)
            p[k] = float(packed[3 * x + k]) * 0.0038910506f;
    }
}

void convertFloatImageToDisplay(FloatImage& image, const DMColorManager& manager,
                                bool highPrecision)
{
    // For these two kinds the samples stay as they are, neither clamped nor cut to levels.
    if (manager.kind == DMColorManager::ProfileNone || manager.kind == DMColorManager::ProfileDisplay)
        return;
    if (image.height == 1) {
        if (highPrecision)
            convertFloatRowToDisplay16(image, 0, manager);
        else
            convertFloatRowToDisplay8(image, 0, manager);
        return;
    }
    if (highPrecision)
        platform::parallelFor(0, image.height,
                              [&](int y) { convertFloatRowToDisplay16(image, y, manager); });
    else
        platform::parallelFor(0, image.height,
                              [&](int y) { convertFloatRowToDisplay8(image, y, manager); });
}

void copyFloatImageToQImage(const FloatImage& image, QImage& target, int x, int y,
                            const DMColorManager* manager)
{
    if (image.fPixelWidth < 3) {
        std::fprintf(stderr, "copyFloatImageToQImage: fPixelWidth >= 3 failed\n");
        return;
    }
    if (!image.data || target.isNull())
        return;
    const bool transform = manager && manager->converts() && manager->profileToDisplay8;
    const int width = image.width;
    const int channels = image.fPixelWidth;
    const int targetWidth = target.width();
    const int targetHeight = target.height();
    // ARGB32 lines are written directly and in parallel. Other formats go through setPixel, row
    // after row on the calling thread.
    const bool direct = target.format() == QImage::Format_ARGB32;
    if (direct)
        target.bits(); // detach once, before the rows run in parallel

    // Writes one image row, converting it whole and clipping afterwards. With x at -5 the first
    // five pixels are dropped and the sixth lands in column 0.
    auto writeRow = [&](int i) {
        const int ty = y + i;
        if (ty < 0 || ty >= targetHeight)
            return;
        uint8_t* packed = scratchRow<uint8_t>(size_t(width) * 3);
        const float* samples = image.row(i);
        for (int k = 0; k < width; ++k) {
            const float* p = samples + size_t(k) * channels;
            packed[3 * k] = uint8_t(clamp255(p[0]));
            packed[3 * k + 1] = uint8_t(clamp255(p[1]));
            packed[3 * k + 2] = uint8_t(clamp255(p[2]));
        }
        if (transform)
            cmsDoTransform(manager->profileToDisplay8, packed, packed, cmsUInt32Number(width));
        QRgb* line = direct ? reinterpret_cast<QRgb*>(target.scanLine(ty)) : nullptr;
        for (int k = 0; k < width; ++k) {
            const int tx = x + k;
            if (tx < 0 || tx >= targetWidth)
                continue;
            // The fourth channel is taken as alpha without the colour transform; images with three
            // channels become opaque.
            const unsigned alpha =
                channels >= 4 ? unsigned(clamp255(samples[size_t(k) * channels + 3])) : 255u;
            // Red, green and blue of 255, 128, 0 at full alpha give 0xFFFF8000. The shifts work on
            // unsigned values, so an alpha of 128 or more doesn't run into a sign bit.
            const QRgb value = (alpha << 24) | (unsigned(packed[3 * k]) << 16)
                               | (unsigned(packed[3 * k + 1]) << 8) | packed[3 * k + 2];
            if (direct)
                line[tx] = value;
            else
                target.setPixel(tx, ty, value);
        }
    };
    if (direct && image.height > 1)
        platform::parallelFor(0, image.height, writeRow);
    else
        for (int i = 0; i < image.height; ++i)
            writeRow(i);
}
