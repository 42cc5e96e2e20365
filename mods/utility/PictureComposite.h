#pragma once
// The pixel round trip of the picture effects (Image Overlay, Watermark): a working
// pixel widened to four 16-bit samples for the blend, and written back.

#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>

#include "dunmarrow_std_core/graphics/BlendModes.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "media/EffectPictures.h"
#include "media/FileTypes.h"
#include "mods/ModParameter.h"
#include "mods/ImageModVariableData.h"

namespace picturecomposite {

// Truncation toward zero of a position or size, kept within +-1e8 so sums of two stay
// inside int; NaN gives 0.
inline int truncated(double v)
{
    if (!(v > -1e8))
        return v != v ? 0 : -100000000;
    return v > 1e8 ? 100000000 : int(v);
}

// Whether a picture resized to that size is drawn at all: far-off bounds or a huge scale
// from a filter file must not allocate gigabytes for pixels that never show.
inline bool drawableSize(int width, int height)
{
    return width > 0 && height > 0 && double(width) * double(height) <= kMaxOutputPixels;
}

// The "File" entry of a picture effect: any loadable image type.
inline ModParameter pictureFileEntry()
{
    ModParameter file{GrowString("File"), true};
    file.value = new ImageModVariableDataFile(GrowString(""), GrowStringArray(imageExtensions(false)));
    return file;
}

// The "Opacity" entry: 0..1, both ends clamped, shown 0..100.
inline ModParameter opacityEntry()
{
    ModParameter opacity{GrowString("Opacity"), true};
    opacity.setFloat(1.0f, 0.0f, 1.0f, true, true);
    ImageModVariableDataFloat* f = opacity.asFloat();
    f->displayMinimum = 0.0f;
    f->displayMaximum = 100.0f;
    f->useDisplayRange = true;
    return opacity;
}

inline GrowString filePathOf(const ModParameter* p)
{
    const ImageModVariableDataFile* f = p ? p->asFile() : nullptr;
    return f ? f->path : GrowString("");
}

// What a change of a picture effect's entries does to its shared record: the first
// non-empty path makes the record; a change of the File entry has the picture loaded
// again at the next render (under the effect's lock) and lets a new path's problem be
// reported again.
template <typename Info>
void pictureEntryChanged(std::shared_ptr<Info>& info, GrowString& reportedPath, const GrowString& path,
                         bool fileEntryChanged, std::mutex& lock)
{
    if (!info && path.length() > 0)
        info = std::make_shared<Info>();
    if (!fileEntryChanged)
        return;
    if (reportedPath.length() > 0 && reportedPath != path)
        forgetEffectPictureProblem(reportedPath);
    reportedPath = path;
    if (info) {
        std::lock_guard<std::mutex> hold(lock);
        info->loadedPath = GrowString("");
    }
}

// Each sample times 257, truncated; a pixel without alpha counts as opaque. Float samples
// outside 0..255 are first brought into it (the 16-bit form holds nothing else).
template <typename T>
inline Rgba16 widen(const T* p, int channels)
{
    uint16_t s[4] = {0, 0, 0, 65535};
    const int n = channels < 4 ? channels : 4;
    for (int k = 0; k < n; ++k) {
        float v = float(p[k]);
        if (!(v > 0.0f))
            v = 0.0f;
        else if (v > 255.0f)
            v = 255.0f;
        s[k] = uint16_t(int(v * 257.0f));
    }
    return Rgba16{s[0], s[1], s[2], s[3]};
}

// Every channel back as sample x 0.0038910506 (255 / 65535 in single precision; the
// product in double would take one level off every unchanged 8-bit sample).
template <typename T>
inline void narrow(const Rgba16& px, T* p, int channels)
{
    const uint16_t s[4] = {px.r, px.g, px.b, px.a};
    const int n = channels < 4 ? channels : 4;
    for (int k = 0; k < n; ++k) {
        const float v = float(s[k]) * 0.0038910506f;
        if constexpr (std::is_same_v<T, uint8_t>)
            p[k] = uint8_t(int(v));
        else
            p[k] = v;
    }
}

}  // namespace picturecomposite
