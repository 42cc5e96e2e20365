#pragma once
// The typed values held by a mod's parameter entries: amount, curve, colour, button,
// choice, multiple choice, file, pixel positions, tag and boundary.

#include <cstdint>
#include <vector>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "mods/Curve.h"

class IntImage;

// Abstract base of every parameter value; values clone and compare themselves.
class ImageModVariableData {
public:
    // Type ids, as stored in and read from filter files by the value classes.
    enum TypeId : int32_t {
        TypeFloat = 1,
        TypeCurve = 2,
        TypeColor = 3,
        TypeButton = 4,
        TypeChoice = 5,
        TypeMultiChoice = 6,
        TypeFile = 7,
        TypePixel = 8,
        TypeTag = 9,
        TypeBoundary = 10,
    };

    virtual ~ImageModVariableData() = default;
    virtual int32_t type() const = 0;
    // A new value equal to this one; the caller owns it.
    virtual ImageModVariableData* clone() const = 0;
    // False for a value of another type id; otherwise compares what affects a render.
    virtual bool equals(const ImageModVariableData& other) const = 0;

protected:
    ImageModVariableData() = default;
    ImageModVariableData(const ImageModVariableData&) = default;
    ImageModVariableData& operator=(const ImageModVariableData&) = default;
};

// An amount with its entry limits, slider track and optional display mapping.
class ImageModVariableDataFloat : public ImageModVariableData {
public:
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool clampMinimum = true;
    bool clampMaximum = true;
    float sliderMinimum = 0.0f;
    float sliderMaximum = 1.0f;
    float displayMinimum = 0.0f;
    float displayMaximum = 1.0f;
    bool useDisplayRange = false;
    int32_t tickCount = 10;

    // Slider and display ranges both start as minimum..maximum, display mapping off.
    ImageModVariableDataFloat(float value = 0.0f, float minimum = 0.0f, float maximum = 1.0f,
                              bool clampMinimum = true, bool clampMaximum = true);

    int32_t type() const override { return TypeFloat; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;
};

// A named curve offered in the curve control's menu.
struct CurvePreset {
    GrowString name;
    Curve curve;
};

// A curve value with its menu of preset curves.
class ImageModVariableDataCurve : public ImageModVariableData {
public:
    Curve curve;
    std::vector<CurvePreset> presets;

    ImageModVariableDataCurve();
    explicit ImageModVariableDataCurve(const Curve& curve);

    int32_t type() const override { return TypeCurve; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;

    // Appends "2-Point Curve" .. "5-Point Curve": straight lines between the curve's ends.
    void addPointPresets();
};

// A colour on the 0..255 scale.
class ImageModVariableDataColor : public ImageModVariableData {
public:
    ColorRGBA color;

    ImageModVariableDataColor() = default;
    explicit ImageModVariableDataColor(const ColorRGBA& color) : color(color) {}

    int32_t type() const override { return TypeColor; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;
};

// A push button; some effects keep free text in it.
class ImageModVariableDataButton : public ImageModVariableData {
public:
    int32_t buttonId = 0;
    GrowString storedText;

    explicit ImageModVariableDataButton(int32_t buttonId = 0, const GrowString& storedText = GrowString());

    int32_t type() const override { return TypeButton; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;
};

// One option out of a list; further groups hold other spellings of the same options.
class ImageModVariableDataChoice : public ImageModVariableData {
public:
    GrowArray<GrowStringArray> optionGroups;
    int32_t selectedIndex = 0;
    bool hoverApply = true; // hoverApplies: a hover preview writes the hovered option into selectedIndex
    int32_t separatorAfter = -1;
    // The option the user last picked in the list control (which sets it together with
    // selectedIndex); -1 until then, and for a value read from a filter file.
    int32_t committedIndex = -1;

    ImageModVariableDataChoice(const GrowArray<GrowStringArray>& groups, int32_t selectedIndex,
                               int32_t separatorAfter = -1, bool hoverApply = true);
    ImageModVariableDataChoice(const GrowStringArray& options, int32_t selectedIndex,
                               int32_t separatorAfter = -1, bool hoverApply = true);

    int32_t type() const override { return TypeChoice; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;
};

// Any number of options out of a list, as indices in selection order.
class ImageModVariableDataMultiChoice : public ImageModVariableData {
public:
    GrowStringArray options;
    GrowArray<int32_t> selection;

    ImageModVariableDataMultiChoice(const GrowStringArray& options, int32_t selectedIndex);

    int32_t type() const override { return TypeMultiChoice; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;
};

// A file path with the extensions the chooser accepts.
class ImageModVariableDataFile : public ImageModVariableData {
public:
    GrowString path;
    GrowStringArray extensions;

    ImageModVariableDataFile(const GrowString& path, const GrowStringArray& extensions);

    int32_t type() const override { return TypeFile; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;
};

// Positions on the image as fractions of its width and height.
class ImageModVariableDataPixel : public ImageModVariableData {
public:
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };

    bool trackHover = false;
    bool allowOutside = false;
    GrowArray<Point> points;

    ImageModVariableDataPixel(float x, float y, bool trackHover, bool allowOutside);

    int32_t type() const override { return TypePixel; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;
};

// A text tag, and (not owned, never cloned) the painted mask image it stands for.
class ImageModVariableDataTag : public ImageModVariableData {
public:
    GrowString tagText;
    IntImage* taggedImage = nullptr;

    explicit ImageModVariableDataTag(const GrowString& tagText = GrowString(), IntImage* taggedImage = nullptr);

    int32_t type() const override { return TypeTag; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;
};

// The four edges of a rectangle on the image, in the order the owning effect gives them.
class ImageModVariableDataBoundary : public ImageModVariableData {
public:
    float edge1 = 0.0f;
    float edge2 = 0.0f;
    float edge3 = 0.0f;
    float edge4 = 0.0f;

    ImageModVariableDataBoundary(float edge1 = 0.0f, float edge2 = 0.0f, float edge3 = 0.0f, float edge4 = 0.0f);

    int32_t type() const override { return TypeBoundary; }
    ImageModVariableData* clone() const override;
    bool equals(const ImageModVariableData& other) const override;
};
