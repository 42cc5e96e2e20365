// DMRenderQueueWidget: the rows of the render queue window, one per queued job, each a
// wrapped text with its cancel button, scrolled by a thin bar at the right edge.
#pragma once

#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class QLabel;
class QPushButton;
class qtCustomScrollBar;

class DMRenderQueueWidget : public QWidget {
    Q_OBJECT
public:
    explicit DMRenderQueueWidget(QWidget* parent = nullptr);

    // Replaces the rows: one per text, each cancelling the job of the same position.
    void setItems(const GrowStringArray& texts, const GrowArray<int>& jobIndices);
    // Places the rows top to bottom and sizes the scroll range to them.
    void layoutRows();

    GrowStringArray rowTexts;
    GrowArray<int> rowJobIndices;   // the queue index of each row's job
    GrowArray<QLabel*> rowLabels;   // children of content
    GrowArray<QPushButton*> cancelButtons;
    qtCustomScrollBar* scrollBar = nullptr;
    QWidget* content = nullptr;     // holds the rows and moves when scrolled

signals:
    void cancelItemRequested(int myID);

public slots:
    void scrollerScrolled(float scrollPos);
    void cancelButtonPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
