// DMToolWidgetRetouch: the spot heal tool, a round brush over the photo whose clicks heal
// spots in the loaded photo itself, each one a step of the tool's own undo history until
// the tool closes and hands the steps to the document's tray.
#pragma once

#include "desktop_only/DMToolWidget.h"
#include "desktop_only/UndoStack.h"

class DMMediaWidget;
class TrayWidget;

class DMToolWidgetRetouch : public DMToolWidget {
    Q_OBJECT
public:
    explicit DMToolWidgetRetouch(QWidget* parent = nullptr);
    ~DMToolWidgetRetouch() override;

    void startEditing(ImageMod* mod) override;
    void parameterAdjusted(ModParameter* parameter) override;
    void finishEditing() override;
    void undo() override;
    void redo() override;

    // Heals at widget point (x, y) as a press there does; false when nothing was healed
    // (outside the photo, no photo, a region without pixels).
    bool healAt(QPointF at);
    // The brush diameter in photo pixels for the current zoom: e of the heal, at least 1.
    int imageRadius() const;

    ModParameter* doneParameter = nullptr;  // owned (ownedParameters)
    double radius = 14.0;                   // brush radius in widget pixels, at least 3
    bool pressTaken = false;                // the last press was the tool's
    UndoStack ownUndo;                      // one step per heal while the tool is open
    TrayWidget* tray = nullptr;             // whose history gets the steps on exit; not owned

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DMMediaWidget* viewer() const;
};
