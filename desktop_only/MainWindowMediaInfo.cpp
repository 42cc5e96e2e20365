// "Media Info": the current photo's path, size, bit depth and camera facts in a small
// read-only form, with "Show Location" when the photo carries a GPS position.

#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/MediaInfoRows.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/qt/MultiData.h"
#include "dunmarrow_std_core/qt/qtMultiDataWidget.h"

namespace {

const int kMediaInfoWidth = 300;

}  // namespace

void MainWindow::showMediaInfo()
{
    const DocumentTab& document = documents[currentDocument];
    auto* viewer = qobject_cast<DMMediaWidget*>(document.viewer);
    FloatImage* image = viewer ? viewer->lockMediaImage() : nullptr;
    if (!image) {
        runDialogWindowCentered(this, QStringLiteral("No Media Loaded"), QStringLiteral("No media is currently loaded."),
                                QStringLiteral("OK"), QString());
        return;
    }
    const int width = image->width, height = image->height;
    const MediaInfo info = viewer->mediaInfo();
    viewer->unlockMediaImage();
    // No document holds a video here, so the frame rate and duration rows never show;
    // the video source is still asked under its lock.
    viewer->lockVideo();
    viewer->unlockVideo();

    delete mediaInfoDialog;
    mediaInfoDialog = new QDialog(this);
    // Titled like its command, so a window manager's frame says what it is.
    mediaInfoDialog->setWindowTitle(QStringLiteral("Media Info"));
    auto* layout = new QVBoxLayout(mediaInfoDialog);
    layout->setContentsMargins(15, 25, 15, 25);

    const std::vector<MediaInfoRow> rows =
        mediaInfoRows(DMString(document.filePath.c_str()), width, height, viewer->bitDepth(), info);
    std::vector<MultiData> fields(rows.size());
    std::vector<MultiData*> form;
    for (size_t i = 0; i < rows.size(); ++i) {
        fields[i].label = rows[i].label;
        if (rows[i].isButton) {
            // Each press opens the map half a second later on the GUI thread, from a copy
            // of the facts, also when the dialog has closed by then.
            fields[i].setButton([info] { QTimer::singleShot(500, qApp, [info] { showLocationInMap(info); }); });
        } else {
            fields[i].setString(rows[i].value);
        }
        form.push_back(&fields[i]);
    }
    auto* formWidget = new qtMultiDataWidget(mediaInfoDialog, form, false);
    applyStyleSheet(formWidget, GrowString(styleSheet().toUtf8().constData()) + pushButtonStyleSheet(false));
    // The texts come from the file: shown as written, never read as markup.
    for (const qtMultiDataWidget::FormRow& row : formWidget->formRows())
        for (QWidget* widget : row.widgets)
            if (auto* label = qobject_cast<QLabel*>(widget))
                label->setTextFormat(Qt::PlainText);
    // Laid out at the width it gets in the dialog, so the rows wrap, and the dialog takes
    // its height, as they will show; laid out narrower the dialog would keep the height
    // of wrapped rows, a gap above "Done".
    const QMargins margins = layout->contentsMargins();
    formWidget->resize(kMediaInfoWidth - margins.left() - margins.right(), formWidget->height());
    formWidget->layoutRows();
    layout->addWidget(formWidget);

    auto* done = new QPushButton(QStringLiteral("Done"), mediaInfoDialog);
    applyStyleSheet(done, pushButtonStyleSheet(false));
    done->adjustSize();
    connect(done, &QPushButton::clicked, mediaInfoDialog, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignHCenter | Qt::AlignBottom);

    mediaInfoDialog->setMinimumWidth(kMediaInfoWidth);
    mediaInfoDialog->exec();
    delete mediaInfoDialog;
    mediaInfoDialog = nullptr;
}
