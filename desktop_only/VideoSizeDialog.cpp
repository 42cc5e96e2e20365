/*
 * Builds four dialog fields from the caller's values, runs the dialog and reads the answers back.
 * The references are written only after the dialog answers above 0, so cancelling leaves them
 * untouched.
 */
#include "desktop_only/VideoSizeDialog.h"

#include <algorithm>
#include <cmath>

#include "desktop_only/MessageBoxes.h"
#include "dunmarrow_std_core/qt/MultiData.h"

namespace {

// Wider than any encoder takes; the writer refuses what it cannot encode.
constexpr int kLargestSide = 16384;

}  // namespace

bool askVideoSaveSize(QWidget* parent, int& width, int& height, int& quality, int& typeIndex,
                      const std::vector<DMString>& typeNames, const std::vector<SaveTypeOptions>& options,
                      bool lockTypeChoice, bool unlockAspect)
{
    if (typeNames.empty())
        return false;
    // These clamped values fill the fields and also give the aspect ratio below; the lower bound
    // of 2 keeps that division from meeting a zero width.
    const int initialWidth = std::clamp(width, 2, kLargestSide);
    const int initialHeight = std::clamp(height, 2, kLargestSide);
    MultiData widthField("Width");
    widthField.setIntWithLimits(initialWidth, 2, kLargestSide);
    MultiData heightField("Height", !unlockAspect);
    heightField.setIntWithLimits(initialHeight, 2, kLargestSide);
    MultiData typeField("File Type", lockTypeChoice || typeNames.size() < 2);
    // An index outside the list moves to the nearest type: with three types, -1 becomes 0 and 5
    // becomes 2. The early return for an empty list keeps the upper bound from falling below 0.
    typeField.setStringArray(typeNames, std::clamp<int64_t>(typeIndex, 0, int64_t(typeNames.size()) - 1));
    bool anyQuality = false;
    // One type that uses quality is enough to ask for it, whichever type is selected.
    for (const SaveTypeOptions& o : options)
        anyQuality = anyQuality || o.usesQuality;
    MultiData qualityField("Quality", !anyQuality);
    qualityField.setIntWithLimits(std::clamp(quality, 0, 100), 0, 100);

    if (runMultiDataDialog(parent, GrowString("Choose Save Options"),
                           {&widthField, &heightField, &typeField, &qualityField}, GrowString("Save..."),
                           GrowString("Cancel")) <= 0)
        return false;
    width = std::get<MultiData::IntWithLimits>(widthField.value).value;
    // With the aspect locked the height follows the starting ratio: 1920 x 1080 with a new width
    // of 1280 gives 1280 * 1080 / 1920 = 720.
    height = unlockAspect ? std::get<MultiData::IntWithLimits>(heightField.value).value
                          : std::max(2, int(std::lround(double(width) * initialHeight / initialWidth)));
    typeIndex = int(std::get<MultiData::StringArray>(typeField.value).selectedIndex);
    quality = std::get<MultiData::IntWithLimits>(qualityField.value).value;
    return true;
}
