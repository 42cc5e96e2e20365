// DMImageWithProcessing: one picture of the preset chooser: an image processed by a mod
// list on a worker thread of its own, shown once done. The worker touches no widget: it
// renders at the size copied for it on the GUI thread, keeps a QImage and asks for a
// repaint through a queued call.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include <QImage>
#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

class ImageMod;
class ProcessingPipeline;

class DMImageWithProcessing : public QWidget {
    Q_OBJECT
public:
    enum State { Idle = 0, Processing = 1, Stopping = 2, Done = 3 };

    // Idle, no pictures. The source and the pipeline are deleted with the widget when owned.
    DMImageWithProcessing(QWidget* parent, FloatImage* source, bool ownsSource, ProcessingPipeline* pipeline,
                          bool ownsPipeline);
    // Waits for every thread that still refers to it (a worker not yet started, a
    // background stop), drops the pictures, then deletes what it owns.
    ~DMImageWithProcessing() override;

    // The colour space the result is shown from; copied at the next start. Null: none.
    void setColorProfileMod(const ImageMod* mod) { colorProfileMod_ = mod; }
    // Clones the mods (and the colour-profile mod) and renders them on a detached worker.
    void startProcessing(const GrowArray<ImageMod*>& mods);
    // Renders the list into the display image at the size last copied from the widget.
    // With cloneFirst it works on clones. False without a source or pipeline, or when the
    // render was stopped or the widget is going away (then nothing is shown).
    // A start gives its generation: a stop asked for after it wins, whichever thread
    // runs first. -1 renders whatever stops came before.
    bool process(const GrowArray<ImageMod*>& mods, bool cloneFirst, const ImageMod* colorProfileMod = nullptr,
                 int generation = -1);
    // Drops the picture and the pipeline's kept image; waits for a running process.
    void stopProcessing();
    // The same on a detached thread of its own.
    void stopProcessingInBackground();

    int state() const { return state_.load(); }
    // A copy of the finished picture; null while there is none.
    QImage displayImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Counts the threads that still refer to this widget, so the destructor can wait for
    // them; shared with those threads so the count outlives the widget's last look at it.
    struct PendingThreads;

    void copyTargetSize();
    void threadStarted();

    FloatImage* source_;
    bool ownsSource_;
    ProcessingPipeline* pipeline_;
    bool ownsPipeline_;
    const ImageMod* colorProfileMod_ = nullptr;  // not owned; the chooser's

    std::mutex mutex_;                      // guards the pictures; a running process holds it
    std::unique_ptr<FloatImage> result_;    // only while processing
    QImage display_;                        // ARGB32, the finished picture; null when none
    std::atomic<int> state_{Idle};          // read by the GUI thread without the mutex
    std::atomic<bool> closing_{false};
    std::atomic<int> generation_{0};        // raised by every stop      // set by the destructor: a late worker does nothing
    std::atomic<int> targetWidth_{0};       // the widget's size times the interface scale,
    std::atomic<int> targetHeight_{0};      // copied on the GUI thread
    std::shared_ptr<PendingThreads> pending_;
};
