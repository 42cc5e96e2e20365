// DMToolWidgetCrop: the crop-and-straighten tool, a frame over the whole uncropped photo
// whose edges, corners and inside are dragged, with an aspect, a straighten slider, "Reset"
// and "Done". It edits a copy of the document's crop mod and writes it back on exit.
#pragma once

#include <QBrush>
#include <QPen>
#include <QTimer>

#include "desktop_only/DMToolWidget.h"
#include "mods/utility/ImageModCrop.h"

class DMMediaWidget;

class DMToolWidgetCrop : public DMToolWidget {
    Q_OBJECT
public:
    // The frame as painted, in widget coordinates, ordered; inset holds how far the aspect
    // narrows it horizontally (insetX) or vertically (insetY).
    struct Frame {
        double left = 0, right = 0, top = 0, bottom = 0;
        double insetX = 0, insetY = 0;
    };

    explicit DMToolWidgetCrop(QWidget* parent = nullptr);
    ~DMToolWidgetCrop() override;

    void startEditing(ImageMod* mod) override;
    void prepareDisplayMods(GrowArray<ImageMod*> mods) override;
    void restoreDisplayMods(GrowArray<ImageMod*> mods) override;
    bool controlsNeedRebuild() override;
    void setImageRect(QRectF rect) override;
    void parameterAdjusted(ModParameter* parameter) override;
    void finishEditing() override;

    // An aspect forced by the document's output size mod (-1 none) and whether a landscape
    // ratio may turn upright for a portrait frame.
    void setAdoptedAspect(float aspect, bool flip);
    // The edge fractions into the controls crop's cp0..cp3, and the pixel crop.
    void updateCropPixels();
    // True when any of the five hover flags changed.
    bool updateHover(QPointF p);

    // The aspect the frame is held to: the adopted one, else the chosen one; 0 for none.
    float frameAspect() const;
    // The constrained frame for the current fractions and image rect.
    Frame constrainedFrame() const;

    ImageModCrop controlsCrop;           // the edit; its Aspect, Custom Aspect and Straighten are the controls
    ImageModCrop* editedCrop = nullptr;  // the document's crop mod while editing; not owned
    QRectF imageRect;                    // where the photo lies in the widget
    float savedPreviewRotation = 0.0f;   // the viewer's, from before the tool started
    // Share of the photo's width or height cut off at each side, 0..1.
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    bool hoverLeft = false, hoverRight = false, hoverTop = false, hoverBottom = false, hoverMove = false;
    bool leftButtonHeld = false;
    double lastX = 0.0, lastY = 0.0;     // the previous mouse position of a drag
    float adoptedAspect = -1.0f;         // -1: none
    bool orientationFlip = true;
    ModParameter* aspectParameter = nullptr;
    ModParameter* customAspectParameter = nullptr;
    ModParameter* straightenParameter = nullptr;
    ModParameter* resetParameter = nullptr;  // owned (ownedParameters)
    ModParameter* doneParameter = nullptr;   // owned (ownedParameters)
    GrowArray<ImageMod*> disabledDisplayMods;  // switched off for the display push; not owned
    QTimer straightenTimer;              // 500 ms after each Straighten change: the grid shows
    int cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;  // the constrained crop in photo pixels

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    DMMediaWidget* viewer() const;
    void setPreviewRotation(float degrees);
    void moveFrame(double dx, double dy);
    // The smallest share of the photo a frame keeps on each axis: 1 %, and one pixel.
    float minimumFrameX() const;
    float minimumFrameY() const;

    QPen framePen;
    QPen highlightPen;
    QPen gridPen;
    QBrush shadeBrush;
    QBrush cornerBrush;
    QBrush highlightCornerBrush;
};
