// The numeric-controls page: a slider as the control strip lays it out, a numeric box,
// a string box and a three-swatch row.

#include <string>

#include <QColor>

#include "desktop_only/DMColorChoiceWidget.h"
#include "desktop_only/DMInputBox.h"
#include "desktop_only/DMSlider.h"
#include "desktop_only/DMStringInputBox.h"
#include "tests/gallery/Gallery.h"
#include "tests/gallery/NumericGallery.h"

namespace gallery::numeric {
namespace {

void build(QWidget* backdrop)
{
    // No pointer is kept for any control: the backdrop is their parent and deletes them.
    auto* slider = new DMSlider(backdrop);
    // The range goes in before the value, so that 10 is judged against 0 to 100.
    slider->setRange(0, 100);
    slider->setValue(kSliderValue);
    slider->setControlSize(kSlider.width(), kSlider.height());
    slider->move(kSlider.topLeft());
    slider->show();

    auto* box = new DMInputBox(backdrop);
    // The type is chosen first, so the box already has it when 0.125 arrives.
    box->setValueType(4);
    box->setValue(0.125f);
    box->setControlSize(kInputBox.width(), kInputBox.height());
    box->move(kInputBox.topLeft());
    box->show();

    auto* strings = new DMStringInputBox(backdrop);
    strings->setString("/home/photos/frame.png");
    strings->setControlSize(kStringBox.width(), kStringBox.height());
    strings->move(kStringBox.topLeft());
    strings->show();

    auto* swatches = new DMColorChoiceWidget(backdrop);
    GrowStringArray colors;
    // Each colour is passed as decimal text without its alpha: 0xffc83228 becomes "200 50 40".
    for (QRgb c : kSwatchColors)
        colors.push(GrowString((std::to_string(qRed(c)) + " " + std::to_string(qGreen(c)) + " " +
                                std::to_string(qBlue(c))).c_str()));
    GrowArray<int> selected;
    // Selection is a list of indexes counted from 0, so 1 marks the middle swatch.
    selected.push(1);
    swatches->setChoices(colors, selected);
    swatches->setGeometry(kSwatchRow);
    swatches->show();
}

const Page page("numeric", build);

}  // namespace
}  // namespace gallery::numeric
