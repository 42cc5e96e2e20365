// The Files Quicklook grid: its cells and layout, the renderer that fills the cells near
// the view and lets far ones go, choosing, closing, and the current adjustments applied
// to every cell through copies of them.

#include "desktop_only/DMPreviewChooserNew.h"

#include <functional>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/ChooserThumb.h"
#include "desktop_only/DMPushButton.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/support/QuicklookFolder.h"

using testsupport::writePicture;

namespace {

class DMPreviewChooserNewTest : public ::testing::Test, public testsupport::QuicklookFolder {
protected:
    void SetUp() override { chooser = std::make_unique<DMPreviewChooserNew>(nullptr); }
    void TearDown() override { chooser.reset(); }

    void open(const GrowArray<ImageMod*>& mods = GrowArray<ImageMod*>(), int width = 700, int height = 400)
    {
        show();
        chooser->resize(width, height);
        chooser->populate(&model, mods);
        chooser->show();
    }
    bool hasPicture(size_t i) const { return chooser->cells[i]->hasPicture; }
    // Waits (running the event loop) until the condition holds, for at most 5 s.
    static bool eventually(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > 5000)
                return false;
            QTest::qWait(5);
        }
        return true;
    }
    // Waits until cells 0 .. n-1 have their pictures.
    bool picturesArrive(size_t n)
    {
        return eventually([&] {
            for (size_t i = 0; i < n; ++i)
                if (i >= chooser->cells.size() || !hasPicture(i))
                    return false;
            return true;
        });
    }
    QPoint centreOf(size_t i) const
    {
        ChooserThumb* cell = chooser->cells[i];
        return cell->mapTo(chooser.get(), cell->rect().center());
    }

    std::unique_ptr<DMPreviewChooserNew> chooser;
};

}  // namespace

TEST_F(DMPreviewChooserNewTest, AnEmptyFolderShowsOnlyTheCloseButton)
{
    open();
    EXPECT_TRUE(chooser->cells.empty());
    EXPECT_FALSE(chooser->scrollBar->isVisible());
    EXPECT_TRUE(chooser->closeButton->isVisible());
    EXPECT_EQ(chooser->closeButton->geometry(), QRect(7, 7, 18, 18));
    EXPECT_EQ(chooser->contentWidget->height(), 30);
    EXPECT_EQ(chooser->backgroundLabel->geometry(), QRect(0, 0, 700, 400));
}

TEST_F(DMPreviewChooserNewTest, CellsRunInCentredRowsAndScrollWhenTheyDoNotFit)
{
    for (int i = 0; i < 5; ++i)
        writePicture(photo("p" + std::to_string(i) + ".jpg"), 40, 20);
    open();
    ASSERT_EQ(chooser->cells.size(), 5u);
    const int h = chooser->cells[0]->height();
    EXPECT_EQ(chooser->cells[0]->width(), 300);
    EXPECT_EQ(h, 300 + chooser->cells[0]->caption->height() + 7);
    // Two cells fit in 700: occupied 30 .. 654, shifted by trunc((700 - 654 + 30) / 2 - 30) = 8.
    const QPoint expected[] = {{38, 30}, {362, 30}, {38, 30 + h + 22}, {362, 30 + h + 22}, {38, 30 + 2 * (h + 22)}};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(chooser->cells[i]->pos(), expected[i]) << i;
    const int contentHeight = 30 + 2 * (h + 22) + h + 30;
    EXPECT_EQ(chooser->contentWidget->height(), contentHeight);
    EXPECT_TRUE(chooser->scrollBar->isVisible());
    EXPECT_EQ(chooser->scrollBar->geometry(), QRect(700 - 9, 0, 7, 400));
    EXPECT_FLOAT_EQ(chooser->scrollBar->maximum(), float(contentHeight - 400));
    chooser->scrollBar->setPosition(100.5f, true);
    EXPECT_EQ(chooser->contentWidget->y(), -100);
}

TEST_F(DMPreviewChooserNewTest, CellsNearTheViewGetPicturesAndFarOnesLetThemGo)
{
    // Four rows of two in a 400-high view: rows 1 and 2 show, row 3 lies within one view
    // height below, row 4 beyond it.
    for (int i = 0; i < 8; ++i)
        writePicture(photo("p" + std::to_string(i) + ".jpg"), 60, 30, uint8_t(30 * i));
    open();
    ASSERT_TRUE(picturesArrive(6));
    QTest::qWait(250);  // two more rounds of the renderer
    EXPECT_FALSE(hasPicture(6));
    EXPECT_FALSE(hasPicture(7));
    // A picture is centred in its box at its own aspect.
    ChooserThumb* cell = chooser->cells[0];
    EXPECT_EQ(cell->drawnWidth, 60);
    EXPECT_EQ(cell->drawnHeight, 30);
    EXPECT_EQ(cell->xOffset, 120);
    EXPECT_EQ(cell->yOffset, 135);
    EXPECT_EQ(cell->caption->y(), 135 + 30 + 7);

    chooser->scrollBar->setPosition(chooser->scrollBar->maximum(), true);
    EXPECT_TRUE(eventually([&] { return hasPicture(6) && hasPicture(7); }));
    // The top row now lies more than a view height away.
    EXPECT_TRUE(eventually([&] { return !hasPicture(0) && !hasPicture(1); }));
    EXPECT_TRUE(hasPicture(2) && hasPicture(3));
}

TEST_F(DMPreviewChooserNewTest, AFileThatDoesNotDecodeKeepsAnEmptyCellWithItsCaption)
{
    writePicture(photo("a.jpg"), 20, 20);
    testsupport::writeFile(photo("b.jpg"), "not a picture");
    writePicture(photo("c.jpg"), 20, 20);
    open();
    ASSERT_TRUE(eventually([&] { return hasPicture(0) && hasPicture(2); }));
    QTest::qWait(250);
    EXPECT_FALSE(hasPicture(1));
    EXPECT_EQ(chooser->cells[1]->caption->text(), QStringLiteral("b.jpg"));
    EXPECT_TRUE(chooser->isRendering());
}

TEST_F(DMPreviewChooserNewTest, ALongNameIsElidedToTheCellWidth)
{
    const std::string name = std::string(120, 'n') + ".jpg";
    writePicture(photo(name), 10, 10);
    open();
    QLabel* caption = chooser->cells[0]->caption;
    EXPECT_EQ(caption->width(), 300);
    EXPECT_TRUE(caption->text().endsWith(QChar(0x2026))) << caption->text().toStdString();
    EXPECT_EQ(chooser->cells[0]->captionText, QString::fromStdString(name));
}

TEST_F(DMPreviewChooserNewTest, AClickChoosesACellBeforeItsPictureArrives)
{
    writePicture(photo("a.jpg"), 20, 20);
    writePicture(photo("b.jpg"), 20, 20);
    DMString chosen;
    int calls = 0;
    chooser->chosenFileCallback = [&](const DMString& path) {
        chosen = path;
        ++calls;
    };
    open();
    // No event has run yet, so no picture has reached a cell.
    ASSERT_FALSE(hasPicture(1));
    QTest::mouseClick(chooser.get(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(chosen, DMString(photo("b.jpg")));
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_FALSE(chooser->isRendering());

    // Between the cells nothing is chosen.
    chooser->show();
    QTest::mouseClick(chooser.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 200));
    QTest::mouseClick(chooser.get(), Qt::RightButton, Qt::NoModifier, centreOf(0));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(chooser->isVisible());
}

TEST_F(DMPreviewChooserNewTest, EscapeAndTheCloseButtonChooseNothing)
{
    writePicture(photo("a.jpg"), 20, 20);
    int calls = 0;
    chooser->chosenFileCallback = [&](const DMString&) { ++calls; };
    open();
    QTest::keyClick(chooser.get(), Qt::Key_Escape);
    EXPECT_FALSE(chooser->isVisible());
    chooser->show();
    QTest::mouseClick(chooser->closeButton, Qt::LeftButton);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(calls, 0);
}

TEST_F(DMPreviewChooserNewTest, ACropInTheAdjustmentsCropsEveryCellThroughItsOwnCopy)
{
    writePicture(photo("wide.jpg"), 200, 100);
    writePicture(photo("other.jpg"), 120, 60);
    auto* crop = new ImageModCrop();
    crop->parameterAt(1)->asFloat()->value = 0.5f;  // the left half goes
    GrowArray<ImageMod*> mods;
    mods.push(crop);
    open(mods);
    delete crop;  // the tray may change while the grid shows
    ASSERT_TRUE(picturesArrive(2));
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(chooser->cells[i]->drawnWidth, chooser->cells[i]->drawnHeight) << i;

    // Without adjustments the same files keep their shape.
    chooser->populate(&model, GrowArray<ImageMod*>());
    ASSERT_TRUE(picturesArrive(2));  // a shown chooser renders the new cells at once
    EXPECT_EQ(chooser->cells[0]->drawnWidth, 2 * chooser->cells[0]->drawnHeight);
}

TEST_F(DMPreviewChooserNewTest, GoesWhileItRendersWithoutWaitingForTheEventLoop)
{
    for (int i = 0; i < 12; ++i)
        writePicture(photo("p" + std::to_string(i) + ".jpg"), 300, 200);
    open();
    QTest::qWait(20);
    chooser.reset();  // stops the renderer first; queued pictures for it are dropped
    QTest::qWait(50);
}
