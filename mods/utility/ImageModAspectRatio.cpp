/*
 * Cuts a requested output size down to a chosen width-to-height ratio. The constructor builds the
 * option list and the two parameters, and ratio() turns the selected option's text into a number
 * through aspectRatioFromName. constrainLocked applies that number and leaves its result in
 * storedWidth and storedHeight, which the public size methods reach only while holding sizeMutex.
 */
#include "mods/utility/ImageModAspectRatio.h"

#include <cmath>
#include <cstring>

namespace {

// The texts double as lookup keys for aspectRatioFromName, so a changed spelling needs the same
// change there. "Custom" has to stay last, because its position is taken from the list's length.
const char* const kAspectOptions[] = {"None", "Square", "7:6",    "5:4",  "4:3",    "7:5", "3:2",
                                      "16:10", "5:3",   "16:9", "1.85:1", "2:1", "2.39:1", "Custom"};

} // namespace

float aspectRatioFromName(const GrowString& text, const ImageModAspectRatio* mod)
{
    const char* t = text.c_str();
    struct Named {
        const char* name;
        float ratio;
    };
    static const Named table[] = {
        {"Square", 1.0f},    {"7:6", 7.0f / 6.0f}, {"5:4", 1.25f},        {"4:3", 4.0f / 3.0f},
        {"7:5", 1.4f},       {"3:2", 1.5f},        {"5:3", 5.0f / 3.0f},  {"16:10", 1.6f},
        {"16:9", 16.0f / 9.0f}, {"1.85:1", 1.85f}, {"2:1", 2.0f},         {"2.39:1", 2.39f},
    };
    // The match is exact and case-sensitive. "None" has no row, so it falls through to the final
    // 0, which constrainLocked takes as no constraint.
    for (const Named& n : table)
        if (std::strcmp(t, n.name) == 0)
            return n.ratio;
    if (std::strcmp(t, "Custom") == 0)
        return mod && mod->customAspectEntry ? heldFloatParameterValue(*mod->customAspectEntry) : 0.0f;
    return 0.0f;
}

ImageModAspectRatio::ImageModAspectRatio() : ImageModSize2("Aspect Ratio", "Aspect Ratio")
{
    for (const char* o : kAspectOptions)
        optionTexts.push(GrowString(o));
    customIndex = optionTexts.count - 1;

    ModParameter aspect("Aspect", true);
    aspect.value = new ImageModVariableDataChoice(optionTexts, 0);
    aspect.hoverPreview = false;
    // Added before the custom entry because parameterChanged recognises this choice by index 0.
    aspectEntry = addParameter(aspect);

    ModParameter custom("Custom Aspect", false);
    custom.setFloat(1.0f, 0.0f, 1.0f, true, false);
    custom.controlStyle = 4;
    customAspectEntry = addParameter(custom);

    description = "Specify the desired final aspect ratio for the output image.";
}

ImageModAspectRatio::~ImageModAspectRatio() = default;

ImageMod* ImageModAspectRatio::createInstance() const
{
    return new ImageModAspectRatio();
}

bool ImageModAspectRatio::isCustom() const
{
    const ImageModVariableDataChoice* choice = aspectEntry ? aspectEntry->asChoice() : nullptr;
    return choice && choice->selectedIndex == customIndex;
}

void ImageModAspectRatio::parameterChanged(int32_t index)
{
    if (index != 0 || !aspectEntry)
        return;
    const ImageModVariableDataChoice* choice = aspectEntry->asChoice();
    const int32_t options = choice && choice->optionGroups.count > 0 ? choice->optionGroups.items[0].count : 0;
    // Compares against the last option, so with 14 options index 13 shows the custom entry.
    if (choice && choice->selectedIndex + 1 == options) {
        customAspectEntry->visible = true;
        layoutChanged = true;
    } else if (customAspectEntry->visible) {
        customAspectEntry->visible = false;
        layoutChanged = true;
    }
}

float ImageModAspectRatio::ratio() const
{
    const ImageModVariableDataChoice* choice = aspectEntry ? aspectEntry->asChoice() : nullptr;
    if (!choice || choice->optionGroups.count == 0)
        return aspectRatioFromName(GrowString(""), this);
    const GrowStringArray& options = choice->optionGroups.items[0];
    if (choice->selectedIndex < 0 || choice->selectedIndex >= options.count)
        return 0.0f;
    return aspectRatioFromName(options.items[choice->selectedIndex], this);
}

void ImageModAspectRatio::constrainSize(float width, float height)
{
    std::lock_guard<std::mutex> lock(sizeMutex);
    constrainLocked(width, height);
}

// The caller must hold sizeMutex. Only one side shrinks: 3000 x 2000 at 16:9 gives 3000 / 1.778 =
// 1687.5, so the height drops to 1687.5 and the width stays.
void ImageModAspectRatio::constrainLocked(float width, float height)
{
    storedWidth = width;
    storedHeight = height;
    float d = ratio();
    // A NaN or negative ratio (a hand-edited filter file) constrains nothing.
    if (d > 0.0f) {
        // A portrait size uses the inverse ratio: 2000 x 3000 at 16:9 gets d = 0.5625 and becomes
        // 1687.5 x 3000.
        if (width < height)
            d = 1.0f / d;
        // Both steps keep d > 0: a "Custom Aspect" so tiny or huge that its inverse is 0
        // or infinite constrains nothing.
        if (d > 0.0f && std::isfinite(d)) {
            if (height > width / d)
                storedHeight = width / d;
            else if (width > height * d)
                storedWidth = height * d;
        }
        // An extreme ratio never cuts a side of a real picture below one pixel.
        if (width >= 1.0f && !(storedWidth >= 1.0f))
            storedWidth = 1.0f;
        // For example, 500 x 400 at a ratio of 1000 would leave a height of 0.5, which is raised
        // to 1.
        if (height >= 1.0f && !(storedHeight >= 1.0f))
            storedHeight = 1.0f;
    }
}

float ImageModAspectRatio::outputHeight(float width, float height)
{
    // Calls constrainLocked and not constrainSize, since std::mutex is not recursive and must not
    // be locked twice by one thread.
    std::lock_guard<std::mutex> lock(sizeMutex);
    constrainLocked(width, height);
    return storedHeight;
}

float ImageModAspectRatio::outputWidth(float width, float height)
{
    std::lock_guard<std::mutex> lock(sizeMutex);
    constrainLocked(width, height);
    return storedWidth;
}

void ImageModAspectRatio::assignFrom(const ImageMod& other)
{
    // The stored size needs no copying here, as outputWidth and outputHeight recompute it before
    // reading it.
    ImageMod::copyFrom(other);
}
