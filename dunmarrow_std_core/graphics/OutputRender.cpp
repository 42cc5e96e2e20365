/*
 * Turns a float working image and a list of mods into an integer output image. Both public
 * functions go through renderOrEmpty, which turns a failed allocation into an empty output, and on
 * into renderOutput. There the size is settled and checked, the geometry mods run, the pipeline
 * renders in place on their result, and the samples are written out and, if asked, converted to
 * sRGB. The order of the steps also limits memory: the pipeline is gone before the output is
 * allocated, and the working image before the colours are converted.
 */
#include "dunmarrow_std_core/graphics/OutputRender.h"

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "media/MediaInfo.h"
#include "mods/ImageModCompound.h"
#include "platform/ImagingFactory.h"
#include "platform/Parallel.h"

#include <cstdio>
#include <new>
#include <memory>
#include <new>

namespace {

// A float sample (0..255 scale) as a 16-bit value; NaN gives 0.
inline uint32_t to16(float sample)
{
    const float clamped = sample > 0.0f ? (sample < 255.0f ? sample : 255.0f) : 0.0f;
    // 257 is 65535 / 255, so 255.0 becomes 65535 and a whole value n becomes n in both bytes: 128
    // gives 32896, or 0x8080.
    return uint32_t(clamped * 257.0f);
}

// Sizes come from image alone, so out must already have the same width and height; renderOutput
// reformats it just before the call.
void writeSamples(const FloatImage& image, IntImage& out)
{
    if (!image.data || !out.data || (out.depth != IntImage::Depth8 && out.depth != IntImage::Depth16))
        return;
    const int width = image.width;
    const int channels = image.fPixelWidth;
    const int components = out.componentCount;
    const bool wide = out.depth == IntImage::Depth16;
    auto row = [&](int y) {
        const float* in = image.row(y);
        // Rows are packed without padding and the offset counts samples, not bytes. The size_t
        // casts keep the product out of int range limits on large pictures.
        const size_t base = size_t(y) * size_t(width) * size_t(components);
        for (int x = 0; x < width; ++x) {
            const float* p = in + size_t(x) * channels;
            const size_t o = base + size_t(x) * components;
            for (int k = 0; k < components; ++k) {
                // A working image of fewer than three channels is grey: spread its one sample.
                const float s = p[k < channels ? k : channels - 1];
                // The 8-bit form keeps the high byte of this value, which is not a plain
                // truncation of the sample: 100.5 gives 25828 and then 100, but 100.9 gives 25931
                // and then 101.
                const uint32_t v = to16(s);
                if (wide)
                    out.data16()[o + k] = uint16_t(v);
                else
                    out.data8()[o + k] = uint8_t(v >> 8);
            }
        }
    };
    // Each row writes only its own range of out, so rows can run in parallel; a single row stays
    // on the calling thread.
    if (image.height == 1)
        row(0);
    else
        platform::parallelFor(0, image.height, row);
}

// taken, when given, is source itself, which the render may work on and leaves empty.
void renderOutput(const FloatImage& source, FloatImage* taken, IntImage& out, int width, int height,
                  const GrowArray<ImageMod*>& mods, bool convertColors, MediaInfo* info)
{
    // Empties the taken image on every way out, including the early returns and a throw. Being
    // declared first it is destroyed last, after the pipeline that may have worked on those
    // samples.
    struct Emptied {
        FloatImage* image;
        ~Emptied()
        {
            if (image)
                image->resize(0, 0);
        }
    } emptied{taken};

    std::unique_ptr<ProcessingPipeline> pipeline(new ProcessingPipeline(false));

    // One missing dimension is enough to have both computed.
    if (width < 1 || height < 1)
        computeOutputSize(&width, &height, nullptr, nullptr, source.width, source.height, mods, 0, 0);
    // Checked after the size is computed, so a size that comes from the mods meets the same limit
    // as one the caller passed.
    if (!outputSizeAllowed(width, height)) {
        out.reformat(0, 0, out.format);
        return;
    }

    // A photo the caller gives up is rendered on its own samples when the geometry leaves
    // them as they are, and otherwise goes once its copy is made: one working image less.
    std::unique_ptr<FloatImage> copy;
    FloatImage* working = taken;
    RenderGeometry geometry;
    if (!taken || !applyGeometryModsInPlace(*taken, mods, width, height, true, &geometry)) {
        // When taken is set, source is the same object, so it may be emptied only after
        // applyGeometryMods has read it.
        copy.reset(new FloatImage(0, 0, source.fPixelWidth));
        source.applyGeometryMods(*copy, mods, width, height, true, &geometry);
        working = copy.get();
        if (taken)
            taken->resize(0, 0);
    }

    ImageModColorProfile* profileMod =
        dynamic_cast<ImageModColorProfile*>(findModByTag(mods, RoleColorProfile));
    const bool profileActive = profileMod && profileMod->enabled && profileMod->manager;

    pipeline->renderLock.lock();
    // geometry points at the pipeline's own copy, so it stays valid for as long as the pipeline
    // does.
    pipeline->ownGeometry = geometry;
    pipeline->geometry = &pipeline->ownGeometry;
    pipeline->contextValue = 0;
    pipeline->render(mods, working, nullptr);
    // A half-rendered photo must never be saved as if it were the result.
    if (pipeline->stoppedOutOfMemory)
        throw std::bad_alloc();
    // The out-of-memory flag has been read, so the pipeline can go before reformat allocates the
    // output.
    pipeline.reset();

    // These tags describe the samples before any conversion. They remain when convertColors is
    // false or the profile is already sRGB, and are replaced at the end otherwise.
    if (profileActive && info) {
        info->iccProfile = profileMod->manager->profile;
        info->profileKind = profileMod->manager->getKind();
    }

    // The size is that of the rendered image, not the requested one. Four channels keep their
    // alpha; any other count, grey included, is written as RGB.
    out.reformat(working->width, working->height,
                 working->fPixelWidth == 4 ? IntImage::RGBA : IntImage::RGB);
    if (info)
        info->bitsPerSample = out.depth == IntImage::Depth16 ? 16 : 8;
    writeSamples(*working, out);
    // The samples are in out now, and the image behind this pointer is about to be freed.
    working = nullptr;
    copy.reset();
    if (taken)
        taken->resize(0, 0);

    if (convertColors) {
        if (profileActive && profileMod->manager->getKind() == DMColorManager::ProfileSrgb)
            return;
        // A known profile takes two steps, to the display profile and from there to sRGB. With no
        // active profile, or with ProfileNone, only the second step runs.
        if (profileActive && profileMod->manager->getKind() != DMColorManager::ProfileNone) {
            DMColorManager from(profileMod->manager->getKind(), &profileMod->manager->profile);
            convertToDisplayProfile(out, from);
        }
        DMColorManager toSrgb(DMColorManager::ProfileSrgb, nullptr);
        convertFromDisplayProfile(out, toSrgb);
        if (info) {
            info->iccProfile = builtInSrgbProfile();
            info->profileKind = DMColorManager::ProfileSrgb;
        }
    }
}

// Only bad_alloc is caught; other exceptions still reach the caller. By the time the handler runs,
// unwinding has freed the pipeline and the copy and emptied taken.
void renderOrEmpty(const FloatImage& source, FloatImage* taken, IntImage& out, int width, int height,
                   const GrowArray<ImageMod*>& mods, bool convertColors, MediaInfo* info)
{
    try {
        renderOutput(source, taken, out, width, height, mods, convertColors, info);
    } catch (const std::bad_alloc&) {
        // A size no image can have, or no memory left: an empty output, never a throw
        // into the save flows.
        std::printf("output render stopped: out of memory\n");
        out.reformat(0, 0, out.format);
    }
}

} // namespace

bool outputSizeAllowed(int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    // Multiplied as doubles because the int product can overflow: 100000 x 100000 is far beyond a
    // 32-bit int.
    const double pixels = double(width) * double(height);
    return pixels <= kMaxOutputPixels &&
           pixels <= double(platform::pictureMemoryBudget() / platform::kWorkingImageBytesPerPixel);
}

void renderForOutput(const FloatImage& source, IntImage& out, int width, int height,
                     GrowArray<ImageMod*> mods, bool convertColors, MediaInfo* info)
{
    // A null taken forces the separate copy, so the caller's image is only read.
    renderOrEmpty(source, nullptr, out, width, height, mods, convertColors, info);
}

void renderForOutputTaking(FloatImage& source, IntImage& out, int width, int height, GrowArray<ImageMod*> mods,
                           bool convertColors, MediaInfo* info)
{
    // The same image goes in twice: as the source to read, and as the pointer that permits
    // rendering on it and emptying it.
    renderOrEmpty(source, &source, out, width, height, mods, convertColors, info);
}
