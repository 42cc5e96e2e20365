#pragma once
// 4 x 4 transforms stored by columns (element 4 x column + row), with which the
// crop, straighten and resize geometry is built.

struct Transform4 {
    float m[16];

    Transform4() { setIdentity(); }

    void setIdentity();

    static Transform4 identity();
    static Transform4 scale(float sx, float sy, float sz);
    static Transform4 translate(float tx, float ty, float tz);
    // Rotation about the normalised axis by minus the angle (degrees): for the axis
    // (0, 0, 1) a point (x, y) goes to (x cos a + y sin a, -x sin a + y cos a).
    static Transform4 rotate(float x, float y, float z, float angleDegrees);
    // a becomes a x b.
    static void multiply(Transform4& a, const Transform4& b);

    // Maps the point (x, y, 0, 1); the fourth coordinate stays 1 for these transforms.
    void map(float x, float y, float& outX, float& outY) const
    {
        outX = m[0] * x + m[4] * y + m[12];
        outY = m[1] * x + m[5] * y + m[13];
    }
};

// a becomes a x b for double matrices stored by columns; each element is the sum
// of four products with the running sum rounded to float after every addition.
void multiplyMatrix4x4(double a[16], const double b[16]);

// The rotation about the axis by the angle (degrees) into out (which it returns): the axis
// normalised and negated, the sine and cosine rounded to single precision, every element in
// single precision. For the axis (0, 0, 1), (x, y) maps to (c x + s y, -s x + c y).
double* rotationMatrix4x4(double out[16], float axisX, float axisY, float axisZ, float angleDegrees);

// Inverts the matrix in place through its adjugate; a matrix whose determinant is exactly 0
// is left holding the adjugate.
void invertMatrix4x4(double m[16]);

// Double-precision counterparts of the Transform4 builders, used by IntImage.
void matrix4x4Identity(double m[16]);
void matrix4x4Scale(double m[16], double sx, double sy, double sz);
void matrix4x4Translate(double m[16], double tx, double ty, double tz);
void matrix4x4Rotate(double m[16], double x, double y, double z, double angleDegrees);
