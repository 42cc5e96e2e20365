#include "dunmarrow_std_core/graphics/Transform4.h"

#include <cmath>

void Transform4::setIdentity()
{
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
    F len = std::sqrt(x * x + y * y + z * z);
    if (len > F(0)) {
        x /= len;
        y /= len;
        z /= len;
    }
    const F t = F(1) - c;
    for (int i = 0; i < 16; ++i)
        m[i] = F(0);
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

void Transform4::multiply(Transform4& a, const Transform4& b)
{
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
