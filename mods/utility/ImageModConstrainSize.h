#pragma once
// The "Maximum Size" size mod: the largest picture of the photo's ratio inside a box of
// Width x Height (version 1 also a longest side); it enlarges small pictures too.

#include <mutex>

#include "mods/utility/ImageModSize2.h"

class ImageModConstrainSize : public ImageModSize2 {
public:
    float storedWidth = 1200.0f;  // the last size the constraint computed
    float storedHeight = 1200.0f;
    std::mutex sizeMutex;         // guards the two stored values

    // The tool panel makes version 2; version 1 shows "Maximum Side".
    explicit ImageModConstrainSize(int32_t version = 2);

    ImageMod* createInstance() const override;
    void setVersion(int32_t version) override;
    void parameterChanged(int32_t index) override;
    bool hasHoverPreview() const override { return false; }

    float outputHeight(float width, float height) override;
    float outputWidth(float width, float height) override;
    bool fixesAspect() const override { return false; }
    bool locksAspect() const override { return true; }

private:
    void constrainLocked(float width, float height);
};
