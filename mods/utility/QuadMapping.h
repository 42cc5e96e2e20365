#pragma once
// The projective transform that warps a picture onto any four points (the "Freeform"
// positioning of the Image Overlay), the 8 x 8 solver behind it and the 3 x 3 inverse.

#include <array>

// Row by row (a, b, c, d, e, f, g, h, i): (u, v) goes to
// ((a u + b v + c) / (g u + h v + i), (d u + e v + f) / (g u + h v + i)).
using ProjectiveTransform = std::array<double, 9>;

// Carries (0, 0), (w, 0), (w, h) and (0, h) to the four points, in that order.
ProjectiveTransform quadHomography(int width, int height, const float pointX[4], const float pointY[4]);
// Gauss-Jordan with partial pivoting; columns whose pivot is below 1e-12 are skipped.
// a and b are work space; x receives the solution.
void solveLinear8(double a[8][8], double b[8], double x[8]);
// The inverse, or the identity when the determinant is below 1e-12.
ProjectiveTransform invert3x3(const ProjectiveTransform& m);
