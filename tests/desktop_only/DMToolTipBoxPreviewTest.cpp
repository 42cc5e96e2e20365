// The help box's preview: rendered on a worker from the source through copies of the mods,
// shown above the texts once it arrives, the hovered mod's frames replayed while shown, and
// a box deleted while its preview renders.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include "desktop_only/DMToolTipBox.h"
#include "mods/tone_color/ImageModColorizeNoCurve.h"
#include "tests/support/ViewerSupport.h"

using namespace testsupport;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace

TEST(DMToolTipBoxPreview, ThePreviewShowsTheSourceThroughTheModsAboveTheTexts)
{
    QWidget owner;
    auto* box = new DMToolTipBox(&owner);
    std::unique_ptr<FloatImage> source(quadrantPhoto(700, 300));
    PaintMod paint({40, 80, 120});
    GrowArray<ImageMod*> list;
    list.push(&paint);
    box->setSourceImage(source.get());
    box->setContent(GrowString("Paint"), GrowString("Paints."), &list, nullptr);
    source.reset();  // the worker has its own copy
    owner.show();
    box->show();
    ASSERT_TRUE(waitFor([box] { return box->hasPreview() && !box->isRenderingPreview(); }));

    const QImage shown = box->previewLabel()->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(box->previewLabel()->size(), QSize(350, 150));  // fitted into 350 x 300
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(40, 80, 120));
    EXPECT_EQ(box->previewLabel()->pos(), QPoint(10, 10));  // the box widens to the preview and its margins
    EXPECT_EQ(box->width(), 370);
    EXPECT_GT(box->titleLabel()->y(), box->previewLabel()->geometry().bottom());
    EXPECT_EQ(box->animatedMods().count, 0);

    box->setText(GrowString("Text"), GrowString("only"));
    EXPECT_FALSE(box->hasPreview());
    EXPECT_FALSE(box->previewLabel()->isVisibleTo(box));
}

TEST(DMToolTipBoxPreview, TheHoveredModReplaysItsFramesOnlyWhileTheBoxShows)
{
    QWidget owner;
    auto* box = new DMToolTipBox(&owner);
    std::unique_ptr<FloatImage> source(quadrantPhoto(40, 40));
    ImageModColorizeNoCurve coloring;
    ASSERT_TRUE(coloring.hasAnimators());
    GrowArray<ImageMod*> list;
    list.push(&coloring);
    owner.show();
    box->show();
    box->setSourceImage(source.get());
    box->setContent(GrowString("Coloring"), GrowString(""), &list, &coloring);
    ASSERT_EQ(box->animatedMods().count, 1);
    EXPECT_EQ(box->frameInterval, int(coloring.frameInterval() * 1000.0f));
    ASSERT_TRUE(waitFor([box] { return box->frameIndex >= 4; }));

    box->hide();
    waitFor([box] { return !box->isRenderingPreview(); });
    QCoreApplication::processEvents();
    const int stopped = box->frameIndex;
    runEventsFor(3 * box->frameInterval);
    EXPECT_EQ(box->frameIndex, stopped);
}

TEST(DMToolTipBoxPreview, ABoxDeletedWhileItsPreviewRendersWaitsForTheWorker)
{
    for (int round = 0; round < 3; ++round) {
        auto box = std::make_unique<DMToolTipBox>(nullptr);
        std::unique_ptr<FloatImage> source(quadrantPhoto(300, 300));
        PaintMod paint;
        GrowArray<ImageMod*> list;
        list.push(&paint);
        box->setSourceImage(source.get());
        box->setContent(GrowString("Paint"), GrowString(""), &list, nullptr);
        box.reset();
        QCoreApplication::processEvents();  // the queued result goes with the box
    }
}
