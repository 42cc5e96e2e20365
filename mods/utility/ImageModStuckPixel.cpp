#include "mods/utility/ImageModStuckPixel.h"

#include <cmath>
#include <limits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"

namespace {

constexpr int kPixelXIndex = 0;
constexpr int kPixelYIndex = 1;
constexpr int kRadiusIndex = 2;
constexpr int kPixelIndex = 3;

float floatAt(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    return p ? heldFloatParameterValue(*p) : 0.0f;
}

// The integer part of a coordinate; false when it cannot name a pixel of any image.
bool integerPart(float v, int* out)
{
    if (!(std::fabs(v) < 1.0e9f))
        return false;
    *out = int(v);
    return true;
}

// The pixel nearest to a coordinate (adding 0.5 and taking the floor: truncating would
// pull coordinates just left of or above the image onto its first column or row, so a
// ring at the edge would average the stuck pixel itself); false when too far out.
bool nearestPixel(double v, int* out)
{
    if (!(std::fabs(v) < 1.0e9))
        return false;
    *out = int(std::floor(v + 0.5));
    return true;
}

// Where the picked pixel (full-resolution pixels) lies in the rendered image, before
// rounding. Version 1 placed it on the uncropped frame and keeps doing so.
void pickedPosition(int32_t version, const RenderGeometry* geometry, float imageScale, float px, float py,
                    float* u, float* v)
{
    if (version >= 2) {
        placedPointInImage(geometry, imageScale, px, py, u, v);
        return;
    }
    const float s = geometry ? geometry->scale : imageScale;
    const float k = s > 0.0f && std::isfinite(s) ? 1.0f / s : 1.0f;
    *u = px * k - (geometry ? float(geometry->regionX) : 0.0f);
    *v = py * k - (geometry ? float(geometry->regionY) : 0.0f);
}

template <typename T>
void repairPixel(const ImageModStuckPixel& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!image.data || image.width <= 0 || image.height <= 0)
        return;
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    const float s = geometry ? geometry->scale : image.scale;
    const ImageModVariableDataPixel* picked = mod.pixelEntry ? mod.pixelEntry->asPixel() : nullptr;
    const bool hasPoint = picked && picked->points.count > 0;
    const float px = hasPoint ? picked->points.items[0].x : -1.0f;
    const float py = hasPoint ? picked->points.items[0].y : -1.0f;

    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < image.width && y < image.height; };
    int x = 0, y = 0;
    int ipx = 0, ipy = 0;
    const bool nothingPicked = !integerPart(px, &ipx) || !integerPart(py, &ipy) || ipx == -1 || ipy == -1;
    if (nothingPicked) {
        // A new effect repairs the centre of the photo inside any border band.
        if (geometry) {
            const PixelInsets& b = geometry->borderInsets;
            const double cx = (double(geometry->outputWidth) - b.right - b.left) * 0.5 - geometry->regionX + b.left;
            const double cy = (double(geometry->outputHeight) - b.bottom - b.top) * 0.5 - geometry->regionY + b.top;
            x = int(cx);
            y = int(cy);
        } else {
            x = image.width / 2;
            y = image.height / 2;
        }
    } else {
        float u = 0.0f, v = 0.0f;
        pickedPosition(mod.version, geometry, image.scale, px, py, &u, &v);
        // A pick outside this image (another region of a zoomed view, or outside the crop)
        // has nothing to repair here.
        if (!nearestPixel(u, &x) || !nearestPixel(v, &y) || !inside(x, y))
            return;
    }

    float r = floatAt(mod, kRadiusIndex) / s;
    if (!(r >= 1.0f))
        r = 1.0f;
    if (!(r < 1.0e6f))
        return; // only a broken scale gives such a disc
    if (x + r < -1.0f || x - r - 1.0f > float(image.width) || y + r < -1.0f || y - r - 1.0f > float(image.height))
        return;

    // A ring wider than the image's diagonal around a pixel of it has no sample inside.
    if (inside(x, y) && r > float(image.width) + float(image.height))
        return;
    // The ring average: samples on the circle of radius r that fall inside the image.
    const int n = std::max(8, int(r * 6.2831853071796f));
    const int channels = image.fPixelWidth;
    const int colour = std::min(channels, 3);
    float sum[3] = {0.0f, 0.0f, 0.0f};
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const double angle = double(i) * 6.283185307179586 / double(n);
        int sx = 0, sy = 0;
        if (!nearestPixel(double(x) + double(r) * std::cos(angle), &sx) ||
            !nearestPixel(double(y) + double(r) * std::sin(angle), &sy) || !inside(sx, sy))
            continue;
        const T* p = image.pixelAt(sx, sy);
        for (int k = 0; k < colour; ++k)
            sum[k] += float(p[k]) / float(n);
        ++count;
    }
    if (count == 0)
        return; // no neighbour to take the colour from
    ColorRGBA average(0.0f, 0.0f, 0.0f, 255.0f);
    float* channel[3] = {&average.r, &average.g, &average.b};
    for (int k = 0; k < colour; ++k)
        *channel[k] = sum[k] * (float(n) / float(count));

    const float innerRadius = r > 2.0f ? r - 1.0f : 1.0f;
    if (r <= 1.0f && inside(x, y)) {
        T* p = image.pixelAt(x, y);
        for (int k = 0; k < colour; ++k)
            storeSample(p[k], *channel[k]);
        if (channels >= 4)
            storeSample(p[3], 255.0f);
        return;
    }
    image.paintSoftDisc(x, y, average, innerRadius, r);
}

} // namespace

ImageModStuckPixel::ImageModStuckPixel(int32_t version) : ImageMod(GrowString("Dead Pixel"), GrowString("Dead Pixel"))
{
    description = GrowString("Fix a pixel that is stuck or dead on your camera by blending it with surrounding "
                             "pixels.");
    for (const char* name : {"Pixel X", "Pixel Y"}) {
        ModParameter p{GrowString(name), true};
        p.setFloat(0.0f, 0.0f, 1.0f, true, false);
        p.controlStyle = 3;
        addParameter(p);
    }
    ModParameter radius{GrowString("Radius"), true};
    radius.setFloat(1.0f, 1.0f, 10.0f, true, true);
    radius.asFloat()->tickCount = 9;
    addParameter(radius);
    ModParameter pixel{GrowString("Pixel"), true};
    pixel.value = new ImageModVariableDataPixel(-1.0f, -1.0f, false, false);
    pixel.controlStyle = 13;
    pixelEntry = addParameter(pixel);
    this->version = version;
}

ImageMod* ImageModStuckPixel::createInstance() const { return new ImageModStuckPixel(2); }

int32_t ImageModStuckPixel::tileMargin(int32_t, int32_t, float scale) const
{
    const double margin = std::ceil(double(floatAt(*this, kRadiusIndex)) / double(scale));
    if (!(margin > 0.0))
        return 0;
    return margin >= 1.0e6 ? 1000000 : int32_t(margin);
}

void ImageModStuckPixel::parameterChanged(int32_t index)
{
    ImageModVariableDataPixel* picked = pixelEntry ? pixelEntry->asPixel() : nullptr;
    if (!picked || picked->points.count == 0)
        return;
    ImageModVariableDataPixel::Point& point = picked->points.items[0];
    // The entries and the point are copies of one pick, kept as stored (a pick of -1 means
    // none); the render reads the point.
    if (index == kPixelXIndex) {
        point.x = floatParameterValue(*parameterAt(kPixelXIndex));
    } else if (index == kPixelYIndex) {
        point.y = floatParameterValue(*parameterAt(kPixelYIndex));
    } else if (index == kPixelIndex) {
        const float coordinates[2] = {point.x, point.y};
        for (int k = 0; k < 2; ++k) {
            ModParameter* entry = parameterAt(k);
            entry->ensureFloat();
            entry->asFloat()->value = coordinates[k];
        }
    }
}

bool ImageModStuckPixel::hasHoverPreview() const { return false; }

void ImageModStuckPixel::render8(ByteImage& image, const ApplyContext* context) { repairPixel(*this, image, context); }

void ImageModStuckPixel::renderFloat(FloatImage& image, const ApplyContext* context)
{
    repairPixel(*this, image, context);
}
