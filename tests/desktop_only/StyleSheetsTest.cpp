// The shared sheets: their exact texts, and what they paint.

#include <algorithm>
#include <ostream>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <gtest/gtest.h>

#include "desktop_only/StyleSheets.h"

namespace {

// Checks the shared style sheets twice: as text, character for character, and by painting widgets
// under them and reading the pixels. Tables of cases feed the two parameterised tests, and the
// stream operators label a failing case. The painted label also depends on the application's
// palette, which PaletteScope changes and puts back, so that no other test sees it.
struct SheetCase {
    const char* name;
    // A pointer to the builder, not its result, so the sheet is built inside the running test.
    GrowString (*build)();
    const char* expected;
};

// googletest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const SheetCase& c)
{
    return os << c.name;
}

// The table takes builders without arguments, so these two fix the flag.
GrowString plainButtons() { return pushButtonStyleSheet(false); }
GrowString highlightedButtons() { return pushButtonStyleSheet(true); }

// Spaces and semicolons count, as the comparison is exact. The names become parts of test names,
// so they must be unique and free of spaces and punctuation.
const SheetCase kSheets[] = {
    {"base", baseStyleSheet,
     "QWidget {color: #ffffff;font: 12px 'Segoe UI';}QWidget[enabled=\"false\"] {color: #777777;}"
     "QWidget:disabled {color: #777777;}"},
    {"floatingMenu", floatingMenuStyleSheet,
     "*{font-size:11px;background:transparent;background-image:none;"
     "border-image: url(:/img/floating_menu_bg_plain.png) 8 8 8 8;border-top: 8px transparent;"
     "border-bottom: 8px transparent;border-right: 8px transparent;border-left: 8px transparent;}"
     "QMenu::item::selected {background-color: #323232;}QMenu::item::disabled {color: #444444;}"},
    {"plainButton", plainButtons,
     "QPushButton {color:#ffffff; border-radius:4px; background-color: #646464; padding-left:15px; "
     "padding-right:15px; height:28px;}QPushButton::pressed { background-color: #545454;}"},
    {"highlightedButton", highlightedButtons,
     "QPushButton {color:#ffffff; border-radius:4px; background-color: rgba(55, 133, 205, 255); "
     "padding-left:15px; padding-right:15px; height:28px;}"
     "QPushButton::pressed { background-color: rgba(75, 153, 225, 255);}"
     "QPushButton::disabled { color:rgba(95, 173, 245, 255);}"},
};

class StyleSheetText : public testing::TestWithParam<SheetCase> {};

}  // namespace

TEST_P(StyleSheetText, IsExactlyThePiecesJoined)
{
    // The temporary string lives until the comparison is finished, so its c_str() stays valid.
    EXPECT_STREQ(GetParam().build().c_str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StyleSheetText, testing::ValuesIn(kSheets),
                         [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

namespace {

struct ButtonColorCase {
    bool highlighted;
    bool pressed;
    QRgb face;
};

std::ostream& operator<<(std::ostream& os, const ButtonColorCase& c)
{
    return os << (c.highlighted ? "highlighted" : "plain") << (c.pressed ? " pressed" : "");
}

class ButtonSheetColor : public testing::TestWithParam<ButtonColorCase> {};

}  // namespace

TEST_P(ButtonSheetColor, PaintsTheButtonFace)
{
    const ButtonColorCase c = GetParam();
    QPushButton button("OK");
    // The sheet, the size and the pressed state all have to be set before the grab, which paints
    // the button without showing it.
    applyStyleSheet(&button, pushButtonStyleSheet(c.highlighted));
    button.resize(120, 40);
    button.setDown(c.pressed);
    // RGB32 makes each pixel opaque, so it can equal the qRgb() values, whose alpha is 255.
    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Away from the rounded corners and the centred text.
    EXPECT_EQ(shot.pixel(8, 20), c.face);
    // The mirror of x = 8 in a width of 120: 119 - 8 = 111.
    EXPECT_EQ(shot.pixel(111, 20), c.face);
}

// The same colours as in the button sheets above, as pixels: #646464 is qRgb(0x64, 0x64, 0x64).
INSTANTIATE_TEST_SUITE_P(Table, ButtonSheetColor,
                         testing::Values(ButtonColorCase{false, false, qRgb(0x64, 0x64, 0x64)},
                                         ButtonColorCase{false, true, qRgb(0x54, 0x54, 0x54)},
                                         ButtonColorCase{true, false, qRgb(55, 133, 205)},
                                         ButtonColorCase{true, true, qRgb(75, 153, 225)}));

namespace {

// One colour of the application's palette changed for a scope.
class PaletteScope {
public:
    PaletteScope(QPalette::ColorRole role, const QColor& color) : saved_(QApplication::palette())
    {
        QPalette changed = saved_;
        // Without a colour group, setColor() changes the role for the active, inactive and
        // disabled groups alike, so a disabled label gets the same background.
        changed.setColor(role, color);
        QApplication::setPalette(changed);
    }
    // Runs on an early return from a failed ASSERT too, so the changed palette does not outlive
    // the scope.
    ~PaletteScope() { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

}  // namespace

TEST(StyleSheets, TheBaseSheetPaintsEnabledTextWhiteAndDisabledTextGrey)
{
    for (const bool enabled : {true, false}) {
        // A widget under a sheet takes its background from the application's palette.
        const PaletteScope blackWindow(QPalette::Window, Qt::black);
        QWidget holder;
        // Set on the parent; the label receives the sheet as its child.
        applyStyleSheet(&holder, baseStyleSheet());
        auto* label = new QLabel("WWWW MMMM", &holder);
        label->setEnabled(enabled);
        label->adjustSize();
        holder.resize(label->size());
        // Over black, the text's brightest pixels are its colour.
        const QImage shot = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int brightest = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                // White or #777777 blended with black stays grey. Equal channels let the red one
                // alone stand for brightness below.
                ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
                // Smoothed glyph edges are darker mixtures with the background, so only the
                // maximum shows the text colour itself.
                brightest = std::max(brightest, qRed(p));
            }
        EXPECT_EQ(brightest, enabled ? 0xff : 0x77) << (enabled ? "enabled" : "disabled");
    }
}

TEST(StyleSheets, ApplyingASheetSetsItsUtf8Text)
{
    QWidget w;
    // The two escaped bytes are the UTF-8 form of é. Read as Latin-1 they would become two
    // characters and the comparison would fail.
    applyStyleSheet(&w, GrowString("QLabel { qproperty-text: \"Caf\xc3\xa9\"; }"));
    EXPECT_EQ(w.styleSheet(), QString::fromUtf8("QLabel { qproperty-text: \"Café\"; }"));
}
