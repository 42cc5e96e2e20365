// The working image is sRGB. The file's pixels reach it through one Little CMS transform
// from the file's own profile to sRGB, not through the display's profile, so what a
// document holds does not depend on the monitor it was opened on.

#include "media/WorkingImage.h"

#include <algorithm>
#include <new>

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageLoading.h"
#include "media/MediaInfo.h"
#include "platform/Parallel.h"

bool loadWorkingImage(FloatImage& image, const DMString& path, MediaInfo* info)
{
    IntImage loaded(0, 0, IntImage::RGB, IntImage::Depth16);
    MediaInfo record;
    if (!loadWorkingFrame(loaded, path, &record))
        return false;
    if (!workingImageFromFrame(image, loaded)) {
        freeMetadataList(record);
        return false;
    }
    if (info)
        *info = record;
    return true;
}

bool loadWorkingFrame(IntImage& loaded, const DMString& path, MediaInfo* info)
{
    const int workingKind = workingProfileKind(3);
    MediaInfo record;
    if (!loadImage(path, loaded, false, &record)) {
        freeMetadataList(record);
        return false;
    }
    if (record.profileKind != workingKind && !record.iccProfile.empty())
        convertBetweenProfiles(loaded, record.iccProfile, builtInProfile(workingKind));
    if (info)
        *info = record;
    else
        freeMetadataList(record);
    return true;
}

bool workingImageFromFrame(FloatImage& image, IntImage& loaded)
{
    const int channels = image.fPixelWidth;
    try {
        image.resize(loaded.width, loaded.height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (channels > 3)
        image.fill(0.0f, 0.0f, 0.0f, 255.0f);
    if (loaded.componentCount == 4 && channels == 3)
        loaded.premultiplyAlpha();

    // An 8-bit sample reaches the working scale through 16 bits (x 257 in float, truncated),
    // so its 256 values are looked up.
    float levels[256];
    for (int b = 0; b < 256; ++b)
        levels[b] = float(uint16_t(float(b) * 257.0f)) * 0.0038910506f;
    // Samples beyond the image's own stay as filled above; grey stands for all three colours.
    const int take = std::min(channels, loaded.componentCount);
    const int components = loaded.componentCount;
    const int spread = components == 1 ? 0 : 1;
    const bool deep = loaded.depth == IntImage::Depth16;
    parallelFor(0, image.height, [&](int y) {
        float* out = image.row(y);
        const size_t first = loaded.pixelIndex(0, y) * size_t(components);
        if (deep) {
            const uint16_t* in = loaded.data16() + first;
            for (int x = 0; x < image.width; ++x, out += channels, in += components)
                for (int k = 0; k < take; ++k)
                    out[k] = float(in[k * spread]) * 0.0038910506f;
        } else {
            const uint8_t* in = loaded.data8() + first;
            for (int x = 0; x < image.width; ++x, out += channels, in += components)
                for (int k = 0; k < take; ++k)
                    out[k] = levels[in[k * spread]];
        }
    });
    return true;
}
