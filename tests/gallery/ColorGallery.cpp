// The colour-and-curve page: a picker chooser, a wheel chooser and a hue-kind curve
// editor at the sizes the control strip gives them.

#include "desktop_only/ColorChooserWidget.h"
#include "desktop_only/ToneCurveWidget.h"
#include "tests/gallery/ColorGallery.h"
#include "tests/gallery/Gallery.h"

namespace gallery::colors {
namespace {

void build(QWidget* backdrop)
{
    auto* picker = new ColorChooserWidget(backdrop, 0);
    picker->setColor(ColorRGBA(220, 120, 40, 255));
    picker->setControlSize(kPicker.width(), kPicker.height());
    picker->move(kPicker.topLeft());
    picker->show();

    auto* wheel = new ColorChooserWidget(backdrop, 1);
    wheel->setColor(ColorRGBA(40, 120, 220, 160));
    wheel->setControlSize(kWheel.width(), kWheel.height());
    wheel->move(kWheel.topLeft());
    wheel->show();

    auto* curve = new ToneCurveWidget(backdrop, 3);
    CurvePointArray points;
    points.push(CurvePoint(0.0f, 0.5f));
    points.push(CurvePoint(kCurvePointX, kCurvePointY));
    points.push(CurvePoint(1.0f, 0.5f));
    Curve c(points);
    c.update();
    curve->setCurve(c);
    curve->setGeometry(kHueCurve);
    curve->show();
}

const Page page("colors", build);

}  // namespace
}  // namespace gallery::colors
