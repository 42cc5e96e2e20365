// AiPhotoCommands: AI Upscale and AI Denoise on a document's photo: the checks and their
// messages, the model run on a worker behind a progress box with Cancel, and on success
// the new picture with its undo step. A cancel or a failure leaves photo and history alone.
#pragma once

#include <functional>
#include <string>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"

class QWidget;
class UndoCommand;
class UndoImageViewer;
class UndoStack;
struct AiRunState;

// The document a command works on. The window fills it from the current document.
struct AiPhotoTarget {
    UndoImageViewer* viewer = nullptr;   // shows the photo; null: none loaded
    bool showsVideo = false;             // a video source cannot be upscaled or denoised
    UndoStack* undoStack = nullptr;      // the document's history; null: treated as no photo
    PixelInsets cropMargins;             // in image pixels
    float cropAngle = 0.0f;              // straighten angle in degrees
    // Upscaling only, both optional. The first is called with the photo locked before the
    // run and returns the tray's snapshot step (or null), pushed first in the undo group;
    // the second removes the crop from the tray after the new picture is in.
    std::function<UndoCommand*()> snapshotTray;
    std::function<void()> removeCrop;
    // All optional. Upscaling calls zoomAtLeast with the factor w / d once the size is
    // allowed, so the enlarged photo can take the zoomed photo's place on screen. Both
    // commands call keepView before the new picture is written and showNewPicture after it
    // (and after the crop is gone) to bring the view and the window up to date. running
    // gets the run's state while the model runs and null after, so a close can cancel it.
    std::function<void(float)> zoomAtLeast;
    std::function<void()> keepView;
    std::function<void()> showNewPicture;
    std::function<void(AiRunState*)> running;
};

// Both answer whether the photo changed. The model file is given so that the tests can
// run the commands over their own models; the window passes aiModelPath().
bool upscalePhoto(QWidget* parent, AiPhotoTarget& target, bool twoX, const std::string& modelPath);
bool denoisePhoto(QWidget* parent, AiPhotoTarget& target, const std::string& modelPath);

// Starts the work on a background thread and keeps the interface alive behind a box with
// the title and the progress text, checked every 0.2 s, until the worker has stored 100
// into the state's progress; the box's Cancel sets the state's cancel flag.
void runAiWorkWithProgress(QWidget* parent, const std::string& title, std::string (*progressText)(int),
                           std::function<void()> work, AiRunState& state);

// Tells the user why a run that was not cancelled changed nothing: no model file, or the
// model failed with the runtime's message.
void reportAiRunFailure(QWidget* parent, const AiRunState& state, const std::string& modelPath);
