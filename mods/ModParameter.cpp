/*
 * Keeps one parameter entry: a single owned value whose type can change at run time, plus its
 * name, hints and an optional alias. Setters either swap the value object for a new one or write
 * into the existing one when its type already fits. The as...() methods hand out a typed pointer
 * into the entry, or null when the type differs. Such a pointer is borrowed and dangles as soon as
 * a setter, an assignment or the destructor deletes the value, so fetch it again rather than keep
 * it.
 */
#include "mods/ModParameter.h"

ModParameter::ModParameter(const GrowString& name, bool visible) : visible(visible), name(name) {}

// Assignment deletes the old value and looks at the old alias, so both pointers must already be
// null from their member initialisers here.
ModParameter::ModParameter(const ModParameter& other)
{
    *this = other;
}

ModParameter& ModParameter::operator=(const ModParameter& other)
{
    // Returning early also leaves the value object in place, so pointers from as...() survive a
    // self-assignment.
    if (this == &other)
        return *this;
    // Clone before releasing our own value, so an entry assigned from one that shares
    // nothing with it still never reads freed memory.
    ImageModVariableData* fresh = other.value ? other.value->clone() : nullptr;
    delete value;
    // This is a deep copy except for a tag, whose clone() leaves the painted image behind.
    value = fresh;
    name = other.name;
    tooltip = other.tooltip;
    hoverPreview = other.hoverPreview;
    hints = other.hints;
    // A null alias means that none is set and is copied as such; an existing string is reused
    // instead of reallocated.
    if (other.alias) {
        if (alias)
            *alias = *other.alias;
        else
            alias = new GrowString(*other.alias);
    } else {
        delete alias;
        alias = nullptr;
    }
    controlStyle = other.controlStyle;
    visible = other.visible;
    return *this;
}

ModParameter::~ModParameter()
{
    delete value;
    value = nullptr;
    delete alias;
    alias = nullptr;
}

// Always replaces the value, even if it was a Float already, so earlier slider and display ranges
// are lost. It also puts controlStyle back to 0, which the other setters here leave alone.
ModParameter& ModParameter::setFloat(float v, float minimum, float maximum, bool clampMinimum, bool clampMaximum)
{
    // Built before the old value is deleted, so an allocation that throws leaves the entry
    // unchanged.
    ImageModVariableData* fresh = new ImageModVariableDataFloat(v, minimum, maximum, clampMinimum, clampMaximum);
    delete value;
    value = fresh;
    controlStyle = 0;
    return *this;
}

// An existing Float keeps its number and limits. A value of another type is discarded and replaced
// by 0 in the range 0..1.
void ModParameter::ensureFloat()
{
    if (value && value->type() == ImageModVariableData::TypeFloat)
        return;
    delete value;
    value = new ImageModVariableDataFloat(0.0f, 0.0f, 1.0f, true, true);
}

void ModParameter::ensureChoice()
{
    if (value && value->type() == ImageModVariableData::TypeChoice)
        return;
    delete value;
    value = new ImageModVariableDataChoice(GrowStringArray{GrowString("Default")}, 0, -1, true);
}

void ModParameter::ensureCurve()
{
    if (value && value->type() == ImageModVariableData::TypeCurve)
        return;
    delete value;
    value = new ImageModVariableDataCurve(Curve(0));
}

// Swaps the option list but keeps selectedIndex and committedIndex of an existing Choice; a caller
// that shortens the list has to see to it that they still fit.
void ModParameter::setChoiceOptions(GrowStringArray options)
{
    ensureChoice();
    auto* choice = static_cast<ImageModVariableDataChoice*>(value);
    choice->optionGroups.clear();
    choice->optionGroups.push(options);
}

// Starts over with a new Choice: further option groups are dropped and committedIndex is -1 again.
void ModParameter::setChoice(const GrowStringArray& options, int32_t selectedIndex, int32_t separatorAfter)
{
    delete value;
    value = new ImageModVariableDataChoice(options, selectedIndex, separatorAfter, true);
}

// An existing MultiChoice keeps its options and only the selection changes. Otherwise the list is
// just "Default", and the initial selection of 0 is overwritten at once.
void ModParameter::setMultiChoiceSelection(GrowArray<int32_t> selection)
{
    if (!value || value->type() != ImageModVariableData::TypeMultiChoice) {
        delete value;
        value = new ImageModVariableDataMultiChoice(GrowStringArray{GrowString("Default")}, 0);
    }
    static_cast<ImageModVariableDataMultiChoice*>(value)->selection = selection;
}

// Writes into an existing Color object, so a pointer from asColor() stays valid; the black one is
// only a start for other types.
void ModParameter::setColor(const ColorRGBA& color)
{
    if (!value || value->type() != ImageModVariableData::TypeColor) {
        delete value;
        value = new ImageModVariableDataColor(ColorRGBA(0.0f, 0.0f, 0.0f, 255.0f));
    }
    static_cast<ImageModVariableDataColor*>(value)->color = color;
}

ModParameter& ModParameter::setBoundary(float edge1, float edge2, float edge3, float edge4)
{
    ImageModVariableData* fresh = new ImageModVariableDataBoundary(edge1, edge2, edge3, edge4);
    delete value;
    value = fresh;
    return *this;
}

// An empty text still creates an alias, so this method cannot remove one.
void ModParameter::setAlias(const GrowString& text)
{
    if (alias)
        *alias = text;
    else
        alias = new GrowString(text);
}

namespace {

// The type id is checked before the cast, and an entry without a value gives null as well.
template <typename V>
V* valueAs(ImageModVariableData* value, int32_t type)
{
    return value && value->type() == type ? static_cast<V*>(value) : nullptr;
}

} // namespace

// The method is const but the value it points to is not, so callers can edit the setting through a
// const entry.
ImageModVariableDataFloat* ModParameter::asFloat() const
{
    return valueAs<ImageModVariableDataFloat>(value, ImageModVariableData::TypeFloat);
}

ImageModVariableDataCurve* ModParameter::asCurve() const
{
    return valueAs<ImageModVariableDataCurve>(value, ImageModVariableData::TypeCurve);
}

ImageModVariableDataColor* ModParameter::asColor() const
{
    return valueAs<ImageModVariableDataColor>(value, ImageModVariableData::TypeColor);
}

ImageModVariableDataButton* ModParameter::asButton() const
{
    return valueAs<ImageModVariableDataButton>(value, ImageModVariableData::TypeButton);
}

ImageModVariableDataChoice* ModParameter::asChoice() const
{
    return valueAs<ImageModVariableDataChoice>(value, ImageModVariableData::TypeChoice);
}

ImageModVariableDataMultiChoice* ModParameter::asMultiChoice() const
{
    return valueAs<ImageModVariableDataMultiChoice>(value, ImageModVariableData::TypeMultiChoice);
}

ImageModVariableDataFile* ModParameter::asFile() const
{
    return valueAs<ImageModVariableDataFile>(value, ImageModVariableData::TypeFile);
}

ImageModVariableDataPixel* ModParameter::asPixel() const
{
    return valueAs<ImageModVariableDataPixel>(value, ImageModVariableData::TypePixel);
}

ImageModVariableDataTag* ModParameter::asTag() const
{
    return valueAs<ImageModVariableDataTag>(value, ImageModVariableData::TypeTag);
}

ImageModVariableDataBoundary* ModParameter::asBoundary() const
{
    return valueAs<ImageModVariableDataBoundary>(value, ImageModVariableData::TypeBoundary);
}

// Returns the stored number without applying the limits. The 0 for another type cannot be told
// apart from a real 0.
float floatParameterValue(const ModParameter& parameter)
{
    const ImageModVariableDataFloat* f = parameter.asFloat();
    return f ? f->value : 0.0f;
}

float heldFloatParameterValue(const ModParameter& parameter)
{
    const ImageModVariableDataFloat* f = parameter.asFloat();
    if (!f)
        return 0.0f;
    // Works on a copy, so the entry keeps what was entered. With limits 0..10, a stored 12 gives
    // 10 if clampMaximum is set and 12 if not.
    float v = f->value;
    if (f->clampMinimum && v < f->minimum)
        v = f->minimum;
    if (f->clampMaximum && v > f->maximum)
        v = f->maximum;
    return v;
}

bool ModParameter::hasHint(const char* hint) const
{
    for (int32_t i = 0; i < hints.count; ++i)
        if (hints.items[i] == GrowString(hint))
            return true;
    return false;
}
