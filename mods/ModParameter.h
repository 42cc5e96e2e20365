#pragma once
// One parameter entry of a mod: its typed value plus what the tool panel needs to show it.

#include <cstdint>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "mods/ImageModVariableData.h"

class ModParameter {
public:
    bool visible = true;
    GrowString name;
    ImageModVariableData* value = nullptr; // owned
    int32_t controlStyle = 15;
    GrowString* alias = nullptr; // owned; the caption shown instead of the name
    bool hoverPreview = true; // listHoverPreview: a choice's list reports hovers, which apply the option
    GrowString tooltip;
    GrowStringArray hints;

    explicit ModParameter(const GrowString& name = GrowString(), bool visible = true);
    ModParameter(const ModParameter& other);
    ModParameter& operator=(const ModParameter& other);
    ~ModParameter();

    // The caption the panel shows: the alias when there is one, else the name.
    const GrowString& caption() const { return alias ? *alias : name; }
    // Whether one of the hint words is exactly `hint`.
    bool hasHint(const char* hint) const;

    // Replaces the value by a Float with these limits (slider and display range the same),
    // tickCount 10, display mapping off; sets controlStyle 0.
    ModParameter& setFloat(float value, float minimum, float maximum, bool clampMinimum, bool clampMaximum);

    // Type-ensuring setters: a value of the right type is kept, any other value (or none)
    // is replaced by that type's default, so a write never fails on a type mismatch.
    void ensureFloat();
    void ensureChoice();
    void ensureCurve();
    // ensureChoice, then the texts become the only option group; selectedIndex is kept.
    void setChoiceOptions(GrowStringArray options);
    // Replaces the value by a Choice of one option group, hover preview on.
    void setChoice(const GrowStringArray& options, int32_t selectedIndex, int32_t separatorAfter);
    void setMultiChoiceSelection(GrowArray<int32_t> selection);
    void setColor(const ColorRGBA& color);
    ModParameter& setBoundary(float edge1, float edge2, float edge3, float edge4);
    void setAlias(const GrowString& alias);

    // Typed views of the value: null when the entry holds no value of that type.
    ImageModVariableDataFloat* asFloat() const;
    ImageModVariableDataCurve* asCurve() const;
    ImageModVariableDataColor* asColor() const;
    ImageModVariableDataButton* asButton() const;
    ImageModVariableDataChoice* asChoice() const;
    ImageModVariableDataMultiChoice* asMultiChoice() const;
    ImageModVariableDataFile* asFile() const;
    ImageModVariableDataPixel* asPixel() const;
    ImageModVariableDataTag* asTag() const;
    ImageModVariableDataBoundary* asBoundary() const;
};

// The entry's Float value, or 0 when it holds another type or nothing.
float floatParameterValue(const ModParameter& parameter);
// The same held to the limits the entry clamps at. Only a damaged or hand-edited filter file
// holds a value beyond them, and the entry keeps it as read (so the file writes it back); a
// render reads the nearest value the entry's control could give, where its formula is
// defined. NaN stays NaN.
float heldFloatParameterValue(const ModParameter& parameter);
