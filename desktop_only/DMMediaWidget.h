// DMMediaWidget: a document's viewer. It owns the open photo and display clones of the
// document's effect stack, places the picture in the widget (fit, zoom, pan, preview
// rotation), maps positions between the widget and the photo, and renders what is
// visible on a render thread of its own (DMMediaWidgetRender.cpp).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <QImage>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include "desktop_only/DMHistogramWidget.h"
#include "desktop_only/PixelSample.h"
#include "desktop_only/UndoImageViewer.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/OwnedMutex.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "media/MediaInfo.h"
#include "media/VideoLoaderSaverTime.h"

class DMColorManager;
class DMHistogramWindow;
class DMMediaLoader;
class DMSubWindow;
class ImageMod;
class ProcessingPipeline;

class DMMediaWidget : public QWidget, public UndoImageViewer {
    Q_OBJECT
public:
    // Where the displayed picture lies in the widget, in logical pixels.
    struct Placement {
        double left = 0.0;
        double top = 0.0;
        double width = 0.0;
        double height = 0.0;
    };
    // A rectangle of display-source pixels, edges included; right or bottom -1 for none.
    struct PixelRect {
        int left = 0;
        int top = 0;
        int right = -1;
        int bottom = -1;
    };
    // Points of the render thread a test may stop at (setRenderProbeForTesting).
    enum class RenderPoint {
        PassStarted,          // the pass took its snapshot and cleared render-requested
        BeforeRunningRelease, // the last pass read render-requested; the flag is still held
    };

    explicit DMMediaWidget(QWidget* parent);
    ~DMMediaWidget() override;

    // ---- media ----
    // Takes ownership of the image (null only closes); info is copied when given.
    void setMediaImage(FloatImage* image, const MediaInfo* info);
    void closeMedia();
    void clearDisplay();
    void mediaImageChanged();
    // With a photo open: the photo, with the media lock held until unlockMediaImage on
    // the same thread. Null (and no lock) without one.
    FloatImage* lockMediaImage();
    void unlockMediaImage();
    void markAllDirty();
    void flipMedia(bool horizontal, bool vertical);
    void rotateMedia(bool clockwise);
    bool hasMedia() const { return hasMedia_; }
    // The open photo's size in pixels (0 without one); read on the GUI thread, which writes it.
    int mediaWidth() const { return mediaWidth_; }
    int mediaHeight() const { return mediaHeight_; }
    const MediaInfo& mediaInfo() const { return mediaInfo_; }

    // ---- the picture as the undo history's image steps see it ----
    void lockMedia() override { mediaLock_.lock(); }
    void unlockMedia() override { mediaLock_.unlock(); }
    FloatImage* shownImage() override { return loadedImage_; }
    uint64_t mediaGeneration() override { return mediaGeneration_; }
    void shownImageChanged() override { mediaImageChanged(); }

    // ---- queries; each takes a lock only when the calling thread does not hold it ----
    QSize outputSize(bool includeCrop, bool includeBorder, bool includeSize, float* scaleOut = nullptr);
    // Crop edges in photo pixels; zeros (straightenOut untouched) without a crop or a photo.
    PixelInsets cropRectPixels(float* straightenOut = nullptr);
    int bitDepth() const;
    // The loaded photo's own size, before any geometry mod; 0 x 0 without one.
    QSize mediaSize();
    int videoSourceQuery() const { return 1; }
    // The video frame source (never one here) with the video lock held; unlockVideo after.
    DMMediaLoader* lockVideo();
    void unlockVideo();
    PixelSample pixelAt(int x, int y);
    // The sampler behind pixelAt, for normalised picture coordinates (0..1 across the
    // displayed picture); takes the media lock unless the caller holds it.
    PixelSample sampleRegion(float u, float v);
    // The output size the display is laid out for (every geometry kind exactly when shown).
    QSize shownOutputSize() const { return QSize(outputWidth_, outputHeight_); }
    bool widgetToImage(float x, float y, float* outX, float* outY, bool addCropOffset, bool clamp);
    bool imageToWidget(float x, float y, float* outX, float* outY, bool subtractCropOffset);
    PixelRect visibleImageRect();
    // The visible part of a display source of sourceWidth x sourceHeight pixels for that
    // placement in a widget of widgetWidth x widgetHeight.
    static PixelRect visibleRect(const Placement& placement, int widgetWidth, int widgetHeight,
                                 int sourceWidth, int sourceHeight);

    // ---- view ----
    // A negative x or y means the cursor's position.
    void setZoom(float zoom, float x = -1.0f, float y = -1.0f);
    // "Zoom Toggle": fits when zoomed in to 1.0 or more outside fit mode, else 1.0.
    void toggleZoom();
    void updatePlacement();
    Placement placement();
    // Puts back a placement saved earlier (the AI commands keep the picture's size on screen).
    void setPlacement(const Placement& placement);
    void setShowGeometry(bool show);
    void setEffectsSuppressed(bool suppressed);
    void setPreviewRotation(float degrees);
    // The viewer's graph window: its child, hidden until a graph command shows it.
    DMHistogramWindow* histogramWindow() const { return histogramWindow_; }

    float zoom = 1.0f; // device pixels per output pixel
    bool fitMode = true;
    double focusX = 0.5, focusY = 0.5;   // picture point, 0..1 across the displayed picture
    double anchorX = 0.5, anchorY = 0.5; // widget point the focus stays under, 0..1
    float previewRotation = 0.0f;        // degrees

    // ---- rendering ----
    // Clones the mods (they stay the caller's) and requests a render.
    void setModList(GrowArray<ImageMod*> list, bool fast);
    void startRender(bool fast, bool force);
    // The picture through the crop and size mods (the default picture without a photo)
    // into target within maxWidth x maxHeight; false when target already holds it.
    bool renderGeometryPreview(FloatImage& target, int maxWidth, int maxHeight);
    // Stops the render thread after its current pass and waits for it to end. The close
    // path calls it before the viewer goes; the destructor calls it too.
    void stopRendering();

    // ---- what the render has produced, for the main window and tests ----
    bool isRendering() const { return renderRunning_.load(); }
    float renderDivisor();
    bool hiResTimerActive() const { return hiResTimer_.isActive(); }
    QImage displayImageCopy();
    QSize displaySourceSize();
    int renderThreadsStarted() const { return threadsStarted_.load(); }
    int renderPassesRun() const { return passesRun_.load(); }
    // Tests only: called on the render thread at each RenderPoint; null removes it.
    void setRenderProbeForTesting(std::function<void(RenderPoint)> probe);

    static constexpr float kFastDivisor = 1.4f;

signals:
    void emptyClickSignal();
    void repaintDisplaySignal();
    void displayUpdatedSignal();
    void imageRepositionedSignal();
    void startHiResTimerSignal();
    void frameNudgedSignal(VideoLoaderSaverTime time);

public slots:
    void updateDisplayTimerFired();
    void hiResRefreshTimerFired();
    void repaintDisplaySlot();
    void histogramWindowResized(DMSubWindow* window);

private slots:
    // Posted by the render thread, so every receiver of its signals runs on the GUI thread.
    void deliverDisplaySignals();
    void deliverHiResSignal();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // With the state lock held: outputSize with every geometry kind exactly when shown.
    void recomputeOutputSize();
    void setRenderFlags(bool sourceDirty, bool regionChanged);
    void markGeometryPreviewStale();
    // Drops the display image, both cached images and the graph's data (media lock held).
    void releaseDisplay();
    void startHiResTimer();

    // Render thread (DMMediaWidgetRender.cpp).
    void renderThreadMain();
    // One pass; answers whether render-requested was set again by its end.
    bool renderPass();
    void prepareRenderRegion(FloatImage& region, RenderGeometry& geometry);

    // Media (media lock).
    FloatImage* loadedImage_ = nullptr;
    uint64_t mediaGeneration_ = 0; // raised by every photo set
    MediaInfo mediaInfo_;
    FloatImage displaySource_; // the photo after the geometry mods, at display resolution
    FloatImage regionImage_;   // the processed visible part of displaySource_
    int regionLeft_ = 0;       // where regionImage_ sits in displaySource_
    int regionTop_ = 0;
    SourcePlacement sourcePlacement_; // where photo pixels land in displaySource_
    FloatImage defaultImage_;

    // State (state lock; flags written only under it).
    GrowArray<ImageMod*> modClones_;
    bool hasMedia_ = false; // also written under the media lock
    int mediaWidth_ = 0;
    int mediaHeight_ = 0;
    bool showGeometry_ = true;
    bool effectsSuppressed_ = false;
    bool histogramShown_ = false;       // the graph window is shown: passes fill it
    HistogramGraphSize histogramSize_;  // its graph's size as the GUI thread last saw it
    int outputWidth_ = -1;
    int outputHeight_ = -1;
    bool renderRequested_ = false;
    bool sourceDirty_ = false;
    bool regionChanged_ = false;
    bool geometryPreviewStale_ = true;
    float renderDivisor_ = kFastDivisor;
    DMColorManager* displayTransform_ = nullptr; // owned, or none
    ProcessingPipeline* pipeline_;

    // Display (display lock): what paint draws and what a pass snapshots.
    QImage displayImage_;
    Placement placement_;
    int widgetWidth_ = 0;
    int widgetHeight_ = 0;
    float displayScale_ = 1.0f; // uiScale when the placement was made
    int sourceWidth_ = 0;       // displaySource_'s size, for the GUI thread's queries
    int sourceHeight_ = 0;

    // The render thread's copy of the display state for the pass it runs.
    Placement passPlacement_;
    int passWidgetWidth_ = 0;
    int passWidgetHeight_ = 0;

    OwnedMutex stateLock_;
    OwnedMutex mediaLock_;
    std::mutex displayLock_;
    std::mutex videoLock_;
    std::mutex videoRequestLock_;
    // Taken by the requester with a try, released by the render thread as it ends: a flag,
    // since a mutex must be released by the thread that took it.
    std::atomic<bool> renderRunning_{false};
    std::atomic<bool> stopRequested_{false};
    std::thread renderThread_;
    std::atomic<int> threadsStarted_{0};
    std::atomic<int> passesRun_{0};
    std::function<void(RenderPoint)> renderProbe_;

    QTimer updateTimer_;
    QTimer hiResTimer_;
    DMHistogramWindow* histogramWindow_; // child
};
