#pragma once
// A curve value: control points in the unit square and a 2048-entry table of the smoothed curve.

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

// One control point; new slots of a point array are (0, 0).
struct CurvePoint {
    float x = 0.0f;
    float y = 0.0f;

    CurvePoint() = default;
    CurvePoint(float x, float y) : x(x), y(y) {}
};

typedef GrowArray<CurvePoint> CurvePointArray;

class Curve {
public:
    static constexpr int kTableSize = 2048;

    // Entry j is the smoothed curve's y at x = j / 2047.
    GrowArray<float> table;
    // Expected in increasing x; never sorted here.
    CurvePointArray points;
    // Used by the hue-curve editor and the hue effects; never by the table.
    float hueOffset = 180.0f;
    // Hue curves wrap from x = 1 back to x = 0.
    bool cyclic = false;

    // The straight line (0, 0)-(1, 1) with n evenly spaced inner points.
    explicit Curve(int innerPoints = 0);
    // The given points, completed to at least two with (0, 0) and then (1, 1).
    explicit Curve(const CurvePointArray& pointList);
    // Pairs "x y" of blank-separated numbers.
    Curve(const GrowString& text);
    Curve(const char* text);
    // Copies points, table, hueOffset and cyclic; the table is not rebuilt.
    Curve(const Curve& other);
    Curve& operator=(const Curve& other);
    ~Curve();

    // Replaces the points by the number pairs of the text and rebuilds the table.
    void parse(GrowString text);

    // Points and hueOffset; cyclic and the table are not compared.
    bool operator==(const Curve& other) const;
    bool operator!=(const Curve& other) const;
    bool pointsDiffer(const CurvePointArray& pointList) const;

    int pointCount() const { return points.count; }
    // (0, 0) outside 0..count-1.
    CurvePoint point(int index) const;
    // Null outside 0..count-1; whoever edits through it calls update().
    CurvePoint* pointAt(int index);
    const CurvePoint* pointAt(int index) const;

    void setPoint(int index, const CurvePoint& p);
    void setPoints(const CurvePointArray& pointList);
    // A new point at index: the midpoint of its neighbours when it has two, else (0, 0).
    void insertMidpoint(int index);
    void removePoint(int index);
    // Marks the curve cyclic (or not); turning it on rebuilds the table.
    void setCyclic(bool on);

    // Rebuilds the table from the points.
    void update();

    // Table lookup: entry 0 at x <= 0 or NaN, entry 2047 at x >= 1, linear in between.
    // Inline: the per-pixel curve effects call it once or more for every pixel.
    float valueAt(float x) const
    {
        if (table.count < kTableSize)
            return table.count > 0 ? table[0] : 0.0f;
        if (x >= 1.0f)
            return table[kTableSize - 1];
        if (!(x > 0.0f))
            return table[0];
        const float p = x * 2047.0f;
        int i = int(p);
        // x just below 1 can round p up to 2047; the last segment then covers it.
        if (i > kTableSize - 2)
            i = kTableSize - 2;
        const float fi = float(i);
        return (p - fi) * table[i + 1] + ((fi + 1.0f) - p) * table[i];
    }

private:
    void completeEnds();
};
