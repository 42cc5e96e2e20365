// DMPreviewChooser: the preset Quicklook: the current photo processed with every preset
// of a tool-panel tab, as a scrolling grid of thumbnails grouped in the tab's sections
// over the whole main window. Thumbnails near the view render one at a time; those far
// off screen give their pictures back. A left click on one chooses its preset.
#pragma once

#include <memory>

#include <QPixmap>
#include <QWidget>

#include "desktop_only/DMToolPanel.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

class DMImageWithProcessing;
class DMPushButton;
class ImageMod;
class ProcessingPipeline;
class QLabel;
class QMenu;
class QTimer;
class qtCustomScrollBar;

// One thumbnail of the grid.
struct PreviewChooserEntry {
    ImageMod* presetMod = nullptr;  // not owned: its panel row's; what a click reports
    ImageMod* renderMod = nullptr;  // owned clone of it, what the thumbnail renders
    DMImageWithProcessing* thumbnail = nullptr;
    QLabel* caption = nullptr;
};

// One section of the tab: its title row and its thumbnails.
struct PreviewChooserSection {
    GrowArray<int> entries;  // indexes into DMPreviewChooser::entries
    GrowString title;
    QLabel* titleLabel = nullptr;
    QLabel* iconLabel = nullptr;
    DMPushButton* collapseButton = nullptr;
    bool open = true;
};

class DMPreviewChooser : public QWidget {
    Q_OBJECT
public:
    explicit DMPreviewChooser(QWidget* parent);
    ~DMPreviewChooser() override;

    // Rebuilds the grid from the source image (read here only), the tab's sections and
    // the adjustments every thumbnail starts from (cloned; with append false only the
    // pinned ones count). The colour-profile mod (cloned; may be null) is the one the
    // thumbnails are shown from.
    void populate(const FloatImage* source, const GrowArray<PanelSection>& sections,
                  const GrowArray<ImageMod*>& baseMods, bool append, int tabId,
                  const ImageMod* colorProfileMod = nullptr);
    // Stops the timer and every thumbnail and deletes everything populate made.
    void clear();
    // Places the titles, icons and thumbnails, then rechecks which thumbnails render.
    void layoutSections();

    // ---- members ----
    int buttonSize = 18;
    int thumbnailSize = 300;  // bound of a thumbnail's longer side, logical pixels
    int topMargin = 30;
    QLabel* backgroundLabel = nullptr;
    QWidget* content = nullptr;
    qtCustomScrollBar* scrollBar = nullptr;
    DMPushButton* closeButton = nullptr;
    DMPushButton* menuButton = nullptr;
    QMenu* sectionMenu = nullptr;
    QPixmap openIcon;    // shown beside the title of an open section
    QPixmap closedIcon;  // and of a closed one
    GrowArray<PreviewChooserSection> sections;
    GrowArray<PreviewChooserEntry> entries;  // in display order
    GrowArray<ImageMod*> baseMods;           // owned clones: the render base
    ImageMod* colorProfileMod = nullptr;     // owned clone, or null
    FloatImage* baseImage = nullptr;         // owned: the source fitted into the thumbnail square
    ProcessingPipeline* pipeline = nullptr;  // owned, cache on, shared by every thumbnail
    QTimer* recheckTimer = nullptr;          // 33 ms
    bool append = false;
    int tabId = 1;

signals:
    void previewChosen(ImageMod* mod, bool append);
    void sectionEnabled(int tabId, GrowString title, bool open);

public slots:
    void scrollerScrolled(float position);
    void recheckTimerFired();
    void closeButtonPressed();
    void sectionCollapsePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Clears and hides, the focus back to the parent.
    void closeChooser();
    void openSectionFromMenu(int section);
    void cellSize(int& tw, int& th) const;
};
