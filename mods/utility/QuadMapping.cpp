/*
 * Finds the projective matrix that carries a rectangle's corners to four given points by solving
 * eight linear equations, and inverts such matrices. No state is kept and degenerate input is not
 * reported to the caller.
 */
#include "mods/utility/QuadMapping.h"

#include <cmath>
#include <utility>

ProjectiveTransform quadHomography(int width, int height, const float pointX[4], const float pointY[4])
{
    const double w = double(float(width));
    const double h = double(float(height));
    const double u[4] = {0.0, w, w, 0.0};
    const double v[4] = {0.0, 0.0, h, h};
    double a[8][8];
    double b[8];
    for (int k = 0; k < 4; ++k) {
        const double x = double(pointX[k]);
        const double y = double(pointY[k]);
        double* rowX = a[2 * k];
        double* rowY = a[2 * k + 1];
        // Multiplying x = (a u + b v + c) / (g u + h v + 1) by its denominator makes it linear in
        // the unknowns: a u + b v + c - g u x - h v x = x. Each corner gives one such row for x
        // and one for y.
        const double px[8] = {u[k], v[k], 1.0, 0.0, 0.0, 0.0, -u[k] * x, -v[k] * x};
        const double py[8] = {0.0, 0.0, 0.0, u[k], v[k], 1.0, -u[k] * y, -v[k] * y};
        for (int j = 0; j < 8; ++j) {
            rowX[j] = px[j];
            rowY[j] = py[j];
        }
        b[2 * k] = x;
        b[2 * k + 1] = y;
    }
    double s[8];
    solveLinear8(a, b, s);
    // The matrix is defined only up to a common factor, so its last element is fixed at 1 and
    // eight unknowns remain.
    return {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], 1.0};
}

void solveLinear8(double a[8][8], double b[8], double x[8])
{
    for (int j = 0; j < 8; ++j) {
        int pivot = j;
        for (int r = j + 1; r < 8; ++r)
            if (std::fabs(a[r][j]) > std::fabs(a[pivot][j]))
                pivot = r;
        if (pivot != j) {
            for (int c = j; c < 8; ++c)
                std::swap(a[j][c], a[pivot][c]);
            std::swap(b[j], b[pivot]);
        }
        // Written as a negated comparison so that a NaN pivot is skipped too.
        if (!(std::fabs(a[j][j]) >= 1e-12))
            continue;
        // Copied first, because the loop's first step overwrites a[j][j] with 1.
        const double p = a[j][j];
        for (int c = j; c < 8; ++c)
            a[j][c] /= p;
        b[j] /= p;
        // Rows above the pivot are cleared as well as those below, so no back substitution is
        // needed and b ends up holding the solution.
        for (int k = 0; k < 8; ++k) {
            if (k == j)
                continue;
            const double factor = a[k][j];
            for (int c = j; c < 8; ++c)
                a[k][c] -= factor * a[j][c];
            b[k] -= factor * b[j];
        }
    }
    for (int i = 0; i < 8; ++i)
        x[i] = b[i];
}

ProjectiveTransform invert3x3(const ProjectiveTransform& m)
{
    const double m00 = m[0], m01 = m[1], m02 = m[2];
    const double m10 = m[3], m11 = m[4], m12 = m[5];
    const double m20 = m[6], m21 = m[7], m22 = m[8];
    const double c00 = m11 * m22 - m12 * m21;
    const double c01 = -(m10 * m22 - m12 * m20);
    const double c02 = m10 * m21 - m11 * m20;
    // The first row's cofactors serve both the determinant and the result. For a diagonal of 2, 2,
    // 1 the determinant is 4 and the inverse's first element 2 / 4 = 0.5.
    const double det = m00 * c00 + m01 * c01 + m02 * c02;
    if (!(std::fabs(det) >= 1e-12))
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double c10 = -(m01 * m22 - m02 * m21);
    const double c11 = m00 * m22 - m02 * m20;
    const double c12 = -(m00 * m21 - m01 * m20);
    const double c20 = m01 * m12 - m02 * m11;
    const double c21 = -(m00 * m12 - m02 * m10);
    const double c22 = m00 * m11 - m01 * m10;
    // result[i][j] = cofactor of m[j][i] / det
    return {c00 / det, c10 / det, c20 / det, c01 / det, c11 / det, c21 / det, c02 / det, c12 / det, c22 / det};
}
