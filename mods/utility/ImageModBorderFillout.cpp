// The "Fill Border" effect.

#include "mods/utility/ImageModBorderFillout.h"

#include <cmath>

namespace {

// Places a photo on a canvas and fills the bars around it with one colour. outputSize makes the
// canvas, either from the width and height entries or by growing the photo to the chosen ratio,
// and geometryBand measures the bars that centre the photo on it. The render functions paint the
// bars reported by outputFrame. The constructor stores a pointer to each entry, and the other
// methods work through these pointers, so they must stay valid as long as the effect lives.
enum { EntryMethod = 0, EntryWidth = 1, EntryHeight = 2, EntryRatio = 3, EntryColor = 4 };
enum { MethodDimensions = 0, MethodAspectRatio = 1 };

// A canvas side from a filter file: at least 1, as the entry clamps it (NaN gives 1).
float canvasSide(const ModParameter* entry)
{
    const float v = entry ? heldFloatParameterValue(*entry) : 0.0f;
    return v >= 1.0f ? v : 1.0f;
}

} // namespace

ImageModBorderFillout::ImageModBorderFillout(const ColorRGBA& colour, float aspectRatio)
    : ImageModBorder("Fill Out", "Fill Border")
{
    ModParameter method("Method", true);
    method.value = new ImageModVariableDataChoice(
        GrowStringArray{GrowString("Dimensions"), GrowString("Aspect Ratio")}, MethodDimensions);
    method.hoverPreview = false;
    methodEntry = addParameter(method);

    // The first letter decides which pointer is set, so any name not starting with W would land in
    // heightEntry.
    for (const char* name : {"Width", "Height"}) {
        ModParameter side(name, true);
        side.setFloat(1200.0f, 1.0f, 10000.0f, true, false);
        side.controlStyle = 3;
        ModParameter* entry = addParameter(side);
        (name[0] == 'W' ? widthEntry : heightEntry) = entry;
    }

    // Starts hidden because "Dimensions" is the initial method; parameterChanged swaps the visible
    // entries later.
    ModParameter ratio("Aspect Ratio", false);
    ratio.setFloat(aspectRatio, 0.001f, 10.0f, true, true);
    ratio.controlStyle = 4;
    ratioEntry = addParameter(ratio);

    ModParameter color("Color", true);
    color.setColor(colour);
    colorEntry = addParameter(color);

    description = "A border of any color that adds bars to the image to make it the desired aspect ratio.";
    // The base function is enough here, since the override adds only the conversion of older
    // settings.
    ImageMod::setVersion(2);
}

ImageMod* ImageModBorderFillout::createInstance() const
{
    // The new object starts from white and a ratio of 1, not from the settings of this one.
    return new ImageModBorderFillout(ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f), 1.0f);
}

void ImageModBorderFillout::setVersion(int32_t versionNumber)
{
    ImageMod::setVersion(versionNumber);
    if (versionNumber >= 2)
        return;
    // The order matters: the entry must hold a choice before asChoice is dereferenced, and its
    // options are set before one is selected. parameterChanged comes last so that visibility
    // follows the new method.
    methodEntry->ensureChoice();
    methodEntry->setChoiceOptions(GrowStringArray{GrowString("Dimensions"), GrowString("Aspect Ratio")});
    methodEntry->asChoice()->selectedIndex = MethodAspectRatio;
    parameterChanged(indexOfParameter(methodEntry));
}

void ImageModBorderFillout::parameterChanged(int32_t index)
{
    // Only a change of method affects which entries are shown; changes to the other entries leave
    // the layout alone.
    if (index < 0 || parameterAt(index) != methodEntry)
        return;
    const bool ratio = usesAspectRatio();
    ratioEntry->visible = ratio;
    widthEntry->visible = !ratio;
    heightEntry->visible = !ratio;
    layoutChanged = true;
}

bool ImageModBorderFillout::usesAspectRatio() const
{
    // An entry that is missing or holds no choice counts as "Dimensions".
    const ImageModVariableDataChoice* choice = methodEntry ? methodEntry->asChoice() : nullptr;
    return choice && choice->selectedIndex == MethodAspectRatio;
}

float ImageModBorderFillout::frameAspect(float)
{
    // The photo's own aspect plays no part in either method.
    if (usesAspectRatio())
        return heldFloatParameterValue(*ratioEntry);
    return heldFloatParameterValue(*widthEntry) / heldFloatParameterValue(*heightEntry);
}

void ImageModBorderFillout::outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop,
                                       float angle, float* width, float* height)
{
    float w, h;
    if (!usesAspectRatio()) {
        w = canvasSide(widthEntry);
        h = canvasSide(heightEntry);
        // A canvas from a filter file larger than any picture is made the largest one.
        limitOutputArea(w, h);
    } else {
        naturalPhotoSize(sourceWidth, sourceHeight, crop, angle, &w, &h);
        float a = frameAspect(0.0f);
        // The entry's own limits; a ratio that is not a number adds no bars.
        if (a == a) {
            a = a < 0.001f ? 0.001f : (a > 10.0f ? 10.0f : a);
            // Only one side grows, so the photo is never cut. A 1500 x 1000 photo with ratio 1
            // becomes 1500 x 1500; with ratio 2 it becomes 2000 x 1000.
            if (w / h < a)
                w = h * a;
            else if (w / h > a)
                h = w / a;
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

PixelInsets ImageModBorderFillout::geometryBand(int sourceWidth, int sourceHeight, const CropFractions* crop,
                                                float angle, int width, int height)
{
    float pw = 0.0f, ph = 0.0f;
    naturalPhotoSize(float(sourceWidth), float(sourceHeight), crop, angle, &pw, &ph);
    const float m = pw / ph;
    const float W = float(width), H = float(height);
    PixelInsets band;
    // A photo relatively wider than the canvas gets bars above and below. For a 1500 x 1000 photo
    // on a 1200 x 1200 canvas, 1200 / 1.5 gives a height of 800 and two bars of 200. Both bars are
    // cut to the same whole number, so an odd remainder of 399 gives 199 each and the spare pixel
    // goes to the photo's opening.
    if (m > W / H) {
        // The photo spans the width; the rounded photo height never exceeds the canvas.
        const float photo = std::trunc(W / m + 0.5f);
        band.top = band.bottom = truncatedPixels((H - std::min(photo, H)) * 0.5f);
    } else if (m == m) {
        const float photo = std::trunc(m * H + 0.5f);
        band.left = band.right = truncatedPixels((W - std::min(photo, W)) * 0.5f);
    }
    return band;
}

void ImageModBorderFillout::render8(ByteImage& image, const ApplyContext* context)
{
    // An entry that holds no colour paints nothing.
    if (const ImageModVariableDataColor* colour = colorEntry->asColor()) {
        const OutputFrame frame = outputFrame(image, context);
        // The bars come from the frame as given and are not measured again here.
        paintBand(image, frame, frame.insets, colour->color);
    }
}

void ImageModBorderFillout::renderFloat(FloatImage& image, const ApplyContext* context)
{
    if (const ImageModVariableDataColor* colour = colorEntry->asColor()) {
        const OutputFrame frame = outputFrame(image, context);
        paintBand(image, frame, frame.insets, colour->color);
    }
}
