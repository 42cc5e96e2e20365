// DMToolTipBox: the framed help box, a bold title over a body text and, optionally, a
// preview picture rendered from a source image through a list of mods (replaying the
// hovered mod's animation), sized to its content; its owner places and shows it.
#pragma once

#include <memory>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

class ImageMod;
class ImageModColorProfile;
class QLabel;
struct ToolTipPreviewRequest;
struct ToolTipPreviewWorker;

class DMToolTipBox : public QWidget {
    Q_OBJECT
public:
    explicit DMToolTipBox(QWidget* parent);
    ~DMToolTipBox() override;

    // Texts only, no picture; an empty one is left out.
    void setText(const GrowString& title, const GrowString& body);
    // The texts and, with a source image and a list, a preview of the source through
    // copies of the mods; the hovered mod (null: a still picture) replays its frames.
    // Previews render on a worker and arrive on a later turn of the event loop.
    void setContent(const GrowString& title, const GrowString& body, const GrowArray<ImageMod*>* mods,
                    ImageMod* hovered);
    // The picture previews start from (not owned; copied by the next setContent); the
    // next preview renders from scratch.
    void setSourceImage(FloatImage* image);
    // Sizes the box to its texts and places them.
    void layoutBox();

    const GrowString& title() const { return title_; }
    const GrowString& body() const { return body_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* bodyLabel() const { return bodyLabel_; }
    QLabel* backgroundLabel() const { return backgroundLabel_; }
    QLabel* previewLabel() const { return previewLabel_; }
    bool hasPreview() const { return hasPreview_; }
    // The copies the preview renders, and those of them that replay their frames.
    const GrowArray<ImageMod*>& modCopies() const { return modCopies_; }
    const GrowArray<ImageMod*>& animatedMods() const { return animatedMods_; }
    // Whether a preview is being rendered or waits to be.
    bool isRenderingPreview() const;

    int boxWidth = 350;
    int margin = 10;
    int bottomPadding = 20;
    int previewWidth = 350;
    int previewHeight = 300;
    int frameInterval = 100;  // milliseconds between animation frames
    int frameIndex = 0;
    // The document's colour profile the preview is converted for the display from; not
    // owned, set by the owner before each effect hover; null: no conversion.
    ImageModColorProfile* colorProfileMod = nullptr;

signals:
    void buttonPressed(QWidget* widget);
    // A rendered preview reached the preview label.
    void previewShown();

public slots:
    void onClicked();
    void animationTimerFired();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void clearModCopies();
    void renderPreview(const GrowArray<ImageMod*>& mods);
    void startPreviewRender(std::unique_ptr<ToolTipPreviewRequest> request);
    void previewRendered(const QImage& picture, uint64_t request);

    QLabel* bodyLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* backgroundLabel_ = nullptr;
    GrowString title_;
    GrowString body_;
    bool hasTitle_ = false;
    bool hasBody_ = false;
    bool hasPreview_ = false;
    QLabel* previewLabel_ = nullptr;
    FloatImage* sourceImage_ = nullptr;       // not owned
    bool sourceChanged_ = true;               // the next render starts without the pipeline's cache
    std::shared_ptr<const FloatImage> sourceCopy_;  // what the worker renders from
    GrowArray<ImageMod*> modCopies_;          // owned
    GrowArray<ImageMod*> animatedMods_;       // among modCopies_
    QTimer animationTimer_;
    uint64_t requestNumber_ = 0;              // raised by each render asked for
    std::unique_ptr<ToolTipPreviewWorker> worker_;
};
