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
    const int workingKind = workingProfileKind(3);
    IntImage loaded(0, 0, IntImage::RGB, IntImage::Depth16);
    MediaInfo record;
    if (!loadImage(path, loaded, false, &record)) {
        freeMetadataList(record);
        return false;
    }
    if (record.profileKind != workingKind && !record.iccProfile.empty())
        convertBetweenProfiles(loaded, record.iccProfile, builtInProfile(workingKind));

    const int channels = image.fPixelWidth;
    try {
        image.resize(loaded.width, loaded.height);
    } catch (const std::bad_alloc&) {
        freeMetadataList(record);
        return false;
    }
    if (channels > 3)
        image.fill(0.0f, 0.0f, 0.0f, 255.0f);
    if (loaded.componentCount == 4 && channels == 3)
        loaded.premultiplyAlpha();

    const int take = std::min(channels, loaded.componentCount);
    const bool deep = loaded.depth == IntImage::Depth16;
    parallelFor(0, image.height, [&](int y) {
        float* out = image.row(y);
        for (int x = 0; x < image.width; ++x, out += channels) {
            const size_t first = loaded.pixelIndex(x, y) * size_t(loaded.componentCount);
            uint16_t v[4] = {0, 0, 0, 65535};
            for (int k = 0; k < loaded.componentCount && k < 4; ++k)
                v[k] = deep ? loaded.data16()[first + size_t(k)]
                            : uint16_t(float(loaded.data8()[first + size_t(k)]) * 257.0f);
            if (loaded.componentCount == 1)
                v[1] = v[2] = v[0];
            for (int k = 0; k < take; ++k)
                out[k] = float(v[k]) * 0.0038910506f;
        }
    });
    if (info)
        *info = record;
    return true;
}
