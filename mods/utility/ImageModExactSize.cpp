// The "Exact Size" size mod.

#include "mods/utility/ImageModExactSize.h"

namespace {

// Must match the order of the names in the constructor's loop.
enum { EntryWidth = 0, EntryHeight = 1 };

// The larger of the entry's value and 1; 1 when it holds no number.
float atLeastOne(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    const float v = p ? heldFloatParameterValue(*p) : 0.0f;
    // The comparison also fails for a value that is not a number, so the result is 1 and the
    // output keeps an area.
    return v > 1.0f ? v : 1.0f;
}

} // namespace

ImageModExactSize::ImageModExactSize() : ImageModSize2("Output Size Exact", "Exact Size")
{
    for (const char* name : {"Width", "Height"}) {
        ModParameter p(name, true);
        p.setFloat(1200.0f, 1.0f, 10000.0f, true, false);
        p.controlStyle = 3;
        addParameter(p);
    }
    description = "Specify exact width and height for the output image.";
}

ImageMod* ImageModExactSize::createInstance() const
{
    return new ImageModExactSize();
}

// The two sizes are read independently, so changing one entry leaves the other output side as it
// was.
float ImageModExactSize::outputHeight(float, float)
{
    return atLeastOne(*this, EntryHeight);
}

float ImageModExactSize::outputWidth(float, float)
{
    return atLeastOne(*this, EntryWidth);
}
