/*
 * Builds, multiplies and inverts 4 x 4 matrices stored by columns, in single precision for
 * Transform4 and for plain arrays of 16 doubles. Each builder fills the whole matrix, so nothing
 * of its earlier content survives; chains are then made by multiplying into the left operand. All
 * the rotations turn the same way. The functions on double arrays are not double throughout: some
 * round to float on the way, so swapping one for another or widening a variable changes results.
 */
#include "dunmarrow_std_core/graphics/Transform4.h"

#include <cmath>

void Transform4::setIdentity()
{
    // The diagonal is elements 0, 5, 10 and 15, five places apart.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Transform4 Transform4::identity()
{
    return Transform4();
}

Transform4 Transform4::scale(float sx, float sy, float sz)
{
    Transform4 t;
    t.m[0] = sx;
    t.m[5] = sy;
    t.m[10] = sz;
    t.m[15] = 1.0f;
    return t;
}

Transform4 Transform4::translate(float tx, float ty, float tz)
{
    Transform4 t;
    t.m[12] = tx;
    t.m[13] = ty;
    t.m[14] = tz;
    return t;
}

namespace {

// Axis-angle rotation by minus the angle: the transpose of the usual form.
template <typename F>
void buildRotation(F* m, F x, F y, F z, F c, F s)
{
    // A zero axis skips the division, which would give NaN; the upper 3 x 3 part is then c times
    // the identity.
    F len = std::sqrt(x * x + y * y + z * z);
    if (len > F(0)) {
        x /= len;
        y /= len;
        z /= len;
    }
    const F t = F(1) - c;
    for (int i = 0; i < 16; ++i)
        m[i] = F(0);
    // Stored by columns, m[1] is the share of x in the y output. For the axis (0, 0, 1) at 90
    // degrees, m[1] = -1 and m[4] = 1, so (1, 0) goes to (0, -1).
    m[0] = x * x * t + c;
    m[1] = y * x * t - z * s;
    m[2] = x * z * t + y * s;
    m[4] = x * y * t + z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t - x * s;
    m[8] = x * z * t - y * s;
    m[9] = y * z * t + x * s;
    m[10] = z * z * t + c;
    m[15] = F(1);
}

} // namespace

Transform4 Transform4::rotate(float x, float y, float z, float angleDegrees)
{
    const float rad = angleDegrees * (3.14159265358979323846f / 180.0f);
    Transform4 t;
    buildRotation<float>(t.m, x, y, z, std::cos(rad), std::sin(rad));
    return t;
}

// On a point the product applies b first, then a: with a = translate(10, 0, 0) and b = scale(2, 2,
// 1), (1, 1) goes to (2, 2) and on to (12, 2).
void Transform4::multiply(Transform4& a, const Transform4& b)
{
    // The sums are gathered apart because later elements still need the old a; this also lets b be
    // the same matrix as a.
    float r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * k + row] * b.m[4 * col + k];
            r[4 * col + row] = sum;
        }
    for (int i = 0; i < 16; ++i)
        a.m[i] = r[i];
}

void multiplyMatrix4x4(double a[16], const double b[16])
{
    double r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            // The float type does the rounding: product and addition run in double, then the sum
            // is stored in single precision, so 16777216 plus 1 stays 16777216.
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum = static_cast<float>(sum + a[4 * k + row] * b[4 * col + k]);
            r[4 * col + row] = sum;
        }
    for (int i = 0; i < 16; ++i)
        a[i] = r[i];
}

void matrix4x4Identity(double m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void matrix4x4Scale(double m[16], double sx, double sy, double sz)
{
    matrix4x4Identity(m);
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
}

void matrix4x4Translate(double m[16], double tx, double ty, double tz)
{
    matrix4x4Identity(m);
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
}

void matrix4x4Rotate(double m[16], double x, double y, double z, double angleDegrees)
{
    const double rad = angleDegrees * (3.14159265358979323846 / 180.0);
    buildRotation<double>(m, x, y, z, std::cos(rad), std::sin(rad));
}

double* rotationMatrix4x4(double out[16], float axisX, float axisY, float axisZ, float angleDegrees)
{
    // Supplies what is not assigned below: the zeros of the fourth row and column and the 1 in
    // out[15].
    matrix4x4Identity(out);
    const double rad = static_cast<double>(angleDegrees) * 0.017453292519943295;
    const float c = static_cast<float>(std::cos(rad));
    const float s = static_cast<float>(std::sin(rad));
    const float length = std::sqrt(axisX * axisX + axisY * axisY + axisZ * axisZ);
    float ux = 0.0f, uy = 0.0f, uz = 0.0f;
    if (length > 0.0f) {
        ux = -axisX / length;
        uy = -axisY / length;
        uz = -axisZ / length;
    }
    const float k = 1.0f - c;
    out[0] = k * ux * ux + c;
    out[1] = k * ux * uy + s * uz;
    out[2] = k * ux * uz - s * uy;
    out[4] = k * ux * uy - s * uz;
    out[5] = k * uy * uy + c;
    out[6] = k * uy * uz + s * ux;
    out[8] = k * ux * uz + s * uy;
    out[9] = k * uy * uz - s * ux;
    out[10] = k * uz * uz + c;
    return out;
}

// Each element of inv is a signed 3 x 3 minor of m. For the diagonal 2, 4, 1, 1 the adjugate has
// the diagonal 4, 2, 8, 8 and the determinant is 8, so the factor 0.125 gives 0.5, 0.25, 1, 1.
void invertMatrix4x4(double m[16])
{
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Reuses four of the minors; it must come before the copy, since it needs the old m.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    for (int i = 0; i < 16; ++i)
        m[i] = inv[i];
    if (det != 0.0) {
        // The reciprocal is rounded to float, which limits the inverse to about seven digits even
        // though it is stored in double.
        const double f = static_cast<float>(1.0 / det);
        for (int i = 0; i < 16; ++i)
            m[i] *= f;
    }
}
