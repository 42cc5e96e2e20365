// AI Upscale and AI Denoise over a stand-in viewer and a real undo history, with the
// generated test models in place of the shipped one: what a success commits, and that a
// cancel, a failing model, a missing model or a wrong-shaped one change nothing and say why.

#include <cstring>
#include <string>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "desktop_only/AiPhotoCommands.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/UndoCommand.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/libraries/AiImageCommands.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "tests/support/AiCommandDialogs.h"
#include "tests/support/FakeImageViewer.h"
#include "tests/support/OnnxTestSupport.h"

using namespace testsupport;

namespace {

// Stands in for the tray's snapshot: records that it was undone.
class TrayStep : public UndoCommand {
public:
    // The counter belongs to the caller, so a test can still read it after handing the step to the
    // history.
    explicit TrayStep(int* undone) : undone(undone) {}
    bool record() override { return true; }
    bool undo() override
    {
        ++*undone;
        return true;
    }
    bool redo() override { return true; }
    int* undone;
};

// Pixel (x, y): a pattern that differs from its neighbours in every channel.
void paintPattern(FloatImage& image)
{
    // One step right adds 37, one step down 11 and the next channel 85, all modulo 256: pixel (0,
    // 0) is 0, 85, 170 and (1, 0) is 37, 122, 207. A shifted or swapped result therefore shows up.
    // The values are whole numbers, so they can be compared exactly.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float* p = image.pixelAt(x, y);
            for (int k = 0; k < 3; ++k)
                p[k] = float((x * 37 + y * 11 + k * 85) % 256);
        }
}

// A 600 x 400 photo with three channels, wired to a viewer, a history and counting callbacks. The
// target holds pointers to the members and its lambdas capture this, so a Document must stay where
// it was built and not be copied.
struct Document {
    FloatImage photo{600, 400, 3};
    FakeViewer viewer;
    UndoStack history;
    AiPhotoTarget target;
    int trayUndone = 0;
    int cropRemoved = 0;

    Document()
    {
        paintPattern(photo);
        viewer.image = &photo;
        target.viewer = &viewer;
        target.undoStack = &history;
        target.snapshotTray = [this] { return new TrayStep(&trayUndone); };
        target.removeCrop = [this] { ++cropRemoved; };
    }
};

bool samePixels(const FloatImage& a, const FloatImage& b)
{
    // The sizes are compared first, and the && stops there on a mismatch, so memcmp never runs
    // past the smaller buffer. The comparison is of bytes, with no tolerance for rounding.
    return a.width == b.width && a.height == b.height && a.fPixelWidth == b.fPixelWidth &&
           std::memcmp(a.data, b.data, size_t(a.width) * size_t(a.height) * size_t(a.fPixelWidth) * sizeof(float)) == 0;
}

TEST(AiPhotoCommands, Upscale2XBakesTheCropIntoOneUndoGroup)
{
    Document doc;
    const FloatImage before(doc.photo);
    // The margins run left, right, top, bottom: 600 - 36 - 36 = 528 and 400 - 50 - 50 = 300, which
    // doubles to the 1056 x 600 expected below.
    doc.target.cropMargins = PixelInsets{36, 36, 50, 50};   // 528 x 300
    ASSERT_TRUE(upscalePhoto(nullptr, doc.target, true, testModel("up2_d2s.onnx")));
    ASSERT_EQ(doc.photo.width, 1056);
    ASSERT_EQ(doc.photo.height, 600);
    // The new top-left pixel is the cropped photo's top-left one.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(doc.photo.pixelAt(0, 0)[k], before.pixelAt(36, 50)[k]);
        // The last pixel of the result, (1055, 599), halves to (527, 299) within the crop, which
        // is (563, 349) in the original photo.
        EXPECT_EQ(doc.photo.pixelAt(1055, 599)[k], before.pixelAt(36 + 527, 50 + 299)[k]);
    }
    // The crop is now part of the pixels, so its margins have to be removed exactly once or they
    // would cut the enlarged photo again.
    EXPECT_EQ(doc.cropRemoved, 1);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_GE(doc.viewer.refreshes, 1);

    // A single undo must bring back both the pixels and the tray, which shows that the two were
    // recorded as one group.
    doc.history.undo();
    EXPECT_TRUE(samePixels(doc.photo, before));
    EXPECT_EQ(doc.trayUndone, 1);
}

TEST(AiPhotoCommands, IdentityDenoiseOfAFlatPhotoKeepsItsPixelsAsOneStep)
{
    Document doc;
    // With one colour everywhere, this test checks only that the values survive the trip through
    // the model, not where each pixel lands.
    doc.photo.fill(40.0f, 120.0f, 200.0f, 255.0f);
    const FloatImage before(doc.photo);
    ASSERT_TRUE(denoisePhoto(nullptr, doc.target, testModel("identity.onnx")));
    EXPECT_TRUE(samePixels(doc.photo, before));
    // A successful run is recorded even when the pixels come out the same.
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_EQ(doc.cropRemoved, 0);
}

TEST(AiPhotoCommands, DenoiseReturnsThePhotoAtItsOwnSize)
{
    Document doc;
    // Odd sides with a model that doubles its input: the result has to come back to exactly 1001 x
    // 601. The crop margins set below must neither shrink the photo nor be removed.
    doc.photo.resize(1001, 601);
    paintPattern(doc.photo);
    doc.target.cropMargins = PixelInsets{100, 100, 50, 50};
    ASSERT_TRUE(denoisePhoto(nullptr, doc.target, testModel("up2_d2s.onnx")));
    EXPECT_EQ(doc.photo.width, 1001);
    EXPECT_EQ(doc.photo.height, 601);
    EXPECT_EQ(doc.cropRemoved, 0);
}

// The title must match in full, while textPart need only occur somewhere in the message.
struct FailureCase {
    const char* model;
    const char* title;
    const char* textPart;
};

TEST(AiPhotoCommands, FailingMissingAndWrongModelsChangeNothingAndSaySo)
{
    const FailureCase cases[] = {
        {"fail_bright.onnx", "AI Model Failed", "could not process this photo"},
        {"two_ch.onnx", "AI Model Failed", "could not process this photo"},
        {"fixed100.onnx", "AI Model Failed", "could not process this photo"},
        {"no_such_model.onnx", "No AI Model", "no_such_model.onnx"},
    };
    for (const FailureCase& c : cases) {
        // Every model runs through both commands, each time with a fresh Document, so one case
        // cannot leave pixels or undo steps for the next.
        for (bool denoise : {false, true}) {
            Document doc;
            // Dark at the left, bright at the right: the fail-on-bright model fails after
            // its first tile, when part of the result is already composited.
            for (int y = 0; y < doc.photo.height; ++y)
                for (int x = 0; x < doc.photo.width; ++x)
                    for (int k = 0; k < 3; ++k)
                        doc.photo.pixelAt(x, y)[k] = x >= 500 ? 250.0f : float((x + y) % 100);
            // Margins are set so that a failed upscale has a crop it could wrongly remove.
            doc.target.cropMargins = PixelInsets{10, 10, 10, 10};
            const FloatImage before(doc.photo);
            // The watch has to exist before the command runs, because the message is shown during
            // that call.
            DialogWatch watch;
            const bool changed = denoise ? denoisePhoto(nullptr, doc.target, testModel(c.model))
                                         : upscalePhoto(nullptr, doc.target, true, testModel(c.model));
            const std::string what = std::string(c.model) + (denoise ? " denoise" : " upscale");
            EXPECT_FALSE(changed) << what;
            EXPECT_TRUE(samePixels(doc.photo, before)) << what;
            EXPECT_EQ(doc.history.undoCount(), 0) << what;
            EXPECT_EQ(doc.cropRemoved, 0) << what;
            EXPECT_EQ(watch.title, QString::fromUtf8(c.title)) << what;
            // For the missing model the expected part is the file name itself, so the message has
            // to tell the user which file was not found.
            EXPECT_TRUE(watch.text.contains(QString::fromUtf8(c.textPart))) << what << ": " << watch.text.toStdString();
        }
    }
}

TEST(AiPhotoCommands, CancelChangesNothingAndShowsNoFailure)
{
    Document doc;
    doc.photo.resize(2400, 1600);
    paintPattern(doc.photo);
    const FloatImage before(doc.photo);
    DialogWatch watch;
    // The cancel is arranged beforehand because upscalePhoto does not return until the run has
    // ended.
    cancelProgressSoon();
    EXPECT_FALSE(upscalePhoto(nullptr, doc.target, false, testModel("up4.onnx")));
    EXPECT_TRUE(samePixels(doc.photo, before));
    EXPECT_EQ(doc.history.undoCount(), 0);
    EXPECT_EQ(doc.cropRemoved, 0);
    // An empty title means that no message was caught: a cancel is the user's own choice and is
    // not reported as a failure.
    EXPECT_TRUE(watch.title.isEmpty()) << watch.title.toStdString();
}

// Cancel pressed once the work is done but while its box is still up: the run counts as
// cancelled, so its result is not taken.
TEST(AiPhotoCommands, ACancelPressedAsTheWorkFinishesStillCancels)
{
    AiRunState state;
    QTimer poll;
    // The handler captures state and poll by reference; both are locals that outlive the blocking
    // call below.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // A box that is not yet visible or has no button is passed over, and a later tick
            // tries again.
            if (box && box->isVisible() && !box->buttons().isEmpty()) {
                // Stopping first keeps the timer from firing again while the click is being
                // handled.
                poll.stop();
                // The box's first turn of the event loop: the worker is let finish first.
                while (state.progress.load() < 100)
                    std::this_thread::yield();
                // The wait above held up this thread's event loop, so the box could not close in
                // the meantime and the click arrives after progress reached 100.
                box->buttons().first()->click();
                return;
            }
        }
    });
    // An interval of zero fires on each pass of the event loop. The timer is started first because
    // the next call blocks and runs the loop that drives it.
    poll.start(0);
    runAiWorkWithProgress(
        nullptr, "Upscaling", [](int) { return std::string("Working"); }, [&] { state.progress.store(100); }, state);
    poll.stop();
    // The work had already finished, so only the late click can have set this flag.
    EXPECT_TRUE(state.cancel.load());
}

TEST(AiPhotoCommands, NoPhotoAndFullSizePhotosAreRefused)
{
    {
        Document doc;
        doc.viewer.image = nullptr;
        DialogWatch watch;
        EXPECT_FALSE(upscalePhoto(nullptr, doc.target, true, testModel("up2_d2s.onnx")));
        EXPECT_EQ(watch.title, QStringLiteral("No Image Loaded"));
        EXPECT_EQ(watch.text, QStringLiteral("An image file must be loaded to upscale."));
    }
    {
        Document doc;
        // A photo is still attached to the viewer here, yet the video flag alone must lead to the
        // same refusal as having no image.
        doc.target.showsVideo = true;
        DialogWatch watch;
        EXPECT_FALSE(denoisePhoto(nullptr, doc.target, testModel("identity.onnx")));
        EXPECT_EQ(watch.title, QStringLiteral("No Image Loaded"));
        EXPECT_EQ(watch.text, QStringLiteral("An image file must be loaded to denoise."));
    }
    {
        Document doc;
        // Only the width is large; at 20 pixels high the photo has few pixels, so the refusal
        // comes from the length of one side and not from the area.
        doc.photo.resize(10000, 20);
        DialogWatch watch;
        EXPECT_FALSE(upscalePhoto(nullptr, doc.target, true, testModel("up2_d2s.onnx")));
        EXPECT_EQ(watch.title, QStringLiteral("Can't Upscale"));
        EXPECT_EQ(doc.photo.width, 10000);
        EXPECT_EQ(doc.history.undoCount(), 0);
    }
}

} // namespace
