// DMPreviewChooserNew: Files Quicklook, the browsing folder as a scrolling grid of
// thumbnails over the whole main window, optionally through the current adjustments; a
// click on a cell chooses its file. A renderer thread fills the cells near the view.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QImage>
#include <QWidget>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"

class ChooserThumb;
class DMPushButton;
class ImageMod;
class ProcessingPipeline;
class QLabel;
class QTimer;
class QuicklookModel;
class qtCustomScrollBar;

class DMPreviewChooserNew : public QWidget {
    Q_OBJECT
public:
    explicit DMPreviewChooserNew(QWidget* parent);
    // Stops the renderer before anything it reads goes.
    ~DMPreviewChooserNew() override;

    // One cell per file of the model (not owned), each through copies of the mods (none:
    // the plain thumbnails). A shown chooser starts rendering the new cells at once.
    void populate(QuicklookModel* model, const GrowArray<ImageMod*>& mods);
    // Rows of cells from the top left, centred across the width; the scroll bar when
    // they do not fit. Also on every resize.
    void layoutThumbnails();
    // The renderer's body, on its own thread, for pictures at that interface scale.
    void renderPreviews(float scale);
    // Asks the renderer to end and waits until it has.
    void stopRenderer();

    int boxWidth = 300;   // the cell's picture area, logical pixels
    int boxHeight = 300;
    QLabel* backgroundLabel = nullptr;   // black, covering the chooser; parent of the rest
    QWidget* contentWidget = nullptr;    // holds the cells; moved vertically to scroll
    qtCustomScrollBar* scrollBar = nullptr;
    DMPushButton* closeButton = nullptr;
    std::vector<ChooserThumb*> cells;    // in the model's order
    QuicklookModel* model = nullptr;     // not owned
    std::vector<DMString> paths;         // each cell's file
    std::atomic<bool> stopFlag{false};     // asks the renderer to end
    std::atomic<bool> restartFlag{false};  // asks the renderer to start its passes over
    std::mutex mutex;                    // held by the renderer for its whole run and by populate
    std::function<void(const DMString&)> chosenFileCallback;
    QTimer* restartTimer = nullptr;      // single shot; raises the restart flag
    std::unique_ptr<ProcessingPipeline> pipeline;
    GrowArray<ImageMod*> mods;           // owned copies of the adjustments; empty: none

    // Whether a renderer is running (or about to).
    bool isRendering();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where a cell lies in the content, copied on the GUI thread for the renderer, which
    // reads no widget.
    struct CellPlace {
        int y = 0;
        int height = 0;
    };
    void startRenderer();
    void close();
    void scrollTo(float position);
    void publishGeometry();
    // GUI thread: a picture the renderer made for cell index of that population, or the
    // order to drop one.
    void receivePicture(int population, int index, QImage picture);
    void dropPicture(int population, int index);
    void clearMods();

    std::mutex geometryLock_;   // guards the three below
    std::vector<CellPlace> places_;
    int viewHeight_ = 0;
    int contentY_ = 0;
    // Counts populates (changed under mutex); pictures of an older one are dropped.
    int population_ = 0;
    // The renderer's record per cell: 0 no picture, 1 picture sent, 2 no thumbnail to be
    // had (not asked again until the next populate). Under mutex.
    std::vector<unsigned char> cellState_;
    std::mutex rendererCountLock_;
    std::condition_variable rendererCountChanged_;
    int runningRenderers_ = 0;
};
