#pragma once
// A mod holding an ordered list of child mods, rendered in turn and mixed with the input
// by its Amount; plus the helpers that walk mod lists.

#include <cstdint>

#include "mods/ImageMod.h"

class ImageModSelector;

class ImageModCompound : public ImageMod {
public:
    GrowArray<ImageMod*> children; // owned, in processing order
    GrowString filterPath;         // the filter file it was built from, or empty

    // No children; entry 0 is "Amount" (1, limits 0..1, shown 0..100).
    explicit ImageModCompound(const GrowString& name);
    // The "File Filter" compound read from a filter file (built with the filter-file code).
    ImageModCompound(const GrowString& path, GrowArray<ImageMod*> registry, int32_t* status);
    ~ImageModCompound() override;

    bool needsAnalysis() const override;
    // Copies nothing unless the other mod is a compound; then child by child over the
    // common leading children, then the base state. filterPath is not copied.
    void copyFrom(const ImageMod& other) override;
    ModParameter* amountParameter() override;
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    int32_t kind() const override { return KindCompound; }
    // Deep clones of the children; the Amount stays the default until copyFrom.
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    GrowArray<ModParameter*> variationParameters() override;
    ImageMod* findBorder() override;
    GrowString sourcePath() const override;
    bool equals(const ImageMod& other) const override;

    // Removes (does not delete) every occurrence of the mod, searching nested compounds.
    bool removeModRecursive(ImageMod* mod);
};

// The mod as a compound (kind 3), or null.
ImageModCompound* asCompound(ImageMod* mod);
const ImageModCompound* asCompound(const ImageMod* mod);
// Compounds replaced by their children, recursively; the others appended to out in order.
void flattenModList(const GrowArray<ImageMod*>& list, GrowArray<ImageMod*>& out);
// Stage 0, then 1, then 2, list order kept within each stage; other stages are dropped.
GrowArray<ImageMod*> sortModsByStage(const GrowArray<ImageMod*>& list);
// Depth first in list order: the first mod (a compound before its children) with the tag.
ImageMod* findModByTag(const GrowArray<ImageMod*>& list, int32_t tag);
// The enabled masks in the run of masks directly left of the position, leftmost first.
GrowArray<ImageModSelector*> selectorsLeftOf(GrowArray<ImageMod*> list, int32_t position);
