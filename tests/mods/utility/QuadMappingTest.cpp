// The perspective quad mapping: the corners it must reproduce, affine and singular cases.

#include <cmath>

#include <gtest/gtest.h>

#include "mods/utility/QuadMapping.h"

namespace {

// Maps a point through the row-major matrix. The division by w makes the result independent of the
// matrix's overall scale; for an affine matrix ending in 0, 0, 1, w is 1.
void apply(const ProjectiveTransform& t, double u, double v, double* x, double* y)
{
    const double w = t[6] * u + t[7] * v + t[8];
    *x = (t[0] * u + t[1] * v + t[2]) / w;
    *y = (t[3] * u + t[4] * v + t[5]) / w;
}

// Compares entry by entry, although multiples of a matrix describe the same mapping. Matrices
// passed here must therefore share one normalisation, with the last entry 1 in the expected values
// below.
void expectMatrix(const ProjectiveTransform& got, const ProjectiveTransform& want)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << "entry " << i;
}

TEST(QuadMapping, RectangularCornersGiveAScaleAndAShift)
{
    // Corners of a 300 x 200 source moved as a rectangle: x' = sx u + dx, y' = sy v + dy,
    // and the inverse undoes it: u = (x' - dx) / sx.
    const struct {
        const char* what;
        // Corners run around the source from its origin: (0, 0), (300, 0), (300, 200), (0, 200).
        // Swapping two of them describes a different quad.
        float x[4], y[4];
        ProjectiveTransform matrix, inverse;
    } rows[] = {
        {"the source's own corners", {0, 300, 300, 0}, {0, 0, 200, 200},
         {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"doubled", {0, 600, 600, 0}, {0, 0, 400, 400},
         {2, 0, 0, 0, 2, 0, 0, 0, 1}, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 1}},
        {"shifted by (10, 20)", {10, 310, 310, 10}, {20, 20, 220, 220},
         {1, 0, 10, 0, 1, 20, 0, 0, 1}, {1, 0, -10, 0, 1, -20, 0, 0, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ProjectiveTransform t = quadHomography(300, 200, row.x, row.y);
        expectMatrix(t, row.matrix);
        expectMatrix(invert3x3(t), row.inverse);
    }
}

TEST(QuadMapping, ParallelogramIsAffine)
{
    // Both horizontal edges are the vector (300, 10), which makes this a parallelogram and leaves
    // no perspective terms. The third corner is the first plus both edges: 10 + 300 + 40 = 350 and
    // 20 + 10 + 200 = 230.
    const float x[4] = {10, 310, 350, 50}, y[4] = {20, 30, 230, 220};
    const ProjectiveTransform t = quadHomography(300, 200, x, y);
    EXPECT_NEAR(t[6], 0.0, 1e-12);
    EXPECT_NEAR(t[7], 0.0, 1e-12);
    double px, py;
    apply(t, 300, 200, &px, &py);
    EXPECT_NEAR(px, 350.0, 1e-6);
    EXPECT_NEAR(py, 230.0, 1e-6);
}

TEST(QuadMapping, AGeneralQuadCarriesEveryCornerAndTheInverseBringsItBack)
{
    // The opposite edges differ, (800, 70) against (750, 100), so the mapping needs real
    // perspective terms.
    const float x[4] = {100, 900, 800, 50}, y[4] = {50, 120, 700, 600};
    const ProjectiveTransform t = quadHomography(400, 300, x, y);
    const double u[4] = {0, 400, 400, 0}, v[4] = {0, 0, 300, 300};
    const ProjectiveTransform inv = invert3x3(t);
    for (int k = 0; k < 4; ++k) {
        double px, py, bu, bv;
        apply(t, u[k], v[k], &px, &py);
        EXPECT_NEAR(px, x[k], 1e-6);
        EXPECT_NEAR(py, y[k], 1e-6);
        // The inverse gets the computed point rather than the ideal corner, so this is a true
        // round trip. A scale factor in the inverse would cancel in apply.
        apply(inv, px, py, &bu, &bv);
        EXPECT_NEAR(bu, u[k], 1e-6);
        EXPECT_NEAR(bv, v[k], 1e-6);
    }
}

TEST(QuadMapping, CollinearCornersGiveTheIdentityInverse)
{
    // All four corners lie on one line, so the quad has no area and the mapping cannot be undone.
    // The forward matrix must still be free of infinities and NaN, and invert3x3 answers with the
    // identity instead of dividing by a zero determinant.
    const float x[4] = {0, 100, 200, 300}, y[4] = {0, 0, 0, 0};
    const ProjectiveTransform t = quadHomography(300, 200, x, y);
    for (double v : t)
        EXPECT_TRUE(std::isfinite(v));
    expectMatrix(invert3x3(t), {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

TEST(QuadMapping, SolverSkipsColumnsWithoutAPivot)
{
    double a[8][8] = {};
    double b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A diagonal system with 2 everywhere except a zero at index 3. That whole column is zero, so
    // no row exchange can supply a pivot. The other unknowns are halved: x[0] = 1 / 2 and x[7] = 8
    // / 2, while x[3] keeps the 4 from the right-hand side.
    for (int i = 0; i < 8; ++i)
        a[i][i] = i == 3 ? 0.0 : 2.0;
    double x[8];
    solveLinear8(a, b, x);
    EXPECT_DOUBLE_EQ(x[0], 0.5);
    EXPECT_DOUBLE_EQ(x[3], 4.0);  // left as it was: the zero pivot is skipped
    EXPECT_DOUBLE_EQ(x[7], 4.0);
}

}  // namespace
