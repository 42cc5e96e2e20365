// The panel's items as they paint: where a row's text starts (the mod's current label
// at 30, a file's name at 9), the half-bright text of a pressed row, the plus and star
// areas a paint computes, a header's arrow following its title, and names too long
// for a row ending in an ellipsis before the plus while the plus shows, which no built-in
// preset or effect name needs otherwise.

#include <fstream>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "desktop_only/DMPanelItemHeader.h"
#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/StyleSheets.h"
#include "mods/AdjustmentModList.h"
#include "mods/ImageMod.h"

namespace {

class LabelMod : public ImageMod {
public:
    explicit LabelMod(const char* label) : ImageMod("Named", label) {}
    ImageMod* createInstance() const override { return new LabelMod(labelText.c_str()); }
};

// The item painted over black, without the window background of a test widget.
QImage shot(QWidget& item)
{
    QImage image(item.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    item.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The first and last columns holding a pixel brighter than the limit, or -1.
std::pair<int, int> brightColumns(const QImage& image, int limit)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) > limit) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

int brightest(const QImage& image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qGray(image.pixel(x, y)));
    return most;
}

TEST(DMPanelItem, RowTextStartsAt30ForAModAnd9ForAFileName)
{
    LabelMod mod("Exposure");
    DMPanelItemListButton effect(false, &mod, false, false, nullptr);
    DMPanelItemListButton file(DMString("/some/long/folder/of/photos/x.png"), nullptr);
    struct Case {
        DMPanelItemListButton* row;
        int textX;
    } cases[] = {{&effect, 30}, {&file, 9}};
    for (const Case& c : cases) {
        c.row->resize(192, 36);
        const auto [first, last] = brightColumns(shot(*c.row), 150);
        EXPECT_GE(first, c.textX);
        EXPECT_LE(first, c.textX + 3);
        if (c.row == &file)
            EXPECT_LT(last, 9 + 60) << "only the file name is drawn";
    }
    // The label is read at each paint (in a row wide enough for the longer one).
    effect.resize(400, 36);
    const int before = brightColumns(shot(effect), 150).second;
    mod.labelText = GrowString("Exposure And Much More");
    EXPECT_GT(brightColumns(shot(effect), 150).second, before + 40);
}

TEST(DMPanelItem, APressedRowDrawsItsTextAtHalfOpacity)
{
    LabelMod mod("Contrast");
    DMPanelItemListButton row(false, &mod, true, false, nullptr);
    row.resize(192, 36);
    const int normal = brightest(shot(row));
    row.setDown(true);
    const int pressed = brightest(shot(row));
    EXPECT_GT(normal, 200);
    EXPECT_LT(pressed, 150);
}

TEST(DMPanelItem, PaintingPlacesThePlusAtTheRightAndTheStarAtTheLeft)
{
    LabelMod mod("Grain");
    DMPanelItemListButton row(false, &mod, true, false, nullptr);
    row.resize(192, 36);
    EXPECT_TRUE(row.plusRect.isEmpty()) << "nothing lies in the areas before the first paint";
    shot(row);
    EXPECT_EQ(row.plusRect, QRect(192 - 10 - 18, 9, 18, 18));
    EXPECT_EQ(row.plusHitRect, QRect(192 - 28, 0, 28, 36));
    EXPECT_EQ(row.starRect, QRect(3, 8, 20, 20));
    EXPECT_EQ(row.starRect.right() < 30, true) << "the star area ends before the text";
}

// A row of the panel's width inside a widget carrying the window's base sheet, so it
// draws in the interface font (12-pixel bold Vera).
struct PanelRow {
    explicit PanelRow(const std::string& label, int width = 192) : mod(label.c_str())
    {
        parent.setStyleSheet(QString::fromUtf8(baseStyleSheet().c_str()));
        row = new DMPanelItemListButton(false, &mod, true, false, &parent);
        row->ensurePolished();
        row->resize(width, 36);
    }
    LabelMod mod;
    QWidget parent;
    DMPanelItemListButton* row = nullptr;
};

// The text's bright pixels in the columns before x (the frame's own rim is dimmer).
std::vector<QPoint> textPixelsBefore(const QImage& image, int x)
{
    std::vector<QPoint> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int c = 0; c < std::min(x, image.width()); ++c)
            if (qGray(image.pixel(c, y)) > 120)
                pixels.push_back(QPoint(c, y));
    return pixels;
}

TEST(DMPanelItem, ANameTooLongForTheRowEndsInAnEllipsis)
{
    // At 192 pixels, with no plus showing, the text runs from 30 to at most 182 (10 before
    // the row's end, where the plus would end).
    PanelRow user("My Own Very Long Preset Name For Weddings 1080 x 1350");
    const auto [first, last] = brightColumns(shot(*user.row), 150);
    EXPECT_GE(first, 30);
    EXPECT_LE(last, 182);
    EXPECT_GT(last, 165) << "the name is shortened, not dropped";
    // The ellipsis: three dots on the baseline at the end, nothing above them.
    const QImage image = shot(*user.row);
    int topOfEnd = 36;
    for (int x = last - 10; x <= last; ++x)
        for (int y = 0; y < 36; ++y)
            if (qGray(image.pixel(x, y)) > 150)
                topOfEnd = std::min(topOfEnd, y);
    EXPECT_GE(topOfEnd, 21 - 3) << "the last ten columns hold only dots on the baseline";
}

TEST(DMPanelItem, EveryBuiltInPresetNameShowsWholeInItsRow)
{
    std::ifstream table(std::string(LUMIYO_SOURCE_DIR) + "/resources/presets/DefaultPresets.txt");
    ASSERT_TRUE(table.good());
    std::vector<std::string> names;
    for (std::string line; std::getline(table, line);)
        if (line.rfind("preset ", 0) == 0)
            names.push_back(line.substr(7));
    ASSERT_GT(names.size(), 300u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        PanelRow row(name), wide(name, 600);
        const QImage drawn = shot(*row.row);
        EXPECT_LE(brightColumns(drawn, 150).second, 160);
        // Elided, its text would differ from the same name in a row wide enough for it.
        EXPECT_EQ(textPixelsBefore(drawn, 162), textPixelsBefore(shot(*wide.row), 162));
    }
}

TEST(DMPanelItem, EveryEffectNameShowsWholeUntilThePlusShows)
{
    GrowArray<ImageMod*> effects;
    int32_t starts[kEffectCategoryCount];
    adjustmentModList(effects, starts);
    ASSERT_GT(effects.count, 50);
    for (int i = 0; i < effects.count; ++i) {
        const std::string name = effects[i]->labelText.c_str();
        SCOPED_TRACE(name);
        PanelRow row(name), wide(name, 600);
        // Not hovered: no plus is drawn, and the name runs whole up to 10 pixels before
        // the row's end ("Shadows/Highlights" needs about 135 of the 150 after x 30).
        const QImage drawn = shot(*row.row);
        EXPECT_LE(brightColumns(drawn, 150).second, 192 - 10);
        EXPECT_TRUE(textPixelsBefore(drawn, 190) == textPixelsBefore(shot(*wide.row), 190)) << "elided";
        delete effects[i];
    }
}

TEST(DMPanelItem, ALongNameEndsBeforeThePlusWhileThePlusShows)
{
    PanelRow row("Shadows/Highlights");
    const auto whole = brightColumns(shot(*row.row), 150);
    EXPECT_GT(whole.second, 160) << "the whole name reaches past where the plus starts";
    row.row->hovered = true;
    row.row->plusPixmap = DMPanelItemListButton::PlusDim;
    const QImage drawn = shot(*row.row);
    // The text (at most 255 bright, the dim plus is greyer) ends 4 pixels before the plus
    // at 164, in an ellipsis.
    const auto text = brightColumns(drawn.copy(0, 0, 164, 36), 200);
    EXPECT_GE(text.first, 30);
    EXPECT_LE(text.second, 160);
    EXPECT_GT(text.second, 140);
}

TEST(DMPanelItem, AHeadersArrowFollowsTheEndOfItsTitle)
{
    DMPanelItemHeader shortTitle(GrowString("Masks"), true, nullptr, GrowString(":/img/tools_icon_selectors.png"));
    DMPanelItemHeader longTitle(GrowString("Advanced Color"), true, nullptr,
                                GrowString(":/img/tools_icon_selectors.png"));
    shortTitle.resize(192, 40);
    longTitle.resize(192, 40);
    // Background, title and arrow are all dim; anything above the header face counts,
    // inside the face's rim.
    const int face = qGray(shot(shortTitle).pixel(100, 20));
    const QRect inside(0, 6, 192 - 8, 28);
    const int shortEnd = brightColumns(shot(shortTitle).copy(inside), face + 12).second;
    const int longEnd = brightColumns(shot(longTitle).copy(inside), face + 12).second;
    EXPECT_LT(shortEnd, 192 - 60);
    EXPECT_GT(longEnd, shortEnd + 40);
    EXPECT_FALSE(shortTitle.icon.isNull());
    EXPECT_EQ(shortTitle.icon.devicePixelRatio(), 2.0);
}

}  // namespace
