#pragma once
// The graphs-and-inspector page of the gallery: the five graph windows over one picture,
// the pixel inspector with a pixel and recent pixels, and a timeline control with its
// time bubble.

#include <QPoint>
#include <QRect>

namespace gallery::graphs {

// One window per graph, in graph order (luminance histogram first).
constexpr QRect kGraphWindows[5] = {
    {40, 40, 300, 200}, {380, 40, 300, 200}, {720, 40, 300, 200}, {40, 280, 300, 200}, {380, 280, 300, 200},
};
// The picture: black on its left quarter, white on its right quarter, a ramp of
// colours between.
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 120;

constexpr QRect kInspector(1060, 40, 300, 222);
// The pixel under the pointer, and its colour as the inspector receives it.
constexpr float kCurrentRed = 255.0f;
constexpr float kCurrentGreen = 127.5f;
constexpr float kCurrentBlue = 12.05f;

constexpr QPoint kShuttleAt(1100, 420);
constexpr float kShuttlePosition = 0.5f;

}  // namespace gallery::graphs
