/*
 * Checks a tone curve made of control points and the 2048-entry table built from them, then the
 * four-lane readers of that table. Constructors, parse, setPoint, setPoints and setCyclic change
 * the points and rebuild the table, which valueAt interpolates; a write through pointAt needs a
 * separate update call. The first group of tests covers building, editing, copying and damaged
 * input. The second feeds awkward floats to the lane readers and demands the same bits as the
 * scalar read, so a change to the arithmetic of one side has to be made on the other.
 */
#include "mods/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mods/CurveLanes.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

// Table entry j stands for x = j * kStep, so entries 0 and 2047 are exactly 0 and 1.
const float kStep = 0.00048851978f;  // the float nearest 1/2047

CurvePointArray pointList(std::initializer_list<CurvePoint> pts)
{
    CurvePointArray a;
    for (const CurvePoint& p : pts)
        a.push(p);
    return a;
}

std::vector<CurvePoint> pointsOf(const Curve& c)
{
    std::vector<CurvePoint> out;
    for (int i = 0; i < c.pointCount(); ++i)
        out.push_back(c.point(i));
    return out;
}

void expectPoints(const Curve& c, std::initializer_list<CurvePoint> expected)
{
    const std::vector<CurvePoint> got = pointsOf(c);
    // A fatal check, because the loop indexes got by the expected length. It leaves this helper
    // only; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    size_t i = 0;
    for (const CurvePoint& e : expected) {
        EXPECT_FLOAT_EQ(got[i].x, e.x) << "point " << i;
        EXPECT_FLOAT_EQ(got[i].y, e.y) << "point " << i;
        ++i;
    }
}

TEST(Curve, StepConstantIsTheFloatNearestOneOver2047)
{
    // Exact on purpose: the identity table is compared entry by entry with float(j) * kStep,
    // without a tolerance.
    EXPECT_EQ(1.0f / 2047.0f, kStep);
    EXPECT_EQ(2047.0f * kStep, 1.0f);
}

TEST(Curve, IdentityTableIsTheSampledDiagonal)
{
    const Curve c(0);
    expectPoints(c, {{0, 0}, {1, 1}});
    ASSERT_EQ(c.table.count, 2048);
    for (int j = 0; j < 2048; ++j)
        ASSERT_EQ(c.table[j], float(j) * kStep) << j;
    EXPECT_EQ(c.table[0], 0.0f);
    EXPECT_EQ(c.table[2047], 1.0f);
    EXPECT_EQ(c.hueOffset, 180.0f);
    EXPECT_FALSE(c.cyclic);
}

TEST(Curve, InnerPointsStayOnTheLine)
{
    // The argument is the number of inner points, spaced evenly: 3 gives x = 0.25, 0.5 and 0.75. A
    // negative number counts as 0, as the last check shows.
    const Curve c(3);
    expectPoints(c, {{0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1, 1}});
    const Curve line(0);
    for (int j = 0; j < 2048; ++j)
        ASSERT_NEAR(c.table[j], line.table[j], 1e-5f) << j;
    expectPoints(Curve(-4), {{0, 0}, {1, 1}});
}

TEST(Curve, SubdivisionSmoothsTowardTheBSplineLimit)
{
    // The middle control vertex of (0,0) (0.5,1) (1,0) converges to (0 + 4 + 0) / 6.
    const Curve c(pointList({{0, 0}, {0.5f, 1}, {1, 0}}));
    // The end points are met exactly; smoothing pulls in the inner points alone.
    EXPECT_EQ(c.table[0], 0.0f);
    EXPECT_EQ(c.table[2047], 0.0f);
    EXPECT_NEAR(c.valueAt(0.5f), 2.0f / 3.0f, 2e-4f);
    // Symmetric points give a symmetric table.
    for (int j = 0; j < 1024; ++j)
        ASSERT_NEAR(c.table[j], c.table[2047 - j], 2e-5f) << j;
}

TEST(Curve, ParseTakesPairsOfNumbers)
{
    expectPoints(Curve("0 0 .5 1 1"), {{0, 0}, {0.5f, 1}});  // the lone last number is dropped
    expectPoints(Curve(""), {{0, 0}, {1, 1}});
    // A list with a single point gets (1, 1) appended, and an empty text becomes the identity, so
    // a parsed curve has at least two points.
    expectPoints(Curve("0.3 0.7"), {{0.3f, 0.7f}, {1, 1}});
    expectPoints(Curve("  0\t0.1\n0.5   0.5 1 0.9  "), {{0, 0.1f}, {0.5f, 0.5f}, {1, 0.9f}});
    expectPoints(Curve("0 1 1 1"), {{0, 1}, {1, 1}});
    expectPoints(Curve(GrowString("0.5 0.5 0.5 0.8")), {{0.5f, 0.5f}, {0.5f, 0.8f}});  // equal x kept
}

TEST(Curve, ParseReplacesExistingPoints)
{
    // Starts with seven points, so any that survived the parse would show up in the count.
    Curve c(5);
    c.parse("0 0.2 1 0.2");
    expectPoints(c, {{0, 0.2f}, {1, 0.2f}});
    for (int j = 0; j < 2048; ++j)
        ASSERT_FLOAT_EQ(c.table[j], 0.2f);
}

TEST(Curve, FlatEndsOutsideThePointRange)
{
    const Curve c(pointList({{0.25f, 0}, {0.75f, 1}}));
    for (int j = 0; j < 2048; ++j) {
        const float x = float(j) * kStep;
        // Left of the first point and right of the last the table holds that point's height
        // exactly. Between them two points give a straight line, for example (0.5 - 0.25) x 2 =
        // 0.5 in the middle.
        if (x <= 0.25f)
            ASSERT_EQ(c.table[j], 0.0f) << j;
        else if (x >= 0.75f)
            ASSERT_EQ(c.table[j], 1.0f) << j;
        else
            ASSERT_NEAR(c.table[j], (x - 0.25f) * 2.0f, 1e-5f) << j;
    }
}

TEST(Curve, CyclicCurveJoinsItsEnds)
{
    Curve c(pointList({{0, 0.2f}, {0.5f, 0.9f}, {1, 0.6f}}));
    // Both ends take their mean height, (0.2 + 0.6) / 2 = 0.4, and the inner point keeps its own.
    c.setCyclic(true);
    EXPECT_TRUE(c.cyclic);
    EXPECT_FLOAT_EQ(c.point(0).y, 0.4f);
    EXPECT_FLOAT_EQ(c.point(2).y, 0.4f);
    EXPECT_FLOAT_EQ(c.point(1).y, 0.9f);
    // With the seam neighbours repeated a period away, x = 0 and x = 1 are the same spot of a
    // periodic spline: the limit of the vertex at height 0.4 between two at 0.9.
    const float limit = (0.9f + 4 * 0.4f + 0.9f) / 6;
    EXPECT_NEAR(c.table[0], limit, 2e-4f);
    EXPECT_NEAR(c.table[2047], limit, 2e-4f);
    EXPECT_NEAR(c.table[0], c.table[2047], 1e-5f);
    // The middle point lies between two ends at 0.4, so it settles at (0.4 + 3.6 + 0.4) / 6 =
    // 0.733.
    EXPECT_NEAR(c.valueAt(0.5f), (0.4f + 4 * 0.9f + 0.4f) / 6, 2e-4f);
}

TEST(Curve, TwoPointCyclicCurveAveragesItsEnds)
{
    Curve c(pointList({{0, 0.2f}, {1, 0.6f}}));
    c.setCyclic(true);
    expectPoints(c, {{0, 0.4f}, {1, 0.4f}});
    for (int j = 0; j < 2048; ++j)
        ASSERT_FLOAT_EQ(c.table[j], 0.4f);
}

TEST(Curve, EqualityComparesPointsAndHueOffsetOnly)
{
    Curve a("0 0 0.5 0.7 1 1");
    Curve b("0 0 0.5 0.7 1 1");
    EXPECT_TRUE(a == b);
    b.hueOffset = 90;
    EXPECT_TRUE(a != b);
    b.hueOffset = a.hueOffset;
    // Sets the flag directly instead of through setCyclic, which would also level the end heights
    // and so change the points being compared.
    b.cyclic = true;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != Curve("0 0 0.5 0.71 1 1"));
    EXPECT_TRUE(a != Curve("0 0 1 1"));
}

TEST(Curve, PointsDiffer)
{
    const Curve identity(0);
    EXPECT_FALSE(identity.pointsDiffer(pointList({{0, 0}, {1, 1}})));
    EXPECT_TRUE(identity.pointsDiffer(pointList({{0, 0}, {1, 0.99f}})));
    EXPECT_TRUE(identity.pointsDiffer(pointList({{0, 0}, {0.5f, 0.5f}, {1, 1}})));
    EXPECT_TRUE(identity.pointsDiffer(CurvePointArray()));
}

TEST(Curve, PointAccessOutsideTheRange)
{
    // One inner point makes three in total, so 3 is the first index past the end. Reading outside
    // gives (0, 0), and asking for a pointer gives null.
    Curve c(1);
    for (int index : {-1, 3, 1000}) {
        EXPECT_EQ(c.point(index).x, 0.0f);
        EXPECT_EQ(c.point(index).y, 0.0f);
        EXPECT_EQ(c.pointAt(index), nullptr);
    }
    ASSERT_NE(c.pointAt(1), nullptr);
    c.pointAt(1)->y = 1.0f;
    // The write through the pointer does not touch the table, so it has to be rebuilt before
    // valueAt is asked. The raised middle settles near (0 + 4 + 1) / 6 = 0.83.
    c.update();
    EXPECT_GT(c.valueAt(0.5f), 0.7f);
}

TEST(Curve, CopiesKeepTheirOwnTable)
{
    Curve a("0 0.1 1 0.9");
    a.table[100] = 42.0f;  // a copy takes the table as it is, without rebuilding it
    a.hueOffset = 12;
    a.cyclic = true;
    Curve b(a);
    EXPECT_EQ(b.table[100], 42.0f);
    EXPECT_EQ(b.hueOffset, 12.0f);
    EXPECT_TRUE(b.cyclic);
    Curve c(4);
    c = a;
    EXPECT_EQ(c.table[100], 42.0f);
    EXPECT_TRUE(c == a);
    // Changing the source after the copy must not reach the copy's points.
    a.setPoint(0, CurvePoint(0, 0.5f));
    EXPECT_FLOAT_EQ(b.point(0).y, 0.1f);
}

TEST(Curve, SetPointGrowsAndRebuilds)
{
    Curve c(0);
    c.setPoint(1, CurvePoint(1, 0));
    EXPECT_EQ(c.table[2047], 0.0f);
    // Index 4 on a two-point curve grows the list to five. The unset slots put x out of ascending
    // order, and the table still has to be built at full size.
    c.setPoint(4, CurvePoint(1, 1));
    ASSERT_EQ(c.pointCount(), 5);
    EXPECT_EQ(c.point(2).x, 0.0f);  // slots made by the growth are (0, 0)
    EXPECT_EQ(c.point(3).y, 0.0f);
    EXPECT_EQ(c.table.count, 2048);
}

TEST(Curve, SetPointsCompletesShortLists)
{
    Curve c(2);
    c.setPoints(CurvePointArray());
    expectPoints(c, {{0, 0}, {1, 1}});
    c.setPoints(pointList({{0.2f, 0.3f}}));
    expectPoints(c, {{0.2f, 0.3f}, {1, 1}});
    c.setPoints(pointList({{0, 1}, {0.5f, 0}, {1, 1}}));
    expectPoints(c, {{0, 1}, {0.5f, 0}, {1, 1}});
}

TEST(Curve, InsertMidpointAndRemovePoint)
{
    Curve c("0 0 1 0.5");
    // The new point goes before index 1, halfway between its neighbours: ((0 + 1) / 2, (0 + 0.5) /
    // 2) = (0.5, 0.25).
    c.insertMidpoint(1);
    expectPoints(c, {{0, 0}, {0.5f, 0.25f}, {1, 0.5f}});
    c.insertMidpoint(0);  // no left neighbour: the new point stays (0, 0)
    expectPoints(c, {{0, 0}, {0, 0}, {0.5f, 0.25f}, {1, 0.5f}});
    c.removePoint(0);
    expectPoints(c, {{0, 0}, {0.5f, 0.25f}, {1, 0.5f}});
    // Indices outside the list remove nothing.
    c.removePoint(7);
    c.removePoint(-1);
    EXPECT_EQ(c.pointCount(), 3);
}

// Positions at or beyond the ends of the table, with the end entry each has to return; NaN counts
// as the low end.
struct LookupCase {
    float x;
    float expected;
};

TEST(Curve, ValueAtReadsTheTable)
{
    const Curve c("0 0.1 1 0.9");
    const float first = c.table[0];
    const float last = c.table[2047];
    const LookupCase cases[] = {
        {0.0f, first},  {-3.0f, first}, {NAN, first},       {-INFINITY, first},
        {1.0f, last},   {5.0f, last},   {INFINITY, last},
        {0.99999994f, last},  // rounds onto the last entry without reading past it
    };
    for (const LookupCase& k : cases)
        EXPECT_FLOAT_EQ(c.valueAt(k.x), k.expected) << k.x;

    // Between entries i and i + 1 the weights are (p - i) and (i + 1 - p), p = 2047 x.
    const float x = 100.25f * kStep;
    const float p = x * 2047.0f;
    const int i = int(p);
    // Confirms that rounding left p inside segment 100, where the weights are about 0.25 for entry
    // 101 and 0.75 for entry 100.
    EXPECT_EQ(i, 100);
    EXPECT_EQ(c.valueAt(x), (p - float(i)) * c.table[i + 1] + (float(i + 1) - p) * c.table[i]);
    EXPECT_NEAR(c.valueAt(0.5f), 0.5f, 1e-5f);
}

TEST(Curve, OnePointAndEmptyCurvesStayInsideTheTable)
{
    Curve c("0 0.3 1 0.7");
    // removePoint, unlike parse and setPoints, does not complete a short list, so a curve can end
    // up with one point or none. One point gives a constant table, none gives zeros.
    c.removePoint(1);
    ASSERT_EQ(c.pointCount(), 1);
    ASSERT_EQ(c.table.count, 2048);
    for (int j = 0; j < 2048; ++j)
        ASSERT_EQ(c.table[j], 0.3f);
    for (float x : {0.0f, 0.5f, 1.0f, NAN})
        EXPECT_EQ(c.valueAt(x), 0.3f);

    c.removePoint(0);
    ASSERT_EQ(c.pointCount(), 0);
    ASSERT_EQ(c.table.count, 2048);
    for (float x : {0.0f, 0.5f, 1.0f, NAN})
        EXPECT_EQ(c.valueAt(x), 0.0f);
    c.setCyclic(true);  // the cyclic steps need points; none may be read
    c.insertMidpoint(0);
    EXPECT_EQ(c.pointCount(), 1);
}

TEST(Curve, NonFinitePointsGiveAFiniteTable)
{
    // Besides nan and inf, 1e300 matters because it is finite as a double but does not fit a
    // float.
    for (const char* text : {"0 nan 1 1", "0 0 nan 0.5 1 1", "0 inf 0.5 -inf 1 1", "0 1e300 1 0"}) {
        const Curve c(text);
        for (int j = 0; j < 2048; ++j)
            ASSERT_TRUE(std::isfinite(c.table[j])) << text << " entry " << j;
        for (float x : {0.0f, 0.3f, 0.5f, 1.0f})
            EXPECT_FALSE(std::isnan(c.valueAt(x))) << text;
    }
}

TEST(Curve, LongPointListsBuildATableWithoutSmoothing)
{
    // Far more points than any editor makes: the table interpolates straight between them
    // instead of subdividing into millions of points.
    CurvePointArray many;
    // 4001 points alternate between 0 and 1. Straight interpolation cannot leave that range, hence
    // the bounds below.
    for (int i = 0; i <= 4000; ++i)
        many.push(CurvePoint(float(i) / 4000.0f, (i % 2) ? 1.0f : 0.0f));
    const Curve c(many);
    ASSERT_EQ(c.table.count, 2048);
    for (int j = 0; j < 2048; ++j) {
        ASSERT_GE(c.table[j], 0.0f);
        ASSERT_LE(c.table[j], 1.0f);
    }
}

} // namespace

namespace {

// Inputs where a table look-up can slip: NaN, infinities, signed zeros, denormals, values
// below 0 and above 1, 1 and the floats either side of it, every node and points between
// nodes, and the last segment where x * 2047 rounds up to 2047.
std::vector<float> awkwardPositions()
{
    std::vector<float> x = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY, 0.0f, -0.0f, 1e-45f, -1e-45f,
                            1.17e-38f, -0.5f, -1e-7f, 1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f),
                            1.5f, 3e38f, -3e38f, 2046.5f / 2047.0f, 0.99999f, 0.9999999f};
    // Four inputs per table entry: the node, the float on either side of it and a point 0.37 of
    // the way to the next. For j = 2047 the last one lies above 1.
    for (int j = 0; j <= 2047; ++j) {
        const float node = float(j) / 2047.0f;
        x.push_back(node);
        x.push_back(std::nextafter(node, 0.0f));
        x.push_back(std::nextafter(node, 2.0f));
        x.push_back((float(j) + 0.37f) / 2047.0f);
    }
    return x;
}

TEST(CurveLanes, EveryLaneHasTheBitsOfValueAt)
{
    const Curve curves[] = {Curve(0), Curve("0 0.2 0.3 0.9 0.7 0.1 1 0.8"),
                            Curve("0.000000 0.000000 0.117391 0.000000 0.239130 0.291304 0.452174 0.539130 "
                                  "0.695652 0.736956 1.000000 0.843478 1.000000 1.000000"),
                            Curve("0 1 1 0")};
    const std::vector<float> x = awkwardPositions();
    for (const Curve& curve : curves) {
        // Loads advance by four, so shifting the start by 0 to 3 moves an input through the four
        // lanes. A tail shorter than four is left out of that pass.
        for (size_t start = 0; start < 4; ++start) { // every input in every lane
            for (size_t i = start; i + 4 <= x.size(); i += 4) {
                float out[4];
                lanes::curveValues(curve, lanes::Float4::load(&x[i])).store(out);
                for (int k = 0; k < 4; ++k) {
                    const float expected = curve.valueAt(x[i + size_t(k)]);
                    // Compares bits because == would call two NaNs different and would treat 0 and
                    // -0 as equal.
                    EXPECT_EQ(std::memcmp(&out[k], &expected, sizeof(float)), 0)
                        << "x = " << x[i + size_t(k)] << ": " << out[k] << " instead of " << expected;
                }
            }
        }
    }
}

TEST(CurveLanes, ACurveWithoutItsTableGivesItsFirstEntryOrZero)
{
    Curve empty;
    // Shrinks the table while the points stay, a state the normal editing calls do not produce, to
    // reach the reader's guard for short tables.
    empty.table.count = 0;
    float out[4];
    lanes::curveValues(empty, lanes::Float4(0.5f)).store(out);
    EXPECT_EQ(out[0], 0.0f);
    Curve shortTable;
    shortTable.table.count = 3;
    lanes::curveValues(shortTable, lanes::Float4(0.5f)).store(out);
    EXPECT_EQ(out[3], shortTable.valueAt(0.5f));
}


// Chromas where the read can slip: NaN, infinities, signed zeros, denormals, +-64 (the ends
// of the table) and the floats either side, every node of the table and points between them,
// and values far outside.
std::vector<float> awkwardChromas()
{
    std::vector<float> x = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY, 0.0f, -0.0f, 1e-45f, -1e-45f,
                            1.17e-38f, 64.0f, -64.0f, 63.99f, -63.99f, 1000.0f, -1000.0f, 3e38f, -3e38f};
    for (float end : {64.0f, -64.0f}) {
        // Walks four representable floats outwards and inwards from each end, where a rounded
        // index could step over the table's edge.
        float below = end, above = end;
        for (int k = 0; k < 4; ++k) {
            below = std::nextafter(below, -100.0f);
            above = std::nextafter(above, 100.0f);
            x.push_back(below);
            x.push_back(above);
        }
    }
    for (int j = 0; j <= 2047; ++j) {
        // Inverts the index p = chroma * 15.9921875 + 1023.5. Entry 0 gives -1023.5 / 15.9921875 =
        // -64 and entry 2047 gives 64.
        const float node = (float(j) - 1023.5f) / 15.9921875f;
        x.push_back(node);
        x.push_back(std::nextafter(node, -100.0f));
        x.push_back(std::nextafter(node, 100.0f));
        x.push_back((float(j) - 1023.13f) / 15.9921875f);
    }
    return x;
}

TEST(CurveLanes, EveryLaneOfAChromaReadHasTheBitsOfTheWrittenRead)
{
    const Curve curves[] = {Curve(0), Curve("0 0.2 0.3 0.9 0.7 0.1 1 0.8"), Curve("0 1 1 0"), Curve("0 .1 .6 .5 1 .9")};
    const std::vector<float> x = awkwardChromas();
    for (const Curve& curve : curves) {
        // The comparison holds for a full table, so a curve with a shorter one stops the test
        // here.
        ASSERT_EQ(curve.table.count, Curve::kTableSize);
        for (size_t start = 0; start < 4; ++start) { // every input in every lane
            for (size_t i = start; i + 4 <= x.size(); i += 4) {
                float out[4];
                lanes::chromaCurveValues(curve, lanes::Float4::load(&x[i])).store(out);
                for (int k = 0; k < 4; ++k) {
                    // The reference is the scalar formula in the test support code, which the
                    // lanes have to match bit for bit.
                    const float expected = tonetest::chromaThroughCurveByHand(curve, x[i + size_t(k)]);
                    EXPECT_EQ(std::memcmp(&out[k], &expected, sizeof(float)), 0)
                        << "value = " << x[i + size_t(k)] << ": " << out[k] << " instead of " << expected;
                }
            }
        }
    }
}

} // namespace
