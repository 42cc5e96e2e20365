/*
 * Turns a short list of control points into a table of 2048 floats that readers interpolate.
 * Constructors, text parsing and the editing methods change the points first and rebuild the table
 * last, so points and table agree when they return. The rebuild copies the points, pads the copy
 * with wrapped neighbours for a cyclic curve, smooths it by repeated subdivision and samples the
 * resulting polyline at evenly spaced x. The padding and smoothing stay in the working copy; the
 * one change a rebuild makes to the points themselves is to level the two ends of a cyclic curve.
 */
#include "mods/Curve.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Each pass doubles the number of segments, so three points (two segments) end as 2 x 2048 + 1 =
// 4097 points.
constexpr int kSubdivisionPasses = 11;
// Float nearest 1/2047; 2047 times it rounds to exactly 1.
constexpr float kTableStep = 1.0f / 2047.0f;
// Beyond this many working points the smoothing would need hundreds of megabytes per
// rebuild for a curve no editor produces; such lists are interpolated straight instead.
constexpr size_t kMaxSmoothedPoints = 256;

// double to float without the undefined conversion of values beyond the float range.
float narrowToFloat(double d)
{
    // NaN fails both comparisons and passes through as a float NaN; finiteEntry deals with it if
    // it reaches the table.
    if (d > double(FLT_MAX))
        return INFINITY;
    if (d < -double(FLT_MAX))
        return -INFINITY;
    return float(d);
}

// One pass of cubic B-spline subdivision: m points become 2m - 1, the ends stay put.
void subdivide(const std::vector<CurvePoint>& q, std::vector<CurvePoint>& out)
{
    const size_t m = q.size();
    // The size is unsigned, so an empty q would wrap around; update calls this with three points
    // or more.
    out.resize(2 * m - 1);
    for (size_t j = 0; j + 1 < m; ++j) {
        out[2 * j] = q[j];
        out[2 * j + 1] = CurvePoint((q[j].x + q[j + 1].x) * 0.5f, (q[j].y + q[j + 1].y) * 0.5f);
    }
    out[2 * (m - 1)] = q[m - 1];
    // This needs the midpoints on both sides, so it runs after the loop that writes them. An inner
    // point ends as 1/8, 6/8, 1/8 of its old neighbourhood: y values 0, 1, 0 have midpoints 0.5
    // and 0.5, and the middle becomes 0.25 + 0.5 = 0.75.
    for (size_t j = 1; j + 1 < m; ++j) {
        const CurvePoint& before = out[2 * j - 1];
        const CurvePoint& after = out[2 * j + 1];
        out[2 * j] = CurvePoint((before.x + after.x) * 0.25f + q[j].x * 0.5f,
                                (before.y + after.y) * 0.25f + q[j].y * 0.5f);
    }
}

// Table entries feed sample arithmetic downstream: a NaN would survive every clamp there
// and an infinity turns into NaN under interpolation, so both are pinned here.
float finiteEntry(float v)
{
    if (v != v)
        return 0.0f;
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return v;
}

} // namespace

Curve::Curve(int innerPoints)
{
    points.push(CurvePoint(0.0f, 0.0f));
    if (innerPoints > 0) {
        // Three inner points give a step of 0.25 and land at 0.25, 0.5 and 0.75.
        const float s = 1.0f / (float(innerPoints) + 1.0f);
        for (int i = 1; i <= innerPoints; ++i)
            points.push(CurvePoint(float(i) * s, float(i) * s));
    }
    points.push(CurvePoint(1.0f, 1.0f));
    update();
}

Curve::Curve(const CurvePointArray& pointList) : points(pointList)
{
    completeEnds();
    update();
}

Curve::Curve(const GrowString& text)
{
    parse(text);
}

Curve::Curve(const char* text)
{
    parse(GrowString(text));
}

Curve::Curve(const Curve& other) = default;

Curve& Curve::operator=(const Curve& other) = default;

Curve::~Curve() = default;

// A single point keeps its place and gets (1, 1) after it; an empty list becomes the straight
// line.
void Curve::completeEnds()
{
    if (points.count <= 0)
        points.push(CurvePoint(0.0f, 0.0f));
    if (points.count < 2)
        points.push(CurvePoint(1.0f, 1.0f));
}

void Curve::parse(GrowString text)
{
    points.clear();
    while (text.length() > 0) {
        // Reading stops at the first missing number, so an x without a y is dropped: "0 0 1"
        // yields (0, 0), and completeEnds then adds (1, 1).
        GrowString xs = text.takeToken();
        if (xs.length() == 0)
            break;
        GrowString ys = text.takeToken();
        if (ys.length() == 0)
            break;
        points.push(CurvePoint(narrowToFloat(xs.toFloat()), narrowToFloat(ys.toFloat())));
    }
    completeEnds();
    update();
}

bool Curve::operator==(const Curve& other) const
{
    if (points.count != other.points.count)
        return false;
    for (int i = 0; i < points.count; ++i) {
        // The comparison is exact, and a NaN coordinate makes a curve unequal even to itself.
        if (points[i].x != other.points[i].x || points[i].y != other.points[i].y)
            return false;
    }
    return hueOffset == other.hueOffset;
}

bool Curve::operator!=(const Curve& other) const
{
    return !(*this == other);
}

bool Curve::pointsDiffer(const CurvePointArray& pointList) const
{
    if (pointList.count != points.count)
        return true;
    for (int i = 0; i < points.count; ++i) {
        if (points[i].x != pointList[i].x || points[i].y != pointList[i].y)
            return true;
    }
    return false;
}

CurvePoint Curve::point(int index) const
{
    if (index < 0 || index >= points.count)
        return CurvePoint(0.0f, 0.0f);
    return points[index];
}

CurvePoint* Curve::pointAt(int index)
{
    if (index < 0 || index >= points.count)
        return nullptr;
    return &points[index];
}

const CurvePoint* Curve::pointAt(int index) const
{
    if (index < 0 || index >= points.count)
        return nullptr;
    return &points[index];
}

void Curve::setPoint(int index, const CurvePoint& p)
{
    points.set(index, p);
    update();
}

void Curve::setPoints(const CurvePointArray& pointList)
{
    points = pointList;
    completeEnds();
    update();
}

void Curve::insertMidpoint(int index)
{
    if (index >= 0 && index <= points.count) {
        // An index equal to the count appends. The neighbours are read after the insertion, when
        // the point formerly at index sits at index + 1.
        points.insert(index, CurvePoint(0.0f, 0.0f));
        if (index >= 1 && index + 1 < points.count) {
            const CurvePoint& prev = points[index - 1];
            const CurvePoint& next = points[index + 1];
            points[index] = CurvePoint((prev.x + next.x) * 0.5f, (prev.y + next.y) * 0.5f);
        }
    }
    update();
}

void Curve::removePoint(int index)
{
    // The ends are not completed here, so fewer than two points can remain; update then fills the
    // table with the one point's y, or with zeros when none is left.
    points.removeAt(index);
    update();
}

void Curve::setCyclic(bool on)
{
    const bool was = cyclic;
    cyclic = on;
    if (on && !was)
        update();
}

void Curve::update()
{
    const int n = points.count;

    if (cyclic && n >= 2) {
        // Both ends take their mean so that the curve meets itself at the wrap: 0.2 and 0.6 both
        // become 0.4. This edits the stored points, not just the working copy.
        const float ends = (points[n - 1].y + points[0].y) * 0.5f;
        points[0].y = ends;
        points[n - 1].y = ends;
    }

    std::vector<CurvePoint> work;
    work.reserve(size_t(n > 0 ? n : 0) + 4);
    // Two points from the far side are repeated beyond each end, so smoothing at the seam sees the
    // real neighbours. Points at x = 0, 0.5, 1 gain copies at -1, -0.5, 1.5 and 2. The indices n -
    // 3 and 2 are why three points are required.
    if (cyclic && n >= 3) {
        const float x0 = points[0].x;
        const float xL = points[n - 1].x;
        work.push_back(CurvePoint(x0 - (xL - points[n - 3].x), points[n - 3].y));
        work.push_back(CurvePoint(x0 - (xL - points[n - 2].x), points[n - 2].y));
        for (int i = 0; i < n; ++i)
            work.push_back(points[i]);
        work.push_back(CurvePoint((points[1].x - x0) + xL, points[1].y));
        work.push_back(CurvePoint((points[2].x - x0) + xL, points[2].y));
    } else {
        for (int i = 0; i < n; ++i)
            work.push_back(points[i]);
    }

    // One or two points already form a constant or a straight line. Both buffers are reserved at
    // the final size because they swap roles after each pass.
    if (work.size() >= 3 && work.size() <= kMaxSmoothedPoints) {
        std::vector<CurvePoint> next;
        const size_t finalCount = (work.size() - 1) * (size_t(1) << kSubdivisionPasses) + 1;
        work.reserve(finalCount);
        next.reserve(finalCount);
        for (int pass = 0; pass < kSubdivisionPasses; ++pass) {
            subdivide(work, next);
            work.swap(next);
        }
    }

    while (table.capacity < kTableSize)
        table.grow();
    // The count is set directly once the capacity suffices, and items is fetched after growing
    // because growth may move the storage.
    table.count = kTableSize;
    float* out = table.items;

    if (work.empty()) {
        for (int j = 0; j < kTableSize; ++j)
            out[j] = 0.0f;
        return;
    }

    const size_t k = work.size();
    const CurvePoint& first = work[0];
    const CurvePoint& last = work[k - 1];
    size_t seg = 0;
    for (int j = 0; j < kTableSize; ++j) {
        const float x = float(j) * kTableStep;
        float v;
        if (x <= first.x || k == 1) {
            v = first.y;
        } else if (x >= last.x) {
            v = last.y;
        } else {
            // x rises with j, so seg moves forward and the whole table takes one walk along the
            // polyline. Stopping at k - 2 keeps seg + 1 a valid index.
            while (seg + 2 < k && x > work[seg + 1].x)
                ++seg;
            const CurvePoint& a = work[seg];
            const CurvePoint& b = work[seg + 1];
            // Two points at the same x would divide by zero; the left one's y is used.
            const float f = (a.x == b.x) ? 0.0f : (x - a.x) / (b.x - a.x);
            v = (1.0f - f) * a.y + f * b.y;
        }
        out[j] = finiteEntry(v);
    }
}

