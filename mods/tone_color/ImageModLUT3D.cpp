/*
 * Recolours an image in place by sending each pixel's colour samples through tables parsed from a
 * file, then mixing the result with the original by an amount and an optional mask. The
 * constructor, a changed file entry and reloadResources all hand the path to parseCubeLut together
 * with the mod. The tables sit in a counted record that several mods can point to, so a mod
 * replaces its record rather than editing a shared one. Rendering checks the tables once, picks
 * the 1-D or 3-D kernel by their number and runs it row by row.
 */
#include "mods/tone_color/ImageModLUT3D.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/CubeLutReader.h"
#include "mods/tone_color/ToneKernels.h"

// The mutex is not recursive, and releaseLutCache, resetLutCache, storeTables, tableCount and
// copyFrom lock it themselves, so none of them may be called with it held.
std::mutex& lutCacheMutex()
{
    // Never destroyed: clones may be released by static destructors of other objects.
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

ImageModLUT3D::ImageModLUT3D(const GrowString& path) : ImageMod(GrowString("LUT"), GrowString("Cube LUT"))
{
    // The entries come first because parseCubeLut receives this mod; the empty record gives it a
    // valid lutCache even when no path is given.
    addParameters(path);
    resetLutCache();
    if (!(path.length() == 0))
        parseCubeLut(path, this);
}

ImageModLUT3D::~ImageModLUT3D() { releaseLutCache(); }

// Built with an empty path, so no file is parsed here; copyFrom can then share tables that are
// already loaded.
ImageMod* ImageModLUT3D::createInstance() const { return new ImageModLUT3D(GrowString()); }

// Entry order matters: the rest of the code reads the amount at index 0 and the file at index 1.
// The record pointer is nulled without being released, so this must run before the mod owns a
// record.
void ImageModLUT3D::addParameters(const GrowString& path)
{
    addParameter(tone::floatEntry("Amount", 100.0f, 0.0f, 100.0f, false));
    ModParameter file{GrowString("File"), true};
    file.value = new ImageModVariableDataFile(path, GrowStringArray{GrowString("cube")});
    addParameter(file);
    description = GrowString("Apply a .cube LUT (look-up table) from a file.");
    lutCache = nullptr;
}

void ImageModLUT3D::releaseLutCache()
{
    if (!lutCache)
        return;
    // The member is cleared before the count drops, so this mod can't reach a record that may be
    // freed below.
    LutCache* record = lutCache;
    lutCache = nullptr;
    std::lock_guard<std::mutex> lock(lutCacheMutex());
    // With two owners the count goes from 2 to 1 and the tables stay for the other one; only the
    // drop to 0 goes on to free them.
    if (--record->referenceCount > 0)
        return;
    for (int32_t i = 0; i < record->tables.count; ++i)
        delete record->tables.items[i];
    record->tables.clear();
    delete record;
}

// Other owners of the old record keep their tables, since only this mod's reference is given up.
void ImageModLUT3D::resetLutCache()
{
    releaseLutCache();
    lutCache = new LutCache();
}

// Null entries are skipped, so the record can end up with fewer tables than the array passed in.
void ImageModLUT3D::storeTables(const GrowArray<FloatImage*>& tables)
{
    // Copies are made before the record is replaced, so a failed allocation leaves the mod
    // with the tables it had.
    GrowArray<FloatImage*> copies;
    try {
        for (int32_t i = 0; i < tables.count; ++i)
            if (tables.items[i])
                copies.push(new FloatImage(*tables.items[i]));
    } catch (...) {
        for (int32_t i = 0; i < copies.count; ++i)
            delete copies.items[i];
        throw;
    }
    // Must happen before the lock is taken, because releasing the old record locks the same mutex.
    resetLutCache();
    std::lock_guard<std::mutex> lock(lutCacheMutex());
    for (int32_t i = 0; i < copies.count; ++i)
        lutCache->tables.push(copies.items[i]);
}

int32_t ImageModLUT3D::tableCount() const
{
    if (!lutCache)
        return 0;
    std::lock_guard<std::mutex> lock(lutCacheMutex());
    return lutCache->tables.count;
}

void ImageModLUT3D::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    const ImageModLUT3D* source = dynamic_cast<const ImageModLUT3D*>(&other);
    // Without this test a self-copy would release its own record and end up with an empty one.
    if (!source || source == this || source->lutCache == lutCache)
        return;
    // Released ahead of the lock below, which releaseLutCache needs for itself.
    releaseLutCache();
    std::lock_guard<std::mutex> lock(lutCacheMutex());
    if (source->lutCache) {
        ++source->lutCache->referenceCount;
        lutCache = source->lutCache;
    } else {
        // A source without a record still leaves this mod with an empty one of its own.
        lutCache = new LutCache();
    }
}

namespace {

// The result points into the entry's own value, so it is good only while that value stays in
// place; null means entry 1 is absent or isn't a file.
const GrowString* filePath(const ImageMod& mod)
{
    const ModParameter* p = mod.parameterAt(1);
    const ImageModVariableDataFile* f = p ? p->asFile() : nullptr;
    return f ? &f->path : nullptr;
}

} // namespace

void ImageModLUT3D::parameterChanged(int32_t index)
{
    if (index != 1)
        return;
    const GrowString* path = filePath(*this);
    // Clearing the path does not clear the tables: the ones already loaded stay in use.
    if (path && !(path->length() == 0))
        parseCubeLut(*path, this);
}

void ImageModLUT3D::releaseResources()
{
    const ModParameter* entry = parameterAt(1);
    const GrowString* path = filePath(*this);
    // Tables are dropped only when a visible entry has a path to read them back from; tables
    // stored without a file are kept, as they could not be restored.
    if (entry && entry->visible && path && !(path->length() == 0)) {
        releaseLutCache();
        resetLutCache();
    }
}

void ImageModLUT3D::reloadResources()
{
    const ModParameter* entry = parameterAt(1);
    const GrowString* path = filePath(*this);
    // The count test avoids parsing the file again when the tables are still there.
    if (entry && entry->visible && path && !(path->length() == 0) && tableCount() == 0)
        parseCubeLut(*path, this);
}

namespace {

// Mix of a sample with its looked-up value v (0..255 scale) at strength d.
inline void mixInto(uint8_t& sample, float c, float v, float d)
{
    // At full strength the looked-up value is used directly. Otherwise, with c = 100, v = 200 and
    // d = 0.25, the mix is 75 + 50 = 125 before conversion to a byte.
    sample = d == 1.0f ? toSample8(v) : toSample8(double(1.0f - d) * double(c) + double(v * d));
}
inline void mixInto(float& sample, float c, float v, float d)
{
    // The float result is not clamped, so table values outside 0..1 carry through beyond 0..255.
    sample = d == 1.0f ? v : (1.0f - d) * c + v * d;
}

// Table index of a sample: the sample brought into 0..255 (NaN to 0) times the scale,
// truncated and kept inside 0..top.
inline int tableIndex(float position, int top)
{
    const int i = static_cast<int>(position);
    return i < 0 ? 0 : (i > top ? top : i);
}

template <typename T>
void lut1DRow(int y, ImageBuffer<T>& image, const FloatImage& table, float s, int colourChannels, float a,
              const ImageModSelector* mask, const RenderGeometry* geometry)
{
    const int channels = image.fPixelWidth;
    const int w = table.width;
    const int tableChannels = table.fPixelWidth;
    const float* t = table.data;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float d = mask ? tone::maskValue(mask, image, x, y, geometry) * a : a;
        for (int j = 0; j < colourChannels; ++j) {
            const float c = static_cast<float>(p[j]);
            // With a table 5 wide, s is 4/255, so a sample of 100 gives f of about 1.57: entries 1
            // and 2, weighted about 0.43 and 0.57.
            const float f = clampSample(c) * s;
            const int g = tableIndex(f, w - 1);
            // At the last entry both indices are the same, which also lets a table of width 1
            // work.
            const int h = g + 1 < w - 1 ? g + 1 : w - 1;
            const float frac = f - static_cast<float>(g);
            const float v = (frac * t[h * tableChannels + j] + (1.0f - frac) * t[g * tableChannels + j]) * 255.0f;
            mixInto(p[j], c, v, d);
        }
    }
}

template <typename T>
void lut3DRow(int y, ImageBuffer<T>& image, FloatImage* const* slices, int n, float s, int colourChannels, float a,
              const ImageModSelector* mask, const RenderGeometry* geometry)
{
    const int channels = image.fPixelWidth;
    const int w = slices[0]->width;
    const int ht = slices[0]->height;
    const int tc = slices[0]->fPixelWidth;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float d = mask ? tone::maskValue(mask, image, x, y, geometry) * a : a;
        const float c0 = static_cast<float>(p[0]);
        // An image with fewer than three channels uses its first sample on all three axes.
        const float c1 = channels >= 3 ? static_cast<float>(p[1]) : c0;
        const float c2 = channels >= 3 ? static_cast<float>(p[2]) : c0;
        // One scale, taken from the slice count, serves all three axes, so it spans a slice fully
        // only when width and height equal that count.
        const float rx = clampSample(c0) * s;
        const float gy = clampSample(c1) * s;
        const float bz = clampSample(c2) * s;
        // Red and green stop one short of the last entry because x0 + 1 and y0 + 1 are read
        // without a further check. In a 33-wide slice full red gives x0 = 31 and fx of about 1,
        // which lands on column 32. Blue may reach the last slice, since z1 is held there.
        const int x0 = tableIndex(rx, w - 2);
        const int y0 = tableIndex(gy, ht - 2);
        const int z0 = tableIndex(bz, n - 1);
        const int z1 = z0 + 1 < n - 1 ? z0 + 1 : n - 1;
        const float fx = rx - static_cast<float>(x0);
        const float fy = gy - static_cast<float>(y0);
        const float fz = bz - static_cast<float>(z0);
        // The original samples are kept because mixInto overwrites p[j] while later channels are
        // still to be mixed.
        const float in[3] = {c0, c1, c2};
        for (int j = 0; j < colourChannels; ++j) {
            float layer[2];
            // Each of the two slices is blended along red, then green; the two results are then
            // blended along blue.
            for (int k = 0; k < 2; ++k) {
                const float* t = slices[k == 0 ? z0 : z1]->data;
                auto at = [&](int px, int py) { return t[(size_t(py) * size_t(w) + size_t(px)) * size_t(tc) + j]; };
                layer[k] = ((1.0f - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) * (1.0f - fy) +
                           ((1.0f - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1)) * fy;
            }
            const float v = ((1.0f - fz) * layer[0] + fz * layer[1]) * 255.0f;
            mixInto(p[j], in[j], v, d);
        }
    }
}

// Whether the tables can be read by the kernels without leaving them: one table of at least
// one entry, or slices that all share one size of at least 2 x 2; three channels each.
bool tablesUsable(const GrowArray<FloatImage*>& tables)
{
    if (tables.count < 1)
        return false;
    const FloatImage* first = tables.items[0];
    if (!first || !first->data || first->fPixelWidth < 3 || first->width < 1 || first->height < 1)
        return false;
    if (tables.count == 1)
        return true;
    // The 3-D kernel reads a neighbour in both directions, hence at least 2 x 2; a single table
    // has returned above.
    if (first->width < 2 || first->height < 2)
        return false;
    for (int32_t i = 1; i < tables.count; ++i) {
        // Matching the first slice exactly is enough, as its channel count and size have already
        // been checked.
        const FloatImage* t = tables.items[i];
        if (!t || !t->data || t->width != first->width || t->height != first->height ||
            t->fPixelWidth != first->fPixelWidth)
            return false;
    }
    return true;
}

template <typename T>
void renderLut(const ImageModLUT3D& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!tone::holdsFloat(mod, 0) || !mod.lutCache)
        return;
    // The entry's 0..100 becomes a strength of 0..1.
    const float a = tone::floatValue(mod, 0) * 0.01f;
    // The record's tables never change once filled, and this mod's reference keeps them.
    const GrowArray<FloatImage*>& tables = mod.lutCache->tables;
    if (a == 0.0f || !tablesUsable(tables) || !image.data || image.fPixelWidth < 1)
        return;
    // Channels past the third, such as alpha, are left as they are.
    const int colourChannels = image.fPixelWidth < 3 ? image.fPixelWidth : 3;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    if (tables.count == 1) {
        const FloatImage& table = *tables.items[0];
        // The factor is 1/255, so sample 255 lands on the last entry; a table 256 wide has one
        // entry per 8-bit level.
        const float s = static_cast<float>(table.width - 1) * 0.003921569f;
        tone::forEachRow(image.height, [&](int y) {
            if constexpr (std::is_same_v<T, uint8_t>)
                ImageModLUT3D::lut1DRow8(y, image, table, s, colourChannels, a, mask, geometry);
            else
                ImageModLUT3D::lut1DRowFloat(y, image, table, s, colourChannels, a, mask, geometry);
        });
        return;
    }
    const int n = tables.count;
    // With 33 slices s is 32/255, so a sample of 128 falls at about 16.06, just past slice 16.
    const float s = static_cast<float>(n - 1) * 0.003921569f;
    FloatImage* const* slices = tables.items;
    tone::forEachRow(image.height, [&](int y) {
        // The choice is made at compile time because each named kernel accepts only one buffer
        // type.
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModLUT3D::lut3DRow8(y, image, slices, n, s, colourChannels, a, mask, geometry);
        else
            ImageModLUT3D::lut3DRowFloat(y, image, slices, n, s, colourChannels, a, mask, geometry);
    });
}

} // namespace

void ImageModLUT3D::lut1DRow8(int y, ByteImage& image, const FloatImage& table, float s, int colourChannels, float a,
                              const ImageModSelector* mask, const RenderGeometry* geometry)
{
    lut1DRow(y, image, table, s, colourChannels, a, mask, geometry);
}

void ImageModLUT3D::lut1DRowFloat(int y, FloatImage& image, const FloatImage& table, float s, int colourChannels,
                                  float a, const ImageModSelector* mask, const RenderGeometry* geometry)
{
    lut1DRow(y, image, table, s, colourChannels, a, mask, geometry);
}

void ImageModLUT3D::lut3DRow8(int y, ByteImage& image, FloatImage* const* slices, int n, float s, int colourChannels,
                              float a, const ImageModSelector* mask, const RenderGeometry* geometry)
{
    lut3DRow(y, image, slices, n, s, colourChannels, a, mask, geometry);
}

void ImageModLUT3D::lut3DRowFloat(int y, FloatImage& image, FloatImage* const* slices, int n, float s,
                                  int colourChannels, float a, const ImageModSelector* mask,
                                  const RenderGeometry* geometry)
{
    lut3DRow(y, image, slices, n, s, colourChannels, a, mask, geometry);
}

void ImageModLUT3D::render8(ByteImage& image, const ApplyContext* context) { renderLut(*this, image, context); }

void ImageModLUT3D::renderFloat(FloatImage& image, const ApplyContext* context) { renderLut(*this, image, context); }
