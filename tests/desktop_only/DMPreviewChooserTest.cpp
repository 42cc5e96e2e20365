// The preset Quicklook grid: where sections and thumbnails go, which adjustments every
// thumbnail starts from, which thumbnails render and give their pictures back, and
// what a click, the collapse buttons and Escape do.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "desktop_only/DMImageWithProcessing.h"
#include "desktop_only/DMPreviewChooser.h"
#include "desktop_only/DMPushButton.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"
#include "mods/ImageModCompound.h"
#include "mods/tone_color/ImageModExposure.h"
#include "tests/support/TrayFixture.h"
#include "tests/support/ViewerSupport.h"

using testsupport::OddMod;

namespace {

// A 600 x 400 photo of two gradients, so every exposure gives another picture.
FloatImage testPhoto()
{
    // Red climbs with x and green with y, while blue stays at 128. The divisors are the last
    // column and row, so x = 599 gives exactly 255. At 600 x 400 the photo has the same 3:2 shape
    // as the 300 x 200 cells the layout tests expect.
    FloatImage photo(600, 400, 3);
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            float* p = photo.pixelAt(x, y);
            p[0] = float(x) * 255.0f / 599.0f;
            p[1] = float(y) * 255.0f / 399.0f;
            p[2] = 128.0f;
        }
    return photo;
}

// Presets and sections as the panel hands them over; owns the presets.
struct Library {
    // The sections below hold raw pointers to these presets. A growing vector moves only the
    // unique_ptrs, not the presets they own, so the pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<ImageMod>> presets;
    GrowArray<PanelSection> sections;

    // Adds to whatever sections are already there, so a test calls it in display order, before
    // open(). Presets are numbered through all sections: after sections of 3 and 2, preset 3 is
    // the first of the second one.
    void section(const char* name, int count, bool expanded = true)
    {
        PanelSection s;
        s.name = name;
        s.expanded = expanded;
        for (int i = 0; i < count; ++i) {
            const std::string label = std::string(name) + " " + std::to_string(i);
            // The exposure follows the number of presets made so far in the whole library, not i.
            // It runs from 0.8 in steps of 0.05 to 1.35 and starts again at the thirteenth preset,
            // so neighbours differ even across a section border.
            auto* exposure = new ImageModExposure(0.8f + 0.05f * float(presets.size() % 12));
            presets.emplace_back(testsupport::group(label.c_str(), {exposure}));
            s.mods.push(presets.back().get());
        }
        sections.push(s);
    }
};

class DMPreviewChooserTest : public testing::Test {
protected:
    // The size is set before populate, so the positions the tests read belong to that width. The
    // closing 1 is the number that comes back as the first argument of sectionEnabled. No events
    // are run here, so a test that needs pictures has to wait for allSettled().
    void open(int width, int height, bool append = false, const GrowArray<ImageMod*>& base = GrowArray<ImageMod*>())
    {
        chooser.resize(width, height);
        chooser.show();
        chooser.populate(&photo, library.sections, base, append, 1);
    }
    // A condition to poll with runEventsUntil. Idle counts as settled just like Done, because
    // thumbnails far from the view are meant to stay idle.
    bool allSettled()
    {
        for (int i = 0; i < chooser.entries.count; ++i) {
            const int state = chooser.entries[i].thumbnail->state();
            if (state == DMImageWithProcessing::Processing || state == DMImageWithProcessing::Stopping)
                return false;
        }
        // With the recheck timer still running the grid is not at rest, even if no thumbnail is
        // processing at this moment.
        return !chooser.recheckTimer->isActive();
    }
    // The index runs through all sections in order, and thumbnails of closed sections count too.
    DMImageWithProcessing* thumb(int i) { return chooser.entries[i].thumbnail; }
    // Gives the point in the chooser's own coordinates, scroll offset included, since the tests
    // send their presses to the chooser and not to the thumbnail.
    QPoint centreOf(QWidget* w) { return w->mapTo(&chooser, w->rect().center()); }

    // Members are destroyed in reverse order, so the chooser goes first, while the photo and the
    // presets it was given pointers to still exist.
    FloatImage photo = testPhoto();
    Library library;
    DMPreviewChooser chooser{nullptr};
};

}  // namespace

// ---- layout ----

TEST_F(DMPreviewChooserTest, AnEmptySectionGetsNoTitleNoMenuItemAndTakesNoRoom)
{
    library.section("First", 2);
    library.section("Empty", 0);
    library.section("Last", 1);
    open(1400, 900);
    // The empty section keeps its place in the list, so section indices still match the library.
    // The menu has no such gap: its second action belongs to the third section here.
    ASSERT_EQ(chooser.sections.count, 3);
    EXPECT_TRUE(chooser.sections[1].titleLabel->isHidden());
    EXPECT_TRUE(chooser.sections[1].iconLabel->isHidden());
    EXPECT_TRUE(chooser.sections[1].collapseButton->isHidden());
    EXPECT_EQ(chooser.sectionMenu->actions().size(), 2);

    // "Last" sits where it sits without the empty section.
    const int lastTitleY = chooser.sections[2].titleLabel->y();
    // A second chooser of the same size, filled with the same sections minus the empty one, serves
    // as the yardstick. It is never shown, as its positions can be read right after populate.
    DMPreviewChooser without(nullptr);
    without.resize(1400, 900);
    Library two;
    two.section("First", 2);
    two.section("Last", 1);
    without.populate(&photo, two.sections, GrowArray<ImageMod*>(), false, 1);
    EXPECT_EQ(without.sections[1].titleLabel->y(), lastTitleY);
    EXPECT_EQ(chooser.content->height(), without.content->height());
}

TEST_F(DMPreviewChooserTest, ThumbnailsFillCentredRowsUnderTheirTitle)
{
    library.section("Looks", 5);
    open(1400, 900);
    // 300 x 200 cells with 24 between them: four fit in 1400 with the margins, centred.
    const int left = (1400 - (4 * 324 - 24)) / 2;
    // The first row starts below the top margin of 30, the title's own height and a gap of 28. The
    // title height depends on the font, so it is read from the label.
    const int rowTop = 30 + chooser.sections[0].titleLabel->height() + 28;
    // Four columns take 4 * 324 - 24 = 1272, which leaves (1400 - 1272) / 2 = 64 on the left, so
    // the columns start at 64, 388, 712 and 1036. The -1 marks a y that the loop skips; it depends
    // on the caption height and is checked after the loop.
    const QPoint expected[] = {{left, rowTop},       {left + 324, rowTop}, {left + 648, rowTop},
                               {left + 972, rowTop}, {left, -1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(thumb(i)->size(), QSize(300, 200)) << i;
        EXPECT_EQ(thumb(i)->x(), expected[i].x()) << i;
        if (expected[i].y() >= 0)
            EXPECT_EQ(thumb(i)->y(), expected[i].y()) << i;
        // The caption starts 7 below the 200 high thumbnail, hence 207.
        EXPECT_EQ(chooser.entries[i].caption->pos(), thumb(i)->pos() + QPoint(0, 207)) << i;
        EXPECT_EQ(chooser.entries[i].caption->width(), 300) << i;
    }
    // The fifth wraps under the first captions.
    EXPECT_EQ(thumb(4)->y(), chooser.entries[0].caption->y() + chooser.entries[0].caption->height() + 22);
    // The title lines up with the first column at 64, so it shifts with the centring too.
    EXPECT_EQ(chooser.sections[0].titleLabel->pos(), QPoint(left, 30));
}

TEST_F(DMPreviewChooserTest, ANarrowChooserKeepsOneColumnStartingUnderTheTitle)
{
    library.section("Looks", 3);
    open(250, 900);
    const int rowTop = 30 + chooser.sections[0].titleLabel->height() + 28;
    // One 300 wide cell does not fit in 250, and centring it would give a negative x of -25. The
    // column is expected at the left margin of 30 instead.
    EXPECT_EQ(thumb(0)->pos(), QPoint(30, rowTop));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(thumb(i)->x(), 30) << i;
        // More than the thumbnail's 200, because the caption of the one above has to fit in
        // between.
        EXPECT_GT(thumb(i)->y(), thumb(i - 1)->y() + 200) << i;
    }
}

TEST_F(DMPreviewChooserTest, ALongCaptionIsElidedToTheThumbnailWidth)
{
    library.section("Looks", 1);
    // The label has to change before open(), since the caption is read straight after populate.
    library.presets[0]->labelText = "A very long preset name that cannot possibly fit under one thumbnail";
    open(1400, 900);
    const QLabel* caption = chooser.entries[0].caption;
    EXPECT_EQ(caption->width(), 300);
    EXPECT_TRUE(caption->text().endsWith(QChar(0x2026))) << caption->text().toStdString();
    // Measured with the caption's own font, so the limit holds for the shortened text with its
    // ellipsis, whatever font the platform picks.
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), 300);
}

// ---- what every thumbnail starts from ----

struct BaseCase {
    bool append;
    const char* expected;  // the render base's labels
};

std::ostream& operator<<(std::ostream& os, const BaseCase& c)
{
    return os << (c.append ? "append" : "replace");
}

class DMPreviewChooserBaseTest : public DMPreviewChooserTest, public testing::WithParamInterface<BaseCase> {};

// The tray mixes every kind on purpose. When replacing, the unpinned "Border" and "Loose" drop
// out; when appending, they stay. "Pinned Crop" is missing both times although it is pinned. The
// result is not in tray order either: "Border" goes in first but is expected after "Pinned" and
// "Loose".
TEST_P(DMPreviewChooserBaseTest, OnlyPinnedAdjustmentsUnlessAppendingAndNeverTheCrop)
{
    library.section("Looks", 1);
    std::vector<std::unique_ptr<ImageMod>> tray;
    // Hands the adjustment to the tray, which owns it until the test ends. The base list gets only
    // raw pointers, so the comparison with the clones at the end still has live originals.
    const auto add = [&](ImageMod* mod, bool pinned) {
        mod->pinned = pinned;
        tray.emplace_back(mod);
    };
    add(new OddMod("Border", 2, {RoleBorder}), false);
    add(new OddMod("Pinned", 1), true);
    add(new OddMod("Loose", 1), false);
    add(new OddMod("Pinned Crop", 0, {RoleCrop}), true);
    add(new OddMod("Pinned Border", 2, {RoleBorder}), true);
    GrowArray<ImageMod*> base;
    for (const auto& m : tray)
        base.push(m.get());
    open(1400, 900, GetParam().append, base);
    EXPECT_EQ(testsupport::labelsOf(chooser.baseMods), GetParam().expected);
    // Clones: the tray may change while the grid is open.
    for (int i = 0; i < chooser.baseMods.count; ++i)
        for (const auto& m : tray)
            EXPECT_NE(chooser.baseMods[i], m.get());
}

INSTANTIATE_TEST_SUITE_P(Cases, DMPreviewChooserBaseTest,
                         testing::Values(BaseCase{false, "Pinned|Pinned Border"},
                                         BaseCase{true, "Pinned|Loose|Border|Pinned Border"}));

// ---- rendering near the view ----

TEST_F(DMPreviewChooserTest, OnlyThumbnailsNearTheViewRenderAndScrolledAwayOnesGiveTheirPicturesBack)
{
    library.section("Looks", 40);  // ten rows of four, about 2500 pixels
    open(1400, 600);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return allSettled(); }));
    ASSERT_FALSE(chooser.scrollBar->isHidden());
    // Adding the content's y, which turns negative on scrolling, gives the top as seen in the
    // view. A thumbnail counts as near if some part lies within 150 above or below the 600 high
    // view: at top = -350 its lower edge is at -150 and it is just out. The offset is read on each
    // call, so the same check serves after scrolling.
    const auto near = [&](int i) {
        const int top = thumb(i)->y() + chooser.content->y();
        return top + thumb(i)->height() > -150 && top < 600 + 150;
    };
    int rendered = 0;
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(thumb(i)->state(), near(i) ? DMImageWithProcessing::Done : DMImageWithProcessing::Idle) << i;
        rendered += thumb(i)->state() == DMImageWithProcessing::Done;
    }
    // These two bounds keep the loop above from passing for the wrong reason, with no thumbnail
    // near the view or with nearly all of them near.
    EXPECT_GT(rendered, 0);
    EXPECT_LT(rendered, 20);
    EXPECT_FALSE(thumb(0)->displayImage().isNull());
    EXPECT_EQ(thumb(0)->displayImage().size(), QSize(300, 200));

    // To the end: the top rows are released, the last ones render.
    chooser.scrollBar->setPosition(chooser.scrollBar->maximum(), true);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return allSettled(); }));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(thumb(i)->state(), near(i) ? DMImageWithProcessing::Done : DMImageWithProcessing::Idle) << i;
    // The idle state alone would not show that the memory is given back, so the picture itself
    // must be null.
    EXPECT_TRUE(thumb(0)->displayImage().isNull());
    EXPECT_FALSE(thumb(39)->displayImage().isNull());
}

TEST_F(DMPreviewChooserTest, EachPresetGivesItsOwnPicture)
{
    library.section("Looks", 3);
    open(1400, 900);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return allSettled(); }));
    // The three presets have exposures 0.8, 0.85 and 0.9 on the same photo. QImage compares by
    // content, so the checks below fail if two thumbnails were given the same result.
    const QImage a = thumb(0)->displayImage();
    const QImage b = thumb(1)->displayImage();
    const QImage c = thumb(2)->displayImage();
    ASSERT_FALSE(a.isNull());
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    // Not black: the photo is in there.
    EXPECT_GT(qGray(a.pixel(150, 100)), 20);
}

// ---- sections ----

TEST_F(DMPreviewChooserTest, ClosingASectionReleasesItsPicturesAndTellsThePanelAndOpeningItRendersThemAgain)
{
    // Thumbnails 0 to 2 belong to "Looks", 3 and 4 to "More". The indices stay the same while a
    // section is closed.
    library.section("Looks", 3);
    library.section("More", 2);
    open(1400, 1200);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return allSettled(); }));
    ASSERT_EQ(thumb(0)->state(), DMImageWithProcessing::Done);
    const int moreTitleOpen = chooser.sections[1].titleLabel->y();
    // Made after open(), so it counts only what the clicks cause.
    QSignalSpy enabled(&chooser, &DMPreviewChooser::sectionEnabled);

    QTest::mouseClick(chooser.sections[0].collapseButton, Qt::LeftButton);
    ASSERT_EQ(enabled.count(), 1);
    // The signal carries the number given to populate, the section's name and its new state, in
    // that order.
    EXPECT_EQ(enabled[0][0].toInt(), 1);
    EXPECT_EQ(std::string(enabled[0][1].value<GrowString>().c_str()), "Looks");
    EXPECT_FALSE(enabled[0][2].toBool());
    EXPECT_FALSE(chooser.sections[0].open);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return allSettled(); }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(thumb(i)->isHidden()) << i;
        EXPECT_TRUE(chooser.entries[i].caption->isHidden()) << i;
        EXPECT_EQ(thumb(i)->state(), DMImageWithProcessing::Idle) << i;
        EXPECT_TRUE(thumb(i)->displayImage().isNull()) << i;
    }
    // The title stays, with the closed picture; the next section moves up under it.
    EXPECT_FALSE(chooser.sections[0].titleLabel->isHidden());
    // QPixmap has no equality operator, so both sides are compared as images.
    EXPECT_EQ(chooser.sections[0].iconLabel->pixmap()->toImage(), chooser.closedIcon.toImage());
    // A closed section still takes its title and the gap of 28 below it; the next title follows 4
    // further down, with no row in between.
    EXPECT_EQ(chooser.sections[1].titleLabel->y(),
              30 + chooser.sections[0].titleLabel->height() + 28 + 4);
    EXPECT_LT(chooser.sections[1].titleLabel->y(), moreTitleOpen);
    // The other section only moved, so its finished picture must survive the collapse.
    EXPECT_EQ(thumb(3)->state(), DMImageWithProcessing::Done);

    QTest::mouseClick(chooser.sections[0].collapseButton, Qt::LeftButton);
    ASSERT_EQ(enabled.count(), 2);
    EXPECT_TRUE(enabled[1][2].toBool());
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return allSettled(); }));
    EXPECT_EQ(thumb(0)->state(), DMImageWithProcessing::Done);
    EXPECT_EQ(chooser.sections[1].titleLabel->y(), moreTitleOpen);
}

TEST_F(DMPreviewChooserTest, TheSectionMenuOpensAClosedSectionAndScrollsToIt)
{
    // The entries are 0 to 11, 12 to 15 and 16 to 27. The long last section leaves enough content
    // below "Closed" for its title to be scrolled to the top of the view.
    library.section("Looks", 12);
    library.section("Closed", 4, false);
    library.section("Tail", 12);
    open(1400, 600);
    EXPECT_TRUE(thumb(12)->isHidden());
    QSignalSpy enabled(&chooser, &DMPreviewChooser::sectionEnabled);
    // No section is empty here, so action 1 is section 1. Triggering the action directly avoids
    // opening the menu, which would wait for input.
    chooser.sectionMenu->actions().at(1)->trigger();
    EXPECT_TRUE(chooser.sections[1].open);
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_TRUE(enabled[0][2].toBool());
    EXPECT_FALSE(thumb(12)->isHidden());
    // The title ends up 30 below the top of the view, the same margin the first title has when
    // nothing is scrolled.
    EXPECT_EQ(chooser.sections[1].titleLabel->y() + chooser.content->y(), 30);
}

// ---- choosing and closing ----

TEST_F(DMPreviewChooserTest, AThumbnailWithoutItsPictureYetIsStillChosenByAClick)
{
    library.section("Looks", 6);
    open(1400, 900);
    // Only the first has been started; the third has no picture.
    ASSERT_EQ(thumb(2)->state(), DMImageWithProcessing::Idle);
    QSignalSpy chosen(&chooser, &DMPreviewChooser::previewChosen);
    // The press alone chooses, with no release needed.
    QTest::mousePress(&chooser, Qt::LeftButton, Qt::NoModifier, centreOf(thumb(2)));
    ASSERT_EQ(chosen.count(), 1);
    // The signal hands out the library's own preset and not a clone, so it stays usable after the
    // chooser has emptied its entries.
    EXPECT_EQ(chosen[0][0].value<ImageMod*>(), library.presets[2].get());
    EXPECT_FALSE(chosen[0][1].toBool());
    EXPECT_TRUE(chooser.isHidden());
    EXPECT_EQ(chooser.entries.count, 0);
    EXPECT_EQ(chooser.pipeline, nullptr);
}

struct MissCase {
    const char* where;
    // Kept as an int and turned back into a Qt::MouseButton where the press is sent.
    int button;  // Qt::MouseButton
};

std::ostream& operator<<(std::ostream& os, const MissCase& c)
{
    return os << c.where << (c.button == Qt::LeftButton ? " left" : " right");
}

class DMPreviewChooserMissTest : public DMPreviewChooserTest, public testing::WithParamInterface<MissCase> {};

TEST_P(DMPreviewChooserMissTest, PressesOffTheThumbnailsChooseNothing)
{
    library.section("Looks", 6);
    open(1400, 900);
    QSignalSpy chosen(&chooser, &DMPreviewChooser::previewChosen);
    const std::string where = GetParam().where;
    // The "thumbnail" case matches none of the names below and keeps this point, so there only the
    // right button makes it a miss.
    QPoint at = centreOf(thumb(0));
    // 300 + 12 is the middle of the 24 wide gap between two columns. The margin case at x = 10
    // lies left of the first column, which starts at 64.
    if (where == "between")
        at = QPoint(thumb(0)->x() + 300 + 12, thumb(0)->y() + 100);
    else if (where == "caption")
        at = centreOf(chooser.entries[0].caption);
    else if (where == "margin")
        at = QPoint(10, 500);
    QTest::mousePress(&chooser, Qt::MouseButton(GetParam().button), Qt::NoModifier, at);
    EXPECT_EQ(chosen.count(), 0);
    // Closing would have emptied the entries, so six of them also show that the chooser stayed
    // open.
    EXPECT_EQ(chooser.entries.count, 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, DMPreviewChooserMissTest,
                         testing::Values(MissCase{"between", Qt::LeftButton}, MissCase{"caption", Qt::LeftButton},
                                         MissCase{"margin", Qt::LeftButton}, MissCase{"thumbnail", Qt::RightButton}));

TEST_F(DMPreviewChooserTest, EscapeAndTheCloseButtonCloseWithoutChoosing)
{
    library.section("Looks", 6);
    // Both ways run on the same chooser, so the second pass also shows that it can be filled again
    // after a close.
    for (int way = 0; way < 2; ++way) {
        open(1400, 900, true);
        QSignalSpy chosen(&chooser, &DMPreviewChooser::previewChosen);
        if (way == 0)
            QTest::keyClick(&chooser, Qt::Key_Escape);
        else
            QTest::mouseClick(chooser.closeButton, Qt::LeftButton);
        EXPECT_EQ(chosen.count(), 0) << way;
        EXPECT_TRUE(chooser.isHidden()) << way;
        EXPECT_EQ(chooser.entries.count, 0) << way;
        EXPECT_EQ(chooser.baseImage, nullptr) << way;
    }
}

TEST_F(DMPreviewChooserTest, PopulatingAgainWhileThumbnailsRenderStartsOver)
{
    library.section("Looks", 8);
    open(1400, 900);
    // Gives rendering a chance to begin, so the second open() arrives in the middle of it. That
    // call passes append as true, and the check that follows shows that the new value took over.
    QCoreApplication::processEvents();
    open(1400, 900, true);
    EXPECT_TRUE(chooser.append);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return allSettled(); }));
    EXPECT_EQ(thumb(0)->state(), DMImageWithProcessing::Done);
}
