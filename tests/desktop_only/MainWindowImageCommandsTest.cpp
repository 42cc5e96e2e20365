// The main window's image commands on its current document: the bake (bypass ignored,
// one undo step for photo and tiles), the clipboard copy (the same PNG bytes under both
// names) and paste (sRGB pixels kept, bad clipboards refused), the blank image (sizes held
// to 1..10000, one Coloring tile), the desktop capture, the quarter turns, and the video
// frame command that has no video to open.

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>

#include <gtest/gtest.h>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/BuiltInProfiles.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "media/MediaInfo.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/support/AiCommandDialogs.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ViewerSupport.h"

using namespace testsupport;

namespace {

// Runs image commands on the current document and compares pixels, tiles, undo steps, clipboard
// and dialogs before and after. A typical test opens a photo with openPhoto, fills the tray, fires
// a command through run() or trigger(), waits in settleRender for background rendering and then
// reads the result with photoCopy() and tileNames(). The helpers look up the current document on
// each call, so they follow a command into a new tab. Commands that raise a dialog need a
// DialogWatch or a whenModalShows callback in place beforehand.
class MainWindowImageCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        window->show();
        window->layoutInterface();
    }
    void TearDown() override
    {
        // Background work stops while the window still exists; the fixture destroys it only after
        // TearDown. The display profile override isn't part of the window, so it is cleared here
        // to keep it out of later tests.
        window->stopBackgroundWork();
        overrideDisplayProfileForTesting(std::nullopt);
    }

    // Resolved anew on each call: a pointer kept across a command that opens a tab would still
    // refer to the earlier document.
    DMMediaWidget* viewer() const
    {
        return qobject_cast<DMMediaWidget*>(window->documents[window->currentDocument].viewer);
    }
    TrayWidget* tray() const { return window->currentTray(); }
    // Goes directly to the handler with a temporary action, whereas trigger() fires the window's
    // own action and so covers its connection as well. at() throws if no action has that text.
    void run(const char* text)
    {
        QAction action(QString::fromUtf8(text));
        window->menuTriggered(&action);
    }
    void trigger(const char* text) { window->actionsByText.at(text)->trigger(); }
    // The photo goes in first, then the tray signal, then the wait, so that callers start from a
    // finished render.
    void openPhoto(FloatImage* photo)
    {
        viewer()->setMediaImage(photo, nullptr);
        emit tray()->trayAdjusted();
        settleRender(*viewer());
    }
    // The pixels are copied while the media is locked, so the result stays valid when a later
    // command replaces the photo. Without a photo the returned image is empty.
    FloatImage photoCopy()
    {
        FloatImage copy;
        viewer()->lockMedia();
        if (const FloatImage* photo = viewer()->shownImage())
            copy.copyFrom(*photo);
        viewer()->unlockMedia();
        return copy;
    }
    // Tiles come first in tray order, then tools with a "tool " prefix. Comparing two such lists
    // therefore covers order and which group an entry belongs to, not just the names.
    std::vector<std::string> tileNames() const
    {
        std::vector<std::string> names;
        const GrowArray<ImageMod*> tiles = tray()->currentMods();
        for (int i = 0; i < tiles.count; ++i)
            names.push_back(tiles[i]->name.c_str());
        const GrowArray<ImageMod*> tools = tray()->toolMods();
        for (int i = 0; i < tools.count; ++i)
            names.push_back(std::string("tool ") + tools[i]->name.c_str());
        return names;
    }

    std::unique_ptr<MainWindow> window;
};

// Values are compared exactly, without tolerance. The first difference ends the comparison, which
// keeps a wrong image from printing a message per channel, but the calling test continues.
void expectSamePixels(const FloatImage& a, const FloatImage& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.fPixelWidth, b.fPixelWidth);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int k = 0; k < a.fPixelWidth; ++k)
                ASSERT_EQ(a.pixelAt(x, y)[k], b.pixelAt(x, y)[k]) << x << "," << y << " channel " << k;
}

// A tray of one painting tile under bypass and a crop of the left quarter.
void fillTray(TrayWidget& tray)
{
    PaintMod paint({10, 20, 30});
    tray.addModToCurrent(&paint, false, false);
    ImageModCrop crop;
    // On a 40 x 30 photo this removes 0.25 * 40 = 10 columns and leaves 30 x 30, the size the bake
    // and copy tests expect.
    crop.parameters[1]->asFloat()->value = 0.25f;  // left
    tray.toolMod(&crop, true);
    tray.setBypass(true);
}

}  // namespace

TEST_F(MainWindowImageCommandsTest, BakeRendersEveryTileAndOneUndoBringsPhotoAndTilesBack)
{
    openPhoto(quadrantPhoto(40, 30));
    fillTray(*tray());
    emit tray()->trayAdjusted();
    ASSERT_TRUE(tray()->isBypassed());
    // Taken after the tray is filled but before the bake, so it is the state that a single undo
    // has to restore.
    const FloatImage before = photoCopy();
    const std::vector<std::string> tilesBefore = tileNames();
    ASSERT_EQ(tilesBefore.size(), 2u);
    // The check below is relative to this count, so steps recorded while filling the tray don't
    // matter.
    const int steps = tray()->undoStack()->undoCount();

    run("Bake Adjustments");
    settleRender(*viewer());
    const FloatImage baked = photoCopy();
    EXPECT_EQ(baked.width, 30);  // the crop went into the pixels
    EXPECT_EQ(baked.height, 30);
    // Two opposite corners and a point between them: the paint has to cover the whole cropped
    // area.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {29, 29}, {15, 3}}) {
        EXPECT_NEAR(baked.pixelAt(x, y)[0], 10.0f, 0.01f);  // painted although bypassed
        EXPECT_NEAR(baked.pixelAt(x, y)[2], 30.0f, 0.01f);
    }
    EXPECT_TRUE(tileNames().empty());
    EXPECT_EQ(tray()->undoStack()->undoCount(), steps + 1);

    run("Undo");
    settleRender(*viewer());
    expectSamePixels(photoCopy(), before);
    EXPECT_EQ(tileNames(), tilesBefore);
    // The restored photo has its full width again, but the crop is back as a tool, so the output
    // is 30 x 30 once more.
    EXPECT_EQ(viewer()->outputSize(true, true, true), QSize(30, 30));

    run("Redo");
    settleRender(*viewer());
    // Redo has to give exactly the pixels of the first bake, while the paint check above allows
    // 0.01.
    expectSamePixels(photoCopy(), baked);
    EXPECT_TRUE(tileNames().empty());
}

TEST_F(MainWindowImageCommandsTest, CommandsWithoutAPhotoSayWhyAndChangeNothing)
{
    struct Case {
        const char* command;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"Bake Adjustments", "Bake Adjustments", "You must have a photo loaded in order to bake adjustments."},
        {"Copy To Clipboard", "No Media Loaded", "No media is currently loaded to copy."},
    };
    // A tile and a clipboard text are put in place so that an unwanted change would show; with an
    // empty tray and clipboard there would be nothing to lose.
    PaintMod paint;
    tray()->addModToCurrent(&paint, false, false);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    for (const Case& c : cases) {
        DialogWatch watch;
        trigger(c.command);
        EXPECT_EQ(watch.title, QString::fromUtf8(c.title)) << c.command;
        EXPECT_EQ(watch.text, QString::fromUtf8(c.text)) << c.command;
        EXPECT_EQ(tileNames().size(), 1u) << c.command;
        EXPECT_FALSE(viewer()->hasMedia()) << c.command;
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept")) << c.command;
    }
}

TEST_F(MainWindowImageCommandsTest, OpeningAVideoFrameSaysNoVideoIsLoadedAndOpensNoTab)
{
    // With a photo open, the refusal can only be about the missing video, not about an empty
    // document.
    openPhoto(quadrantPhoto(40, 30));
    const int documentsBefore = window->documents.count;
    DialogWatch watch;
    run("Open Video Frame In New Tab");
    EXPECT_EQ(watch.title, QStringLiteral("No Video Loaded"));
    EXPECT_EQ(watch.text, QStringLiteral("A video must be loaded in order to open a frame in a new tab."));
    EXPECT_EQ(window->documents.count, documentsBefore);
    EXPECT_TRUE(viewer()->hasMedia());
}

TEST_F(MainWindowImageCommandsTest, CopyOffersTheRenderedPhotoAndTheSamePngBytesUnderBothNames)
{
    openPhoto(quadrantPhoto(40, 30, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, 4));
    fillTray(*tray());
    emit tray()->trayAdjusted();
    trigger("Copy To Clipboard");

    // Read straight after the trigger without waiting for a render, so the copy has to be complete
    // when the command returns.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    const QByteArray png = data->data(QStringLiteral("image/png"));
    ASSERT_FALSE(png.isEmpty());
    EXPECT_EQ(data->data(QStringLiteral("PNG")), png);
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    // Decoding shows that the bytes are a real picture, and the loop below that it agrees with the
    // image offered beside them.
    const QImage decoded = QImage::fromData(png, "PNG");
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(decoded.size(), QSize(30, 30));  // cropped, painted, bypass ignored
    EXPECT_EQ(image.size(), decoded.size());
    for (const QPoint& p : {QPoint(0, 0), QPoint(29, 29), QPoint(3, 20)}) {
        // qRgb sets alpha to 255, so this equality also requires the copied pixels to be opaque.
        EXPECT_EQ(decoded.pixel(p), qRgb(10, 20, 30));
        EXPECT_EQ(image.pixel(p), decoded.pixel(p));
    }
    EXPECT_EQ(tileNames().size(), 2u);  // copying leaves the tray alone
}

TEST_F(MainWindowImageCommandsTest, PastedSrgbPixelsKeepTheirValuesAndTheDocumentIsTaggedSrgb)
{
    // A wide-gamut display, so a conversion at paste would show in the values.
    overrideDisplayProfileForTesting(builtInProfile(DMColorManager::ProfileAdobeRgb));
    QImage picture(3, 2, QImage::Format_ARGB32);
    // Alpha 128 and 0 are included on purpose: a detour through premultiplied pixels would turn
    // (90, 180, 30, 0) into plain zeros.
    const QRgb values[6] = {qRgba(200, 40, 10, 255), qRgba(0, 128, 255, 255), qRgba(7, 7, 7, 128),
                            qRgba(255, 255, 255, 255), qRgba(90, 180, 30, 0), qRgba(1, 2, 3, 255)};
    // Fills row by row, three to a row: i = 4 lands at x = 1, y = 1. The check below uses the same
    // mapping.
    for (int i = 0; i < 6; ++i)
        picture.setPixel(i % 3, i / 3, values[i]);
    QApplication::clipboard()->setImage(picture);
    trigger("Load From Clipboard");
    settleRender(*viewer());

    const FloatImage pasted = photoCopy();
    ASSERT_EQ(pasted.width, 3);
    ASSERT_EQ(pasted.height, 2);
    ASSERT_EQ(pasted.fPixelWidth, 4);
    for (int i = 0; i < 6; ++i) {
        const float* p = pasted.pixelAt(i % 3, i / 3);
        EXPECT_EQ(p[0], float(qRed(values[i]))) << i;
        EXPECT_EQ(p[1], float(qGreen(values[i]))) << i;
        EXPECT_EQ(p[2], float(qBlue(values[i]))) << i;
        EXPECT_EQ(p[3], float(qAlpha(values[i]))) << i;
    }
    // Kind and profile bytes are both checked, since unchanged numbers mean the same colours only
    // if the document is tagged with the space they came from.
    EXPECT_EQ(viewer()->mediaInfo().profileKind, int(DMColorManager::ProfileSrgb));
    EXPECT_EQ(viewer()->mediaInfo().iccProfile, builtInSrgbProfile());
    EXPECT_EQ(std::string(window->documents[window->currentDocument].filePath.c_str()), "Clipboard Image");
}

TEST_F(MainWindowImageCommandsTest, AClipboardWithoutAUsableImageIsRefusedAndThePhotoStays)
{
    openPhoto(quadrantPhoto(20, 10));
    const FloatImage before = photoCopy();
    struct Case {
        const char* name;
        QImage picture;  // null: only text
        const char* says;
    };
    // Each size is one pixel over the limit of 10000 on one side and 1 on the other, which keeps
    // the images small. The message has to name the refused size.
    const Case cases[] = {
        {"text", QImage(), "no image"},
        {"too wide", QImage(10001, 1, QImage::Format_ARGB32), "10001 x 1"},
        {"too tall", QImage(1, 10001, QImage::Format_ARGB32), "1 x 10001"},
    };
    for (const Case& c : cases) {
        // Setting text replaces the whole clipboard content, so no image from an earlier round is
        // left.
        if (c.picture.isNull())
            QApplication::clipboard()->setText(QStringLiteral("words"));
        else
            QApplication::clipboard()->setImage(c.picture);
        DialogWatch watch;
        trigger("Load From Clipboard");
        EXPECT_EQ(watch.title, QStringLiteral("Load From Clipboard")) << c.name;
        EXPECT_TRUE(watch.text.contains(QString::fromUtf8(c.says))) << c.name << ": " << watch.text.toStdString();
        // Compared after each refusal, so a case that damages the photo is caught in its own
        // round.
        expectSamePixels(photoCopy(), before);
    }
}

TEST_F(MainWindowImageCommandsTest, BlankImageOffersTheStoredSizeHeldToItsLimits)
{
    struct Case {
        int storedWidth, storedHeight;
        QString offeredWidth, offeredHeight;
    };
    // Both limits are crossed on both fields: 20000 and 10001 are offered as 10000, and 0 and -5
    // as 1. The last case lies inside the range and passes unchanged.
    const Case cases[] = {
        {20000, 0, "10000", "1"},
        {-5, 10001, "1", "10000"},
        {640, 480, "640", "480"},
    };
    for (const Case& c : cases) {
        preferencesDocument.setInt(GrowString("BlankImageWidth"), c.storedWidth, false);
        preferencesDocument.setInt(GrowString("BlankImageHeight"), c.storedHeight, false);
        QStringList offered;
        whenModalShows([&](QWidget* modal) {
            for (QLineEdit* entry : modal->findChildren<QLineEdit*>())
                offered << entry->text();
            static_cast<QDialog*>(modal)->reject();
        });
        trigger("New Blank Image");
        // Comparing whole lists also requires the dialog to have exactly two entries, width before
        // height.
        EXPECT_EQ(offered, (QStringList{c.offeredWidth, c.offeredHeight}));
        // Cancelled: nothing opened, nothing stored.
        EXPECT_FALSE(viewer()->hasMedia());
        // The raw value, such as 20000, has to remain: limiting applies to what is offered, and
        // cancelling doesn't write the limited number back. The fallback 3000 matches no case, so
        // a lost key fails too.
        EXPECT_EQ(preferencesDocument.getInt(GrowString("BlankImageWidth"), 3000, false), c.storedWidth);
        EXPECT_EQ(window->documents.count, 1);
    }
}

TEST_F(MainWindowImageCommandsTest, BlankImageFillsTheEmptyDocumentOrANewTabWithOneColoringTile)
{
    // Only arms the answer for the next dialog, so it has to be called before the trigger. setText
    // doesn't emit editingFinished, which is why the signal is sent by hand after each entry, as
    // if the user had left the field.
    const auto chooseSize = [](const char* w, const char* h) {
        whenModalShows([w, h](QWidget* modal) {
            const QList<QLineEdit*> entries = modal->findChildren<QLineEdit*>();
            ASSERT_EQ(entries.size(), 2);
            entries[0]->setText(QString::fromUtf8(w));
            emit entries[0]->editingFinished();
            entries[1]->setText(QString::fromUtf8(h));
            emit entries[1]->editingFinished();
            static_cast<QDialog*>(modal)->accept();
        });
    };
    chooseSize("24", "16");
    trigger("New Blank Image");
    settleRender(*viewer());
    ASSERT_EQ(window->documents.count, 1);  // the empty document was used
    FloatImage blank = photoCopy();
    ASSERT_EQ(blank.width, 24);
    ASSERT_EQ(blank.height, 16);
    ASSERT_EQ(blank.fPixelWidth, 4);
    // The last pixel of a 24 x 16 image; it is opaque black.
    const float* corner = blank.pixelAt(23, 15);
    EXPECT_EQ(std::vector<float>(corner, corner + 4), (std::vector<float>{0, 0, 0, 255}));
    const GrowArray<ImageMod*> tiles = tray()->currentMods();
    ASSERT_EQ(tiles.count, 1);
    EXPECT_EQ(std::string(tiles[0]->name.c_str()), "Colorize Basic");
    EXPECT_FLOAT_EQ(floatParameterValue(*tiles[0]->parameters[1]), 1.0f);
    EXPECT_EQ(tiles[0]->parameters[2]->asChoice()->selectedIndex, 1);
    // An accepted size is stored, unlike a cancelled one; the fallback 0 rules out a missing key.
    EXPECT_EQ(preferencesDocument.getInt(GrowString("BlankImageWidth"), 0, false), 24);
    EXPECT_EQ(preferencesDocument.getInt(GrowString("BlankImageHeight"), 0, false), 16);

    // Over a photo the blank image opens in a tab of its own.
    chooseSize("8", "5");
    trigger("New Blank Image");
    settleRender(*viewer());
    ASSERT_EQ(window->documents.count, 2);
    EXPECT_EQ(window->currentDocument, 1);
    EXPECT_EQ(photoCopy().width, 8);
    EXPECT_EQ(tray()->currentMods().count, 1);
    // Switching the index is enough for the helpers to read the first document, whose
    // 24-pixel-wide image has to be untouched by the second one.
    window->currentDocument = 0;
    EXPECT_EQ(photoCopy().width, 24);
}

TEST_F(MainWindowImageCommandsTest, DesktopCaptureOpensTheGrabOrSaysItFailed)
{
    openPhoto(quadrantPhoto(20, 10));
    const FloatImage before = photoCopy();
    ImageModCrop crop;
    // This tool tells the two outcomes apart: a failed grab leaves it in the tray, a successful
    // one removes it with the old photo.
    tray()->toolMod(&crop, true);

    // Replaces the real screen grab; a null image stands for failure.
    window->desktopGrabber = [] { return QImage(); };
    // Hidden as the capture command leaves it, so the handler has to bring the window back whether
    // the grab works or not. The handler is called directly instead of waiting for a timer.
    window->hide();
    {
        DialogWatch watch;
        window->screenshotTimerFired();
        EXPECT_EQ(watch.title, QStringLiteral("Capture Desktop Screenshot"));
        EXPECT_FALSE(watch.text.isEmpty());
    }
    EXPECT_TRUE(window->isVisible());
    expectSamePixels(photoCopy(), before);
    EXPECT_EQ(tray()->toolMods().count, 1);

    QImage desktop(16, 12, QImage::Format_RGB32);
    desktop.fill(qRgb(30, 60, 90));
    // One differing pixel in the far corner shows a flipped or shifted picture, which a uniform
    // fill would not.
    desktop.setPixel(15, 11, qRgb(250, 0, 5));
    window->desktopGrabber = [desktop] { return desktop; };
    window->hide();
    window->screenshotTimerFired();
    settleRender(*viewer());
    EXPECT_TRUE(window->isVisible());
    const FloatImage shot = photoCopy();
    ASSERT_EQ(shot.width, 16);
    ASSERT_EQ(shot.height, 12);
    EXPECT_EQ(shot.pixelAt(0, 0)[2], 90.0f);
    EXPECT_EQ(shot.pixelAt(15, 11)[0], 250.0f);
    // A capture has no path, whereas a pasted image is given the name "Clipboard Image".
    EXPECT_EQ(window->documents[window->currentDocument].filePath.length(), 0);
    EXPECT_EQ(tray()->toolMods().count, 0);
}

TEST_F(MainWindowImageCommandsTest, TurningRightThenLeftGivesBackEveryPixel)
{
    // The sides differ, so a quarter turn shows in the size: 7 x 4 becomes 4 x 7.
    FloatImage* photo = quadrantPhoto(7, 4);
    // Green is 10 * y + x, from 0 to 36 at (6, 3). As x stays below 10, no value repeats, and any
    // misplaced pixel breaks the comparison.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            photo->pixelAt(x, y)[1] = float(10 * y + x);  // no two pixels alike
    openPhoto(photo);
    const FloatImage before = photoCopy();
    trigger("Rotate Right");
    EXPECT_EQ(viewer()->outputSize(true, true, true), QSize(4, 7));
    trigger("Rotate Left");
    EXPECT_EQ(viewer()->outputSize(true, true, true), QSize(7, 4));
    expectSamePixels(photoCopy(), before);
    // Each flip is its own inverse, so a pair has to restore the photo. The pairs are run one
    // after the other to check both directions.
    trigger("Flip Horizontal");
    trigger("Flip Horizontal");
    trigger("Flip Vertical");
    trigger("Flip Vertical");
    expectSamePixels(photoCopy(), before);
    // Lets the renders started by the turns and flips finish before the window is taken down.
    settleRender(*viewer());
}
