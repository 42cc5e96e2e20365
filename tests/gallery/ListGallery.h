#pragma once
// The lists-and-windows page of the gallery: where it places its controls.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace gallery::lists {

// Near the window's top, so its 30-item list (capped at 500) opens clamped at y 0.
constexpr QPoint kChooserAt(300, 100);
constexpr QSize kChooserSize(150, 48);  // as the control strip lays it out
constexpr int kChooserItems = 30;
constexpr int kListMaximumHeight = 500;
constexpr QPoint kTabsAt(700, 100);  // a column of vertical tabs, one every kTabStep
constexpr int kTabStep = 120;
constexpr const char* kTabTitles[3] = {"Basics", "Masks", "Borders"};
constexpr QRect kSubWindow(900, 100, 300, 200);

}  // namespace gallery::lists
