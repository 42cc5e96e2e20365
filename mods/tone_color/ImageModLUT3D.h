#pragma once
// Cube LUT: maps every pixel through a 1-D or 3-D colour look-up table read from a ".cube"
// file. The tables live in a reference-counted record shared by a mod and its clones.

#include <cstdint>
#include <mutex>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "mods/ImageMod.h"

// The loaded tables of one .cube file. One table is a 1-D LUT (n x 1, pixel i = output for
// input level i); more are the blue slices of a 3-D LUT (slice k n x n: column = red,
// row = green). Three channels, values as in the file (normally 0..1). The tables never
// change once filled; the count and the list change only under lutCacheMutex().
struct LutCache {
    GrowArray<FloatImage*> tables; // owned
    int32_t referenceCount = 1;
};

class ImageModLUT3D : public ImageMod {
public:
    // Reads the file when the path is not empty.
    explicit ImageModLUT3D(const GrowString& path = GrowString());
    ~ImageModLUT3D() override;

    ImageMod* createInstance() const override;
    // Shares the source's tables (no copy).
    void copyFrom(const ImageMod& other) override;
    // "File" (1) with a path reads the file; a file that does not read leaves the tables.
    void parameterChanged(int32_t index) override;
    // An undo snapshot drops its tables and reads them again when restored.
    void releaseResources() override;
    void reloadResources() override;
    bool hasHoverPreview() const override { return false; }
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // Entries "Amount" 0..100 and "File" (extension "cube"); help text; no record yet.
    void addParameters(const GrowString& path);
    // Leaves the current record and takes a new empty one of its own.
    void resetLutCache();
    // Leaves the current record (the last owner frees its tables); the pointer becomes null.
    void releaseLutCache();
    // A fresh record of its own holding copies of the tables (the caller keeps its own);
    // also called setTables or setLutTables.
    void storeTables(const GrowArray<FloatImage*>& tables);
    // Number of tables in the mod's record (0 with none).
    int32_t tableCount() const;

    // Row kernels. 1-D: each colour channel through its own column of the table, scale
    // s = (width - 1) / 255. 3-D: trilinear over the slices, s = (slices - 1) / 255. Strength
    // a, times the mask strength; samples outside 0..255 (and NaN) read the nearest entry.
    static void lut1DRow8(int y, ByteImage& image, const FloatImage& table, float s, int colourChannels, float a,
                          const ImageModSelector* mask, const RenderGeometry* geometry);
    static void lut1DRowFloat(int y, FloatImage& image, const FloatImage& table, float s, int colourChannels,
                              float a, const ImageModSelector* mask, const RenderGeometry* geometry);
    static void lut3DRow8(int y, ByteImage& image, FloatImage* const* slices, int n, float s, int colourChannels,
                          float a, const ImageModSelector* mask, const RenderGeometry* geometry);
    static void lut3DRowFloat(int y, FloatImage& image, FloatImage* const* slices, int n, float s,
                              int colourChannels, float a, const ImageModSelector* mask,
                              const RenderGeometry* geometry);

    LutCache* lutCache = nullptr;
};

// The one lock of every LUT record's count and list.
std::mutex& lutCacheMutex();
