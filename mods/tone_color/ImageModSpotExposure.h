#pragma once
// The "Spot Exposure" effect: an exposure change inside a round spot placed by a centre
// point and a rim point, rendered through a temporary spot mask.

#include "mods/ImageMod.h"
#include "mods/ImageModSpotSelector.h"

class ImageModSpotExposure : public ImageMod {
public:
    ImageModSpotExposure();
    ~ImageModSpotExposure() override;

    ImageMod* createInstance() const override;
    // Dragging the centre carries the rim point along.
    void parameterChanged(int32_t index) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    ModParameter* amountEntry = nullptr;    // "Amount"
    ModParameter* sharpnessEntry = nullptr; // "Sharpness"
    ModParameter* methodEntry = nullptr;    // "Method"
    ModParameter* pointsEntry = nullptr;    // "Points"

private:
    // The centre and rim point last seen by parameterChanged (not copied with the mod).
    SpotPointsFollower pointsFollower;
};
