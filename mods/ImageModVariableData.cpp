/*
 * Builds, copies and compares the typed values that a parameter entry holds. Copying an entry goes
 * through clone(), which in nearly every class is the copy constructor, so menus, ranges and flags
 * travel along with the value itself. equals() is much narrower: it first checks the type id and
 * then looks only at the fields that carry the setting, so two values can be equal and still
 * differ in limits, option lists or presets. A field added to a class is therefore cloned without
 * further work, but is ignored by equals() until it is named there.
 */
#include "mods/ImageModVariableData.h"

namespace {

// The other value as the same class, or null when its type id differs.
template <typename V>
const V* sameType(const V& self, const ImageModVariableData& other)
{
    // The cast is valid only because each type id belongs to a single class; a new class needs an
    // id of its own. Callers test the result for null before they read from it.
    return other.type() == self.type() ? static_cast<const V*>(&other) : nullptr;
}

} // namespace

// ---- Float ----

ImageModVariableDataFloat::ImageModVariableDataFloat(float value, float minimum, float maximum,
                                                     bool clampMinimum, bool clampMaximum)
    : value(value),
      minimum(minimum),
      maximum(maximum),
      clampMinimum(clampMinimum),
      clampMaximum(clampMaximum),
      sliderMinimum(minimum),
      sliderMaximum(maximum),
      displayMinimum(minimum),
      displayMaximum(maximum)
{
}

ImageModVariableData* ImageModVariableDataFloat::clone() const
{
    // The copy constructor keeps slider and display ranges that were changed after construction;
    // the five-argument constructor would set them back to minimum..maximum.
    return new ImageModVariableDataFloat(*this);
}

// Limits do not count: 0.5 within 0..1 equals 0.5 within 0..2. The comparison is exact, so a NaN
// value is unequal even to its own clone.
bool ImageModVariableDataFloat::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    return o && o->value == value;
}

// ---- Curve ----

ImageModVariableDataCurve::ImageModVariableDataCurve() : curve(0) {}

ImageModVariableDataCurve::ImageModVariableDataCurve(const Curve& curve) : curve(curve) {}

ImageModVariableData* ImageModVariableDataCurve::clone() const
{
    return new ImageModVariableDataCurve(*this);
}

// The preset menu is not compared, so adding presets does not make a curve count as changed.
bool ImageModVariableDataCurve::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    return o && o->curve == curve;
}

// Works from the curve's ends at the time of the call; presets do not follow later edits. A second
// call appends four more entries, as nothing is cleared first.
void ImageModVariableDataCurve::addPointPresets()
{
    // With fewer than two points there is no separate start and end to draw a line between.
    if (curve.pointCount() < 2)
        return;
    const CurvePoint first = curve.point(0);
    const CurvePoint last = curve.point(curve.pointCount() - 1);
    static const char* const names[] = {"2-Point Curve", "3-Point Curve", "4-Point Curve", "5-Point Curve"};
    for (int preset = 0; preset < 4; ++preset) {
        const int segments = preset + 1; // 2 points make 1 segment, 5 points make 4
        CurvePointArray line;
        for (int k = 0; k <= segments; ++k) {
            if (k == 0) {
                // The ends are pushed as they are rather than interpolated, so they match the
                // curve's own points without rounding.
                line.push(first);
            } else if (k == segments) {
                line.push(last);
            } else {
                // For ends (0, 0) and (100, 200) the 5-point preset has 4 segments, so k = 1 gives
                // f = 0.25 and the point (25, 50).
                const float f = float(k) / float(segments);
                line.push(CurvePoint(first.x + (last.x - first.x) * f, first.y + (last.y - first.y) * f));
            }
        }
        presets.push_back(CurvePreset{GrowString(names[preset]), Curve(line)});
    }
}

// ---- Color ----

ImageModVariableData* ImageModVariableDataColor::clone() const
{
    return new ImageModVariableDataColor(*this);
}

bool ImageModVariableDataColor::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    return o && o->color == color;
}

// ---- Button ----

ImageModVariableDataButton::ImageModVariableDataButton(int32_t buttonId, const GrowString& storedText)
    : buttonId(buttonId), storedText(storedText)
{
}

ImageModVariableData* ImageModVariableDataButton::clone() const
{
    return new ImageModVariableDataButton(*this);
}

// Only the id decides; storedText is cloned but not compared.
bool ImageModVariableDataButton::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    return o && o->buttonId == buttonId;
}

// ---- Choice ----

ImageModVariableDataChoice::ImageModVariableDataChoice(const GrowArray<GrowStringArray>& groups, int32_t selectedIndex,
                                                       int32_t separatorAfter, bool hoverApply)
    : optionGroups(groups), selectedIndex(selectedIndex), hoverApply(hoverApply), separatorAfter(separatorAfter)
{
}

ImageModVariableDataChoice::ImageModVariableDataChoice(const GrowStringArray& options, int32_t selectedIndex,
                                                       int32_t separatorAfter, bool hoverApply)
    : selectedIndex(selectedIndex), hoverApply(hoverApply), separatorAfter(separatorAfter)
{
    // A plain list becomes the one and only group, so readers of optionGroups need no separate
    // case for it.
    optionGroups.push(options);
}

// Also carries committedIndex over, which the constructors leave at -1.
ImageModVariableData* ImageModVariableDataChoice::clone() const
{
    return new ImageModVariableDataChoice(*this);
}

// Compares the index, not the option's text. A hover preview that writes selectedIndex therefore
// makes the value differ, while committedIndex has no influence.
bool ImageModVariableDataChoice::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    return o && o->selectedIndex == selectedIndex;
}

// ---- MultiChoice ----

ImageModVariableDataMultiChoice::ImageModVariableDataMultiChoice(const GrowStringArray& options, int32_t selectedIndex)
    : options(options)
{
    // The selection starts with exactly one entry; the index is not checked against the options.
    selection.push(selectedIndex);
}

ImageModVariableData* ImageModVariableDataMultiChoice::clone() const
{
    return new ImageModVariableDataMultiChoice(*this);
}

// Order matters: a selection of 1, 2 is not equal to 2, 1. The count is compared first, so the
// loop never reads past the end of the other list.
bool ImageModVariableDataMultiChoice::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    if (!o || o->selection.count != selection.count)
        return false;
    for (int32_t i = 0; i < selection.count; ++i)
        if (o->selection.items[i] != selection.items[i])
            return false;
    return true;
}

// ---- File ----

ImageModVariableDataFile::ImageModVariableDataFile(const GrowString& path, const GrowStringArray& extensions)
    : path(path), extensions(extensions)
{
}

ImageModVariableData* ImageModVariableDataFile::clone() const
{
    return new ImageModVariableDataFile(*this);
}

// The accepted extensions only serve the chooser and are left out.
bool ImageModVariableDataFile::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    return o && o->path == path;
}

// ---- Pixel ----

ImageModVariableDataPixel::ImageModVariableDataPixel(float x, float y, bool trackHover, bool allowOutside)
    : trackHover(trackHover), allowOutside(allowOutside)
{
    // The list starts with this single point; tools that need more, such as a centre and a rim,
    // add theirs to points.
    Point p;
    p.x = x;
    p.y = y;
    points.push(p);
}

ImageModVariableData* ImageModVariableDataPixel::clone() const
{
    return new ImageModVariableDataPixel(*this);
}

// Points are compared pairwise in list order and exactly, so the smallest drag counts as a change.
// The trackHover and allowOutside flags are left out.
bool ImageModVariableDataPixel::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    if (!o || o->points.count != points.count)
        return false;
    for (int32_t i = 0; i < points.count; ++i)
        if (o->points.items[i].x != points.items[i].x || o->points.items[i].y != points.items[i].y)
            return false;
    return true;
}

// ---- Tag ----

ImageModVariableDataTag::ImageModVariableDataTag(const GrowString& tagText, IntImage* taggedImage)
    : tagText(tagText), taggedImage(taggedImage)
{
}

ImageModVariableData* ImageModVariableDataTag::clone() const
{
    // The painted image belongs to the selector that painted it; a copy names it only.
    return new ImageModVariableDataTag(tagText, nullptr);
}

// The image is compared by address, not by its pixels: both tags must point at the same image or
// both at none.
bool ImageModVariableDataTag::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    return o && o->tagText == tagText && o->taggedImage == taggedImage;
}

// ---- Boundary ----

ImageModVariableDataBoundary::ImageModVariableDataBoundary(float edge1, float edge2, float edge3, float edge4)
    : edge1(edge1), edge2(edge2), edge3(edge3), edge4(edge4)
{
}

ImageModVariableData* ImageModVariableDataBoundary::clone() const
{
    return new ImageModVariableDataBoundary(*this);
}

// Edges are compared by position and exactly; the same rectangle given in another edge order is a
// different value.
bool ImageModVariableDataBoundary::equals(const ImageModVariableData& other) const
{
    const auto* o = sameType(*this, other);
    return o && o->edge1 == edge1 && o->edge2 == edge2 && o->edge3 == edge3 && o->edge4 == edge4;
}
