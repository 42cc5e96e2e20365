// The main window's side of the documents' timeline controls: each document's control,
// its reset on every load, the in and out times its points give the document, and the
// frame a video would step to.

#include <algorithm>
#include <utility>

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

// A loaded file starts with the whole of its timeline.
void MainWindow::resetDocumentTimeline(const DocumentTab& document)
{
    if (DMShuttleControl* control = shuttleOf(document))
        control->resetPoints();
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

// A video that stepped to a frame moves the dragged in or out time there, and the
// position with it. A photo has no length, so nothing moves.
void MainWindow::videoShuttleUpdateRequest(VideoLoaderSaverTime time)
{
    int index = currentDocument;
    for (int i = 0; i < documents.count; ++i)
        if (sender() && documents[i].viewer == sender())
            index = i;
    if (index < 0 || index >= documents.count)
        return;
    DocumentTab& document = documents[index];
    DMShuttleControl* control = shuttleOf(document);
    const double length = document.length.seconds();
    if (!control || !(length > 0.0) || time.scale <= 0)
        return;
    const float fraction = float(std::clamp(time.seconds() / length, 0.0, 1.0));
    const int dragged = control->draggedHandle();
    control->followPosition(control->minimum() + (control->maximum() - control->minimum()) * fraction);
    // A dragged point moved past the other one: the two traded places in the control.
    if (control->draggedHandle() != dragged)
        std::swap(document.inPoint, document.outPoint);
    if (control->draggedHandle() == 1)
        document.inPoint = time;
    else if (control->draggedHandle() == 2)
        document.outPoint = time;
}
