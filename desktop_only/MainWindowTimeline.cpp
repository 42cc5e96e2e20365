// The main window's side of the documents' timeline controls: each document's control,
// and the in and out times its points give the document.

#include "desktop_only/DMShuttleControl.h"
#include "desktop_only/MainWindow.h"

namespace {

DMShuttleControl* shuttleOf(const DocumentTab& document)
{
    return qobject_cast<DMShuttleControl*>(document.timeline);
}

// A fraction of the media's length as a time in the target's own scale.
void setFractionOfLength(VideoLoaderSaverTime& target, const VideoLoaderSaverTime& length, float fraction)
{
    if (length.scale <= 0)
        return;
    const double count = double(fraction) * double(length.count) * double(target.scale) / double(length.scale);
    target.count = count > 0.0 ? uint64_t(count) : 0;
}

}  // namespace

// Over 0..1 with both limits there, so the position and both points stay within the media.
QWidget* MainWindow::createDocumentTimeline()
{
    auto* control = new DMShuttleControl(this);
    control->setRange(0, 1);
    control->setLowerLimit(true, 0);
    control->setUpperLimit(true, 1);
    connect(control, &DMShuttleControl::sliderChanged, this, &MainWindow::shuttleControlAdjusted);
    return control;
}

void MainWindow::shuttleControlAdjusted(QWidget*)
{
    if (currentDocument < 0 || currentDocument >= documents.count)
        return;
    DocumentTab& document = documents[currentDocument];
    const DMShuttleControl* control = shuttleOf(document);
    if (!control)
        return;
    if (control->inPoint() > 0.0f)
        setFractionOfLength(document.inPoint, document.length, control->inPoint());
    if (control->outPoint() < 1.0f)
        setFractionOfLength(document.outPoint, document.length, control->outPoint());
    pushTrayToViewer();
}

void MainWindow::setShuttleInPoint()
{
    if (currentDocument >= 0 && currentDocument < documents.count)
        if (DMShuttleControl* control = shuttleOf(documents[currentDocument]))
            control->setInPointToPosition();
}

void MainWindow::setShuttleOutPoint()
{
    if (currentDocument >= 0 && currentDocument < documents.count)
        if (DMShuttleControl* control = shuttleOf(documents[currentDocument]))
            control->setOutPointToPosition();
}
