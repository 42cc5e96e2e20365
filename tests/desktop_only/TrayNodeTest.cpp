// A tray tile: its size and buttons by kind, the frame picture for each kind and state,
// the caption's fading, its own buttons, and a caption word too wide for the tile ending
// in an ellipsis instead of being cut at both sides.

#include <algorithm>
#include <ostream>
#include <utility>

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayNode.h"
#include "desktop_only/TrayNodeLabel.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/tone_color/ImageModExposure.h"
#include "tests/support/TrayFixture.h"

using namespace testsupport;

namespace {

// Builds single tray tiles with no tray around them and checks what they show and which signals
// they send. A table with one mod per tile kind feeds the layout and frame test, while the click
// tests send mouse events and read back mod flags, button states and signal counts. The caption
// test draws a label into an image and measures its lit pixels. A tile is given true with a newly
// allocated mod and false with a mod on the test's stack, which the tile must not delete.
struct KindCase {
    const char* what;
    ImageMod* (*make)();
    int kind;
    int width;
    const char* frame;
    const char* selectedFrame;
};

// GoogleTest prints a parameter through this operator; without it a failing case would be listed
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const KindCase& c)
{
    return os << c.what;
}

// Each row holds a function that makes the mod, so a test run gets a fresh one. The casts give
// each lambda the exact return type ImageMod*, without which it would not convert to the function
// pointer in the struct.
const KindCase kKinds[] = {
    {"plain", [] { return static_cast<ImageMod*>(new ImageModExposure()); }, TrayNode::PlainTile, 92,
     ":/img/traynode.png", ":/img/traynodesel.png"},
    {"camera", [] { return static_cast<ImageMod*>(new TestCameraStyle()); }, TrayNode::CameraTile, 92,
     ":/img/traynode_camera.png", ":/img/traynodesel.png"},
    {"selector", [] { return static_cast<ImageMod*>(new ImageModGradientSelector()); }, TrayNode::SelectorTile, 99,
     ":/img/traynode_selector.png", ":/img/traynode_selector_sel.png"},
    {"nested", [] { return static_cast<ImageMod*>(new ImageModCompound(GrowString("Looks"))); },
     TrayNode::NestedTile, 100, ":/img/traynode_combo.png", ":/img/traynodesel_combo.png"},
};

class TrayNodeKinds : public testing::TestWithParam<KindCase> {};

TEST_P(TrayNodeKinds, SizeButtonsAndFrames)
{
    const KindCase& c = GetParam();
    TrayNode tile(c.make(), true, nullptr);
    EXPECT_EQ(tile.tileKind(), c.kind);
    EXPECT_EQ(tile.size(), QSize(c.width, 65));
    // Width beyond the 92-pixel face becomes right margin, and the caption shifts by half of it in
    // whole pixels. The selector tile has 99 - 92 = 7 as margin and 3 as shift; the nested tile
    // has 8 and 4.
    EXPECT_EQ(tile.contentsMargins(), QMargins(0, 0, c.width - 92, 0));
    EXPECT_EQ(tile.captionLabel()->xShift(), (c.width - 92) / 2);
    // The buttons: close at the left, pin and disable at the right of the face.
    EXPECT_EQ(tile.closeButton()->geometry(), QRect(7, 8, 13, 13));
    // The button places are the same numbers for all four kinds, because the extra width lies to
    // the right of the face.
    EXPECT_EQ(tile.disableButton()->geometry(), QRect(71, 8, 13, 13));
    EXPECT_EQ(tile.pinButton()->geometry(), QRect(56, 8, 13, 13));

    const QString plain = tile.backgroundLabel()->styleSheet();
    // Only the start is compared here since more rules follow in the unselected sheet; the
    // selected sheet below is compared whole.
    EXPECT_TRUE(plain.startsWith("QWidget {border-image: url(" + QString(c.frame) + ") 20 40 20 40;")) << c.what;
    EXPECT_TRUE(plain.contains("color:#000000;"));
    EXPECT_EQ(tile.captionLabel()->textColor(), QColor(Qt::black));
    tile.setSelected(true);
    // Selection is written through to the mod as well as shown by the tile.
    EXPECT_TRUE(tile.mod()->selected);
    EXPECT_EQ(tile.backgroundLabel()->styleSheet(),
              "border-image: url(" + QString(c.selectedFrame) + ") 20 40 20 40;color:#ffffff;background:none;");
    EXPECT_EQ(tile.captionLabel()->textColor(), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TrayNodeKinds, testing::ValuesIn(kKinds));

// A mod that refuses both removal and disabling. createInstance returns the same class, so an
// instance made through it refuses too.
class FixedMod : public ImageModExposure {
public:
    bool canRemove() const override { return false; }
    bool canDisable() const override { return false; }
    ImageMod* createInstance() const override { return new FixedMod(); }
};

TEST(TrayNode, ButtonsAMayNotUseAreHidden)
{
    TrayNode tile(new FixedMod(), true, nullptr);
    // isHidden reads the button's own state, while isVisible also depends on the tile being on
    // screen, which this test does not arrange.
    EXPECT_TRUE(tile.closeButton()->isHidden());
    EXPECT_TRUE(tile.disableButton()->isHidden());
    EXPECT_FALSE(tile.pinButton()->isHidden());
}

TEST(TrayNode, TheDisableButtonFadesTheCaptionAndTellsBeforeAndAfter)
{
    // The mod is declared before the tile so that it is destroyed after it; the tile points to it
    // for its whole life.
    ImageModExposure mod;
    TrayNode tile(&mod, false, nullptr);
    tile.show();
    EXPECT_EQ(tile.captionLabel()->caption(), GrowString("Exposure"));
    EXPECT_TRUE(tile.disableButton()->styleSheet().contains("traynodedisablebuttonhigh.png"));
    bool enabledWhenTold = false;
    // The flag is copied at the moment of the signal. True afterwards proves that the signal came
    // before the mod was switched off, and the starting value of false makes a signal that never
    // came fail as well.
    QObject::connect(&tile, &TrayNode::nodeEnabledWillChange, [&] { enabledWhenTold = mod.enabled; });
    QSignalSpy after(&tile, &TrayNode::nodeEnabledChanged);

    QTest::mouseClick(tile.disableButton(), Qt::LeftButton);
    EXPECT_TRUE(enabledWhenTold);
    EXPECT_EQ(after.count(), 1);
    EXPECT_FALSE(mod.enabled);
    // Checked means disabled, so the button's state is the opposite of mod.enabled.
    EXPECT_TRUE(tile.disableButton()->isChecked());
    EXPECT_EQ(tile.captionLabel()->captionOpacity(), 0.2f);
    // No hover picture while the effect is off.
    EXPECT_FALSE(tile.disableButton()->styleSheet().contains("hover"));

    QTest::mouseClick(tile.disableButton(), Qt::LeftButton);
    EXPECT_TRUE(mod.enabled);
    EXPECT_FALSE(tile.disableButton()->isChecked());
    EXPECT_EQ(tile.captionLabel()->captionOpacity(), 1.0f);
}

TEST(TrayNode, ThePinButtonTogglesThePinWithoutASignal)
{
    ImageModExposure mod;
    TrayNode tile(&mod, false, nullptr);
    tile.show();
    // Only this signal is counted, so the test says nothing about others a pin click might send.
    QSignalSpy before(&tile, &TrayNode::nodeEnabledWillChange);
    QTest::mouseClick(tile.pinButton(), Qt::LeftButton);
    EXPECT_TRUE(mod.pinned);
    EXPECT_TRUE(tile.pinButton()->isChecked());
    EXPECT_FALSE(tile.pinButton()->styleSheet().contains("hover"));
    QTest::mouseClick(tile.pinButton(), Qt::LeftButton);
    EXPECT_FALSE(mod.pinned);
    EXPECT_TRUE(tile.pinButton()->styleSheet().contains("traynodepinbuttonhigh.png"));
    EXPECT_EQ(before.count(), 0);
}

TEST(TrayNode, PressesAndClicksBecomeTheTilesSignals)
{
    ImageModExposure mod;
    TrayNode tile(&mod, false, nullptr);
    tile.show();
    QSignalSpy pressed(&tile, &TrayNode::nodePressed);
    QSignalSpy released(&tile, &TrayNode::nodeReleased);
    QSignalSpy right(&tile, &TrayNode::nodeRightClicked);
    QSignalSpy twice(&tile, &TrayNode::nodeDoubleClicked);
    QSignalSpy closing(&tile, &TrayNode::nodeCloseRequested);

    // Shift is held for the press but not for the release, so the stored modifiers and point must
    // come from the press.
    QTest::mousePress(&tile, Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 40));
    EXPECT_EQ(tile.pressModifiers(), Qt::ShiftModifier);
    EXPECT_EQ(tile.pressPoint(), QPoint(40, 40));
    QTest::mouseRelease(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mousePress(&tile, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseDClick(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseClick(tile.closeButton(), Qt::LeftButton);
    // The right press and the double click do not count as nodePressed, and the click on the close
    // button does not reach the tile as a press.
    EXPECT_EQ(pressed.count(), 1);
    // Only a lower bound, because the number of releases belonging to the double click is left
    // open.
    EXPECT_GE(released.count(), 1);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(twice.count(), 1);
    EXPECT_EQ(closing.count(), 1);
}

TEST(TrayNode, RefreshTakesTheLabelAndTheStateAgain)
{
    ImageModExposure mod;
    TrayNode tile(&mod, false, nullptr);
    mod.labelText = "Brighter";
    mod.enabled = false;
    mod.pinned = true;
    // The fields above were written directly on the mod, which tells the tile nothing; refresh is
    // what reads them again.
    tile.refresh();
    EXPECT_EQ(tile.captionLabel()->caption(), GrowString("Brighter"));
    EXPECT_TRUE(tile.disableButton()->isChecked());
    EXPECT_TRUE(tile.pinButton()->isChecked());
}

// The caption's white text on black in the interface font (12-pixel Vera).
QImage captionShot(const char* text)
{
    QWidget parent;
    parent.setStyleSheet(QString::fromUtf8(baseStyleSheet().c_str()));
    auto* label = new TrayNodeLabel(&parent);
    label->resize(92, 65);
    // A style sheet's font is applied when a widget is polished, normally at its first show. This
    // label is never shown, so it is polished by hand before the caption is set.
    label->ensurePolished();
    label->setTextColor(Qt::white);
    label->setCaption(GrowString(text));
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // DrawChildren alone leaves out the window background, which would otherwise be painted over
    // the black fill.
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The first and last columns the text reaches, and the top and bottom rows of its last
// five columns.
struct Extent {
    // The starting values mean that nothing was found. A blank picture keeps first at -1, which
    // the tests catch by asking for at least 10.
    int first = -1, last = -1, endTop = 1000, endBottom = -1;
};

Extent extentOf(const QImage& image)
{
    Extent e;
    // The threshold ignores the faint edge pixels of smoothed text.
    const auto lit = [&](int x, int y) { return qGray(image.pixel(x, y)) > 100; };
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (lit(x, y)) {
                // Columns are visited from left to right, so the first hit fixes the start and
                // each later hit moves the end.
                if (e.first < 0)
                    e.first = x;
                e.last = x;
            }
    // For a last column of 81 this covers 77 to 81; max keeps the range inside the image when the
    // text ends near the left edge.
    for (int x = std::max(0, e.last - 4); x <= e.last && e.last >= 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (lit(x, y)) {
                e.endTop = std::min(e.endTop, y);
                e.endBottom = std::max(e.endBottom, y);
            }
    return e;
}

TEST(TrayNode, ACaptionWordWiderThanTheTileEndsInAnEllipsis)
{
    // "Temperature" is 76 pixels wide; the caption has 72, from x 10 to 81. Cut, its last
    // columns would hold the tall strokes of letters; elided, only the dots' two rows.
    const Extent cut = extentOf(captionShot("Temperature"));
    EXPECT_GE(cut.first, 10);
    EXPECT_LE(cut.last, 81);
    EXPECT_GT(cut.last - cut.first, 55) << "the word is shortened, not dropped";
    EXPECT_LE(cut.endBottom - cut.endTop, 2) << "it ends in an ellipsis";
    // A word that fits keeps its last letter ("Saturation" ends in the n's full height),
    // and so does one that wraps after its slash ("Highlights" ends in an s).
    for (const char* text : {"Saturation", "Shadows/Highlights"}) {
        SCOPED_TRACE(text);
        const Extent whole = extentOf(captionShot(text));
        // The last five columns of a whole letter span at least seven rows, against three at most
        // for the dots above.
        EXPECT_GE(whole.endBottom - whole.endTop, 6);
        EXPECT_GE(whole.first, 10);
        EXPECT_LE(whole.last, 81);
        // 46 is the middle of the 92-pixel label. Text from 10 to 81 gives 91 / 2 = 45, within the
        // tolerance of 2.
        EXPECT_NEAR((whole.first + whole.last) / 2, 46, 2);
    }
}

}  // namespace
