// The main window's commands that change or produce the photo itself rather than its
// effects: the bake, the clipboard copy and paste, the blank image, the desktop capture,
// and the video frame opened in a new tab.

#include <algorithm>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/MessageBoxes.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoCommandChangeImage.h"
#include "desktop_only/UndoCommandFilterSequence.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/BuiltInProfiles.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/OutputRender.h"
#include "dunmarrow_std_core/qt/MultiData.h"
#include "media/MediaInfo.h"
#include "mods/tone_color/ImageModColorizeNoCurve.h"
#include "platform/Parallel.h"

namespace {

// Limits each side on its own: a pasted picture of 10000 x 10000 passes and one of 10001 x 5 is
// refused, while a blank image's sides are clamped to it.
constexpr int kLargestSide = 10000;

void showCommandMessage(QWidget* parent, const QString& title, const QString& message)
{
    runDialogWindowCentered(parent, title, message, QStringLiteral("OK"), QString());
}

// Gives null when the index fits no document or when the viewer there is not a DMMediaWidget, so
// each caller tests the result before using it.
DMMediaWidget* currentViewer(const MainWindow& window)
{
    if (window.currentDocument < 0 || window.currentDocument >= window.documents.count)
        return nullptr;
    return qobject_cast<DMMediaWidget*>(window.documents[window.currentDocument].viewer);
}

MediaInfo srgbInfo()
{
    MediaInfo info;
    info.bitsPerSample = 8;
    info.profileKind = DMColorManager::ProfileSrgb;
    info.iccProfile = builtInSrgbProfile();
    return info;
}

// The stored number is clamped too, so the dialog's field opens within its own limits: 0 becomes 1
// and 25000 becomes 10000.
int blankSidePreference(const char* key)
{
    return std::clamp(preferencesDocument.getInt(GrowString(key), 3000, false), 1, kLargestSide);
}

QImage grabPrimaryScreen()
{
    // Window id 0 stands for the whole screen. Without a screen the null image reaches the caller,
    // which reports it as a failed capture.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    return screen->grabWindow(0).toImage();
}

} // namespace

// The caller owns the returned image; null means there was no photo to render. A non-null result
// can still lack its buffer when memory ran out, which the bake tests with hasBuffer. The photo
// stays locked for the whole render, because its pixels are read throughout.
IntImage* MainWindow::renderAdjustedImage()
{
    DMMediaWidget* viewer = currentViewer(*this);
    TrayWidget* tray = currentTray();
    FloatImage* photo = viewer ? viewer->lockMediaImage() : nullptr;
    if (!photo)
        return nullptr;
    auto* rendered = new IntImage(photo->width, photo->height, IntImage::RGBA, IntImage::Depth16);
    // The bypass only hides the tiles from the view; what is baked or copied has them.
    GrowArray<ImageMod*> mods = tray ? tray->flattenedMods(false, true) : GrowArray<ImageMod*>();
    renderForOutput(*photo, *rendered, 0, 0, mods, false, nullptr);
    viewer->unlockMediaImage();
    return rendered;
}

// The order matters: render first, record the undo steps, overwrite the pixels, then empty the
// tray. Each early return comes before the first change, so a failed bake leaves no undo step
// behind.
void MainWindow::bakeAdjustments()
{
    DMMediaWidget* viewer = currentViewer(*this);
    TrayWidget* tray = currentTray();
    if (!viewer || !tray || !viewer->hasMedia()) {
        showCommandMessage(this, QStringLiteral("Bake Adjustments"),
                           QStringLiteral("You must have a photo loaded in order to bake adjustments."));
        return;
    }
    std::unique_ptr<IntImage> rendered(renderAdjustedImage());
    if (!rendered || !rendered->hasBuffer()) {
        // The render could not allocate its size: the photo and the tiles stay.
        showCommandMessage(this, QStringLiteral("Bake Adjustments"),
                           QStringLiteral("There is not enough memory to bake the adjustments."));
        return;
    }
    viewer->lockMedia();
    FloatImage* photo = viewer->shownImage();
    viewer->unlockMedia();
    // Both steps copy what they keep before anything changes; one undo takes back both.
    auto* imageStep = new UndoCommandChangeImage(photo, viewer);
    auto* trayStep = new UndoCommandFilterSequence(tray);
    UndoStack* history = tray->undoStack();
    history->beginGroup();
    history->push(trayStep);
    history->push(imageStep);
    history->endGroup();

    viewer->lockMedia();
    // The result is written into the viewer's existing image, so the old pixels are gone from here
    // on; the image step above has to be built before this.
    if (FloatImage* live = viewer->shownImage())
        live->fromIntImage(*rendered, true);
    viewer->unlockMedia();
    viewer->mediaImageChanged();
    // The 16-bit copy takes 8 bytes a pixel, 192 MB for a 6000 x 4000 photo, so it is released
    // before the interface is rebuilt.
    rendered.reset();

    // The effects are now part of the pixels; tiles left in the tray would apply them a second
    // time. The tray is pushed to the viewer only once it is empty.
    tray->clearToolMods(false);
    tray->clearTray(false);
    pushTrayToViewer(false);
    updateWindowTitle();
    layoutInterface();
    refreshControls();
}

// Copies the photo with its effects at full size, not the view on screen. The clipboard is touched
// only at the last line, so an early return leaves its former content.
void MainWindow::copyImageToClipboard()
{
    DMMediaWidget* viewer = currentViewer(*this);
    if (!viewer || !viewer->hasMedia()) {
        showCommandMessage(this, QStringLiteral("No Media Loaded"),
                           QStringLiteral("No media is currently loaded to copy."));
        return;
    }
    std::unique_ptr<IntImage> rendered(renderAdjustedImage());
    if (!rendered)
        return;
    QImage picture;
    intImageToQImage(picture, *rendered);
    if (picture.isNull())
        return;
    // The PNG is encoded once and offered under two names beside the plain image, since programs
    // differ in which format they look for when pasting.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    auto* data = new QMimeData;
    data->setImageData(picture);
    data->setData(QStringLiteral("image/png"), png);
    data->setData(QStringLiteral("PNG"), png);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// The clipboard's pixels are sRGB and are kept as they are: the document is tagged sRGB,
// and the viewer converts to the display once, as for any sRGB file.
void MainWindow::pasteImageFromClipboard()
{
    const QString title = QStringLiteral("Load From Clipboard");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QImage picture;
    // With no data or no image the picture stays null and falls into the refusal below.
    if (data && data->hasImage())
        picture = qvariant_cast<QImage>(data->imageData());
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) {
        showCommandMessage(this, title, QStringLiteral("The clipboard holds no image to load."));
        return;
    }
    // Checked before the float image is allocated: at four floats a pixel, even the largest
    // accepted size, 10000 x 10000, needs 1.6 GB.
    if (picture.width() > kLargestSide || picture.height() > kLargestSide) {
        showCommandMessage(this, title,
                           QStringLiteral("The clipboard's image is %1 x %2 pixels. Lumiyo opens images of at "
                                          "most %3 pixels on a side.")
                               .arg(picture.width())
                               .arg(picture.height())
                               .arg(kLargestSide));
        return;
    }
    // The loop below reads each pixel as a QRgb with plain alpha. Other layouts would be misread,
    // and premultiplied colours would come out too dark where the picture is translucent.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    auto image = std::make_unique<FloatImage>(picture.width(), picture.height(), 4);
    const int width = picture.width();
    // Each pass writes only its own row, so rows can run in parallel. constScanLine never detaches
    // the shared picture, which scanLine could do in the middle of the loop.
    parallelFor(0, picture.height(), [&](int y) {
        const auto* source = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        float* row = image->row(y);
        for (int x = 0; x < width; ++x) {
            const QRgb p = source[x];
            // Channels keep the 0 to 255 scale as floats: a red of 200 is stored as 200.0, not as
            // a fraction of 1.
            row[4 * x] = float(qRed(p));
            row[4 * x + 1] = float(qGreen(p));
            row[4 * x + 2] = float(qBlue(p));
            row[4 * x + 3] = float(qAlpha(p));
        }
    });
    const MediaInfo info = srgbInfo();
    loadMedia(QStringLiteral("Clipboard Image"), image.release(), &info);
}

void MainWindow::newBlankImage()
{
    MultiData caption(DMString("Dimensions:"));
    caption.setString(DMString(""));
    MultiData width(DMString("Width"));
    width.setIntWithLimits(blankSidePreference("BlankImageWidth"), 1, kLargestSide);
    MultiData height(DMString("Height"));
    height.setIntWithLimits(blankSidePreference("BlankImageHeight"), 1, kLargestSide);
    // Cancelling returns before a tab is added or a preference is written.
    if (!runMultiDataDialog(this, GrowString("New Blank Image"), {&caption, &width, &height}, GrowString("OK"),
                            GrowString("Cancel")))
        return;
    const int w = std::clamp(std::get<MultiData::IntWithLimits>(width.value).value, 1, kLargestSide);
    const int h = std::clamp(std::get<MultiData::IntWithLimits>(height.value).value, 1, kLargestSide);

    // A tab that already holds a photo is left alone. addDocumentTab makes the new tab current, so
    // the load and the tray below work on it; an empty tab is used as it is.
    if (viewerHasMedia(documents[currentDocument]))
        addDocumentTab();
    auto image = std::make_unique<FloatImage>(w, h, 4);
    const float black[4] = {0.0f, 0.0f, 0.0f, 255.0f};
    parallelFor(0, h, [&](int y) {
        float* row = image->row(y);
        for (int x = 0; x < w; ++x)
            std::copy(black, black + 4, row + size_t(x) * 4);
    });
    const MediaInfo info = srgbInfo();
    loadMedia(QStringLiteral("Blank Image"), image.release(), &info);

    // The tray is fetched after the load, because the current document may have changed above. The
    // colour goes in as an effect over black pixels, so it remains a tile in the tray.
    if (TrayWidget* tray = currentTray()) {
        const ImageModColorizeNoCurve coloring(1.0f, ColorRGBA(127.0f, 127.0f, 127.0f, 255.0f), 1);
        tray->addModToCurrent(&coloring, false, false);
        traySelectionChanged();
    }
    preferencesDocument.setInt(GrowString("BlankImageWidth"), w, false);
    preferencesDocument.setInt(GrowString("BlankImageHeight"), h, true);
}

void MainWindow::screenshotTimerFired()
{
    // The grab comes before show(), which keeps a hidden main window out of the picture; show()
    // comes before the test, so the window returns even when the capture failed. A desktopGrabber,
    // when set, replaces the screen grab.
    const QImage shot = desktopGrabber ? desktopGrabber() : grabPrimaryScreen();
    show();
    if (shot.isNull() || shot.width() < 1 || shot.height() < 1) {
        showCommandMessage(this, QStringLiteral("Capture Desktop Screenshot"),
                           QStringLiteral("The desktop could not be captured. The photo is left as it was."));
        return;
    }
    DMMediaWidget* viewer = currentViewer(*this);
    if (!viewer)
        return;
    IntImage captured(0, 0, IntImage::RGBA, IntImage::Depth8);
    captured.fromQImage(shot);
    // The old photo is closed only now that a usable capture is in hand.
    viewer->closeMedia();
    auto* image = new FloatImage(captured.width, captured.height, 4);
    image->fromIntImage(captured, true);
    viewer->setMediaImage(image, nullptr);

    // The path belonged to the photo just replaced; kept, it would tie the capture to that file.
    documents[currentDocument].filePath = GrowString("");
    // Unlike the bake, this does not call clearTray: the capture holds no rendered effects, so the
    // remaining tiles are pushed to the viewer and apply to it.
    if (TrayWidget* tray = currentTray())
        tray->clearToolMods(false);
    pushTrayToViewer(false);
    updateWindowTitle();
    layoutInterface();
    refreshControls();
}

// The picture is both input and result. Its pixels are taken as sRGB and pass through 8 bits a
// channel, so converting the same picture twice would shift its colours twice.
void convertQImageToDisplay(QImage& picture)
{
    const DMColorManager manager(DMColorManager::ProfileSrgb, nullptr);
    IntImage image(0, 0, IntImage::RGBA, IntImage::Depth8);
    image.fromQImage(picture);
    convertToDisplayProfile(image, manager);
    intImageToQImage(picture, image);
}

// No document can hold a video, so there is never a frame to open.
void MainWindow::openVideoFrameInNewTab()
{
    showCommandMessage(this, QStringLiteral("No Video Loaded"),
                       QStringLiteral("A video must be loaded in order to open a frame in a new tab."));
}
