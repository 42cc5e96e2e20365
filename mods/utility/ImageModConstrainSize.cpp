// The "Maximum Size" size mod.

#include "mods/utility/ImageModConstrainSize.h"

#include <algorithm>
#include <cmath>

namespace {

// These positions follow the order in which the constructor adds the entries, so a new entry goes
// at the end or the numbers change with it.
enum { EntryWidth = 0, EntryHeight = 1, EntryMaximumSide = 2, EntryQuality = 3 };

// A whole-number entry box that keeps values at or above the minimum.
ModParameter sizeEntry(const char* name, const char* alias, float value, float minimum, bool visible)
{
    ModParameter p(name, visible);
    p.setFloat(value, minimum, 10000.0f, true, false);
    p.controlStyle = 3;
    if (alias)
        p.setAlias(alias);
    return p;
}

// The entry's value when it is a number above 0, else 0 (a filter file may hold anything).
float positiveValue(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    const float v = p ? heldFloatParameterValue(*p) : 0.0f;
    return v > 0.0f ? v : 0.0f;
}

} // namespace

ImageModConstrainSize::ImageModConstrainSize(int32_t versionNumber)
    : ImageModSize2("Output Size", "Maximum Size")
{
    addParameter(sizeEntry("Width", "Max Width", 1200.0f, 0.0f, true));
    addParameter(sizeEntry("Height", "Max Height", 1200.0f, 0.0f, true));
    addParameter(sizeEntry("Maximum Side", "Longest Side", 0.0f, 0.0f, false));
    ModParameter quality("Quality", false);
    quality.setFloat(85.0f, 0.0f, 100.0f, true, true);
    quality.controlStyle = 3;
    addParameter(quality);
    description = "Specify width and height constraints for the output image.";
    ImageModConstrainSize::setVersion(versionNumber);
}

ImageMod* ImageModConstrainSize::createInstance() const
{
    return new ImageModConstrainSize(version);
}

void ImageModConstrainSize::setVersion(int32_t versionNumber)
{
    ImageMod::setVersion(versionNumber);
    // The longest side shows for version 1 alone, but constrainLocked still applies a positive
    // value held by a hidden entry.
    if (ModParameter* side = parameterAt(EntryMaximumSide))
        side->visible = versionNumber == 1;
}

// Keeps the box and the longest side from both being set by hand: a positive value in one zeroes
// the other. Width and Height do not clear each other.
void ImageModConstrainSize::parameterChanged(int32_t index)
{
    // "Quality" clears nothing, so a version 1 file read back keeps its "Maximum Side".
    if (index != EntryWidth && index != EntryHeight && index != EntryMaximumSide)
        return;
    // Emptying an entry (0, or no number) leaves the others as they are.
    if (!(positiveValue(*this, index) > 0.0f))
        return;
    auto clear = [this](int i) {
        if (ModParameter* p = parameterAt(i)) {
            // The entry may hold something other than a number, and the next line uses asFloat()
            // without a null check, so the conversion has to come first.
            p->ensureFloat();
            p->asFloat()->value = 0.0f;
        }
    };
    if (index == EntryMaximumSide) {
        clear(EntryWidth);
        clear(EntryHeight);
    } else {
        clear(EntryMaximumSide);
    }
}

// Writes both stored sizes from one calculation, so the caller must hold sizeMutex until it has
// read the one it wants.
void ImageModConstrainSize::constrainLocked(float w, float h)
{
    const float boxW = positiveValue(*this, EntryWidth);
    const float boxH = positiveValue(*this, EntryHeight);
    const float side = positiveValue(*this, EntryMaximumSide);
    // An empty side falls back to the photo's own. For 3000 x 2000 with Width 0 and Height 600 the
    // box is 3000 x 600, which gives 900 x 600.
    float maxW = boxW > 0.0f ? boxW : w;
    float maxH = boxH > 0.0f ? boxH : h;
    if (side > 0.0f) {
        maxW = std::min(side, maxW);
        maxH = std::min(side, maxH);
    }
    const float r = w / h;
    float width, height;
    // A photo wider in ratio than the box is limited by width, otherwise by height. 3000 x 2000 in
    // 1200 x 1200 has ratio 1.5 against 1, so the width is 1200 and the height trunc(800.5) = 800.
    if (r > maxW / maxH) {
        width = maxW;
        height = std::trunc(maxW / r + 0.5f);
    } else {
        width = std::trunc(r * maxH + 0.5f);
        height = maxH;
    }
    // "Below 1" includes a size that is not a number (a picture without area).
    storedWidth = width >= 1.0f ? width : 1.0f;
    storedHeight = height >= 1.0f ? height : 1.0f;
}

float ImageModConstrainSize::outputHeight(float width, float height)
{
    std::lock_guard<std::mutex> lock(sizeMutex);
    constrainLocked(width, height);
    return storedHeight;
}

float ImageModConstrainSize::outputWidth(float width, float height)
{
    std::lock_guard<std::mutex> lock(sizeMutex);
    constrainLocked(width, height);
    return storedWidth;
}
