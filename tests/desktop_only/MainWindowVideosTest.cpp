// The two video commands driven through their dialogs as a person answers them: the
// slideshow with and without a track (and a photo gone by the time it is read), its
// adjustments held while the tray changes, the refusal of a track too short for its
// photos, a folder that cannot be written, a track that is not audio, the cancel, the
// photo-plus-audio video and its profile conversion, and a close asked for while a
// command writes.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/SaveSizeWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/qt/qtMultiDataWidget.h"
#include "media/DMMediaLoader.h"
#include "mods/tone_color/ImageModExposure.h"
#include "tests/support/MediaClips.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;
using testsupport::whenModalsShow;

namespace {

using Step = std::function<void(QWidget*)>;

// Gives an empty string for a modal that is not a DialogWindow, such as a file dialog, so callers
// can ask any modal without checking its type first.
QString dialogText(QWidget* modal)
{
    auto* dialog = qobject_cast<DialogWindow*>(modal);
    return dialog ? dialog->ui.dialogText->text() : QString();
}

// Answers a standard dialog, recording its title and text.
Step answer(bool accept, std::vector<std::string>* said = nullptr)
{
    // The title and text are recorded before the dialog is closed, while they can still be read.
    // The step runs long after answer() has returned, so the vector behind said has to outlive the
    // command.
    return [accept, said](QWidget* modal) {
        if (said)
            said->push_back(modal->windowTitle().toStdString() + ": " + dialogText(modal).toStdString());
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    };
}

// Types the names into a file dialog's name field (several as "a" "b") and accepts.
Step chooseFiles(std::vector<std::string> paths, std::function<void()> then = {})
{
    // Paths and callback are captured by value, because the step runs later, when the arguments of
    // chooseFiles are gone.
    return [paths, then](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // This is the object name of the name field in Qt's own file dialog. A native system
        // dialog has no such child and would fail the assertion below.
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        QString text;
        if (paths.size() == 1) {
            text = QString::fromStdString(paths[0]);
        } else {
            // Several names are typed without their folder, as "a.png" "b.png", so the dialog is
            // first moved to the folder of the first path. All the paths therefore have to share
            // one folder.
            dialog->setDirectory(QString::fromStdString(std::filesystem::path(paths[0]).parent_path().string()));
            for (const std::string& p : paths)
                text += QStringLiteral("\"%1\" ").arg(QString::fromStdString(std::filesystem::path(p).filename().string()));
        }
        field->setText(text);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        // Runs after the choice is accepted but before the command gets control back from the
        // dialog. A test can remove a chosen file here: the dialog has seen it, the command has
        // yet to read it.
        if (then)
            then();
    };
}

// Sets the fields of a form by their labels (a number's text or a choice's index), then
// presses its OK button.
Step fillForm(std::map<std::string, std::string> values, std::string* title = nullptr)
{
    // An empty map changes nothing and accepts the form with the values it offers.
    return [values, title](QWidget* modal) {
        if (title)
            *title = modal->windowTitle().toStdString();
        auto* form = modal->findChild<qtMultiDataWidget*>();
        ASSERT_NE(form, nullptr);
        for (const auto& [label, value] : values) {
            bool found = false;
            for (const qtMultiDataWidget::FormRow& row : form->formRows()) {
                // Rows without widgets have nothing to fill in and are passed over.
                if (row.field->label != label || row.widgets.empty())
                    continue;
                found = true;
                if (auto* entry = qobject_cast<QLineEdit*>(row.widgets[0])) {
                    // setText does not emit editingFinished, so the signal is sent by hand to make
                    // the form take the value.
                    entry->setText(QString::fromStdString(value));
                    emit entry->editingFinished();
                } else if (auto* choice = qobject_cast<QComboBox*>(row.widgets[0])) {
                    // As a person's pick: the form listens to activated only.
                    choice->setCurrentIndex(std::stoi(value));
                    emit choice->activated(choice->currentIndex());
                }
            }
            // A label that matches no row fails the test; otherwise the form would quietly run
            // with its default.
            EXPECT_TRUE(found) << "no row " << label;
        }
        qobject_cast<QDialog*>(modal)->accept();
    };
}

// Each test queues one step per dialog, in the order in which the command opens them, and then
// calls run(), which returns when the command is over. The steps play the person's part: they
// type, choose, press and note what was said. The checks then look at the written file through
// probe() or a media loader, at the recorded messages and at the captured output. A dialog added
// to, removed from or moved within a command shifts the steps after it, so the lists here have to
// change with it.
class MainWindowVideosTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The last save path is a stored preference that the commands read and write, so the old
        // value is kept for TearDown. It is pointed into the temporary folder before the window
        // exists; before.mp4 is just a path there, and its folder is what the save dialog later
        // proposes.
        saved = preferencesDocument.getString(GrowString("LastSavePathStr"), GrowString(""), false);
        preferencesDocument.setString(GrowString("LastSavePathStr"), GrowString((folder / "before.mp4").c_str()),
                                      false);
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    }
    void TearDown() override
    {
        // The window goes first, so that nothing it may store while closing can overwrite the
        // restored preference.
        window.reset();
        preferencesDocument.setString(GrowString("LastSavePathStr"), saved, false);
    }

    // Writes an 80 by 60 picture in one colour. With a single colour, any pixel of a decoded frame
    // can stand for the whole photo.
    std::string photo(const std::string& name, QColor colour = QColor(200, 60, 40))
    {
        const std::string path = folder / name;
        EXPECT_TRUE(testsupport::writePng(path, 80, 60, [colour](int, int) { return colour; }));
        return path;
    }
    std::string track(const std::string& name, double seconds)
    {
        const std::string path = folder / name;
        testsupport::writeSineWav(path, seconds, 8000);
        return path;
    }
    void run(const char* command)
    {
        QAction action(QString::fromUtf8(command));
        // With SHOW_STDOUT set, the output goes to the terminal and printed stays empty, so tests
        // that search printed need the variable unset.
        const bool capture = !std::getenv("SHOW_STDOUT");
        if (capture)
            testing::internal::CaptureStdout();
        // The command runs its dialogs and its writing inside this call. When it returns, the
        // video is finished, refused or cancelled, and the checks can follow directly.
        window->menuTriggered(&action);
        if (capture)
            printed = testing::internal::GetCapturedStdout();
    }
    std::map<std::string, std::string> probe(const std::string& path) { return testsupport::probeStreams(path); }
    // The progress box's text once the loop has written to it ("Writing frame ..." or
    // "Processing: ..."), then also; it is otherwise left to run.
    Step watchProgress(QString* text, std::function<void(QWidget*)> also = {})
    {
        // The step only starts a timer and returns, so the command goes on writing while the timer
        // looks at the box. The string behind text must live until the command ends.
        return [text, also](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("Saving Video"));
            auto* poll = new QTimer(qApp);
            // Turns null when the box is destroyed, so a timeout after a very short write does not
            // touch a dead widget.
            QPointer<QWidget> box(modal);
            QObject::connect(poll, &QTimer::timeout, [poll, box, text, also] {
                const QString now = box ? dialogText(box) : QString();
                // The bare word is the text the box opens with. Polling goes on until the writing
                // loop has replaced it; if the box is gone first, the recorded text is empty.
                if (box && now == QStringLiteral("Processing"))
                    return;
                *text = now;
                // The timer is stopped before the callback runs, since that may press Cancel or
                // change the tray and must happen once. It is freed with deleteLater because this
                // code runs inside its own timeout.
                poll->stop();
                poll->deleteLater();
                if (box && also)
                    also(box);
            });
            poll->start(5);
        };
    }
    // Types the size (none: as offered) and a quality into the save options dialog and
    // presses "Save...". A tiny video at quality 0 would ask the encoder for less than a
    // kilobit a second.
    Step sizeForm(int width = 0, int height = 0)
    {
        return [this, width, height](QWidget* modal) {
            sizeTitle = modal->windowTitle().toStdString();
            auto* dialog = qobject_cast<SaveSizeWindow*>(modal);
            ASSERT_NE(dialog, nullptr);
            // setText emits textChanged but not textEdited, so the signal that a person's typing
            // would cause is sent by hand.
            const auto type = [](QLineEdit* field, int value) {
                field->setText(QString::number(value));
                emit field->textEdited(field->text());
            };
            // Read before anything is typed, so this is the size the command proposed.
            offeredSize = QSize(dialog->widthValue, dialog->heightValue);
            if (width > 0) {
                type(dialog->widthField, width);
                type(dialog->heightField, height);
            }
            type(dialog->qualityField, 40);
            dialog->saveButton->click();
        };
    }

    // Answers this dialog and every later one as answer(true) does, passing over the
    // progress box, which may show for a moment or not be seen at all before them.
    Step answerPastTheProgressBox(std::vector<std::string>* said)
    {
        // Used where a failure may come before or after the progress box appears, so that a fixed
        // list of steps would not fit.
        return [this, said](QWidget* first) {
            const auto handle = [said](QWidget* modal) {
                if (modal->windowTitle() != QStringLiteral("Saving Video"))
                    answer(true, said)(modal);
            };
            handle(first);
            // Owned by the window, so the polling ends when TearDown destroys it.
            auto* poll = new QTimer(window.get());
            // The last modal seen is remembered so that a dialog is handled once even if it is
            // still open at the next timeout. As a QPointer it turns null when that dialog dies,
            // so a new one at the same address is not mistaken for it.
            QObject::connect(poll, &QTimer::timeout, [handle, last = QPointer<QWidget>(first)]() mutable {
                QWidget* modal = QApplication::activeModalWidget();
                // The progress box is remembered here too, although handle() leaves it alone.
                if (modal && modal->isVisible() && modal != last.data()) {
                    last = modal;
                    handle(modal);
                }
            });
            poll->start(10);
        };
    }

    TempFolder folder;
    GrowString saved;
    std::unique_ptr<MainWindow> window;
    std::string printed;
    std::string sizeTitle;
    QSize offeredSize;
};

// The third photo is deleted just after it is chosen, so it is in the list but cannot be read. The
// command must finish, keep that photo's share of the time and name the file at the end. Three
// photos at 5 seconds each and 30 frames a second make 450 frames.
TEST_F(MainWindowVideosTest, SlideshowOfThreePhotosWithOneGoneShowsItBlackAndSaysSo)
{
    const std::vector<std::string> photos = {photo("a.png"), photo("b.png"), photo("c.png")};
    std::vector<std::string> said;
    QString progressText;
    whenModalsShow({
        answer(true, &said),
        chooseFiles(photos, [&] { std::filesystem::remove(photos[2]); }),
        answer(false, &said),  // "Don't Add Audio"
        fillForm({}),
        sizeForm(64, 48),
        chooseFiles({folder / "show"}),
        watchProgress(&progressText),
        answer(true, &said),
    });
    run("Create Slideshow...");

    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0], "Choose Slideshow Files: First, select all images for the slideshow.");
    EXPECT_EQ(said[1], "Add Audio: Would you like to add audio to your slideshow?");
    EXPECT_EQ(said[2], "Photos Not Loaded: These photos could not be loaded and show as black frames in the "
                       "video: c.png");
    EXPECT_EQ(sizeTitle, "Choose Save Options");
    EXPECT_EQ(offeredSize, QSize(1920, 1080));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Writing frame \\d+ of 450$")).match(progressText).hasMatch())
        << progressText.toStdString();
    // The name was typed without an extension; the command adds .mov.
    const std::string out = folder / "show.mov";
    auto found = probe(out);
    EXPECT_EQ(found["video.nb_frames"], "450");
    EXPECT_EQ(found["video.width"], "64");
    // count() is used because reading a missing key with [] would create it. No audio stream means
    // no such key.
    EXPECT_EQ(found.count("audio.codec_type"), 0u);
    EXPECT_EQ(std::string(preferencesDocument.getString(GrowString("LastSavePathStr"), GrowString(""), false).c_str()),
              out);
    EXPECT_NE(printed.find("secondsPerFrame: 5.000000"), std::string::npos);
}

// With the track setting the length, 1.5 seconds shared by three photos gives 0.5 seconds each. At
// 30 frames a second that is 15 frames a photo and 45 in all, against the 150 a photo of the
// default 5 seconds.
TEST_F(MainWindowVideosTest, SlideshowFitToATrackSharesItAndCarriesTheSound)
{
    const std::vector<std::string> photos = {photo("a.png"), photo("b.png"), photo("c.png")};
    const std::string sound = track("tone.wav", 1.5);
    whenModalsShow({
        answer(true),
        chooseFiles(photos),
        answer(true),  // "Select Audio File"
        chooseFiles({sound}),
        fillForm({{"Duration Type", "1"}, {"Order Of Images", "1"}}),
        sizeForm(33, 25),
        chooseFiles({folder / "fit"}),
    });
    run("Create Slideshow...");

    auto found = probe(folder / "fit.mov");
    EXPECT_EQ(found["video.nb_frames"], "45");  // 0.5 s, 15 frames, each
    EXPECT_EQ(found["video.width"], "32");      // odd sides lose one
    EXPECT_EQ(found["video.height"], "24");
    ASSERT_FALSE(found["audio.duration"].empty());
    // The block that reaches the end is written whole: up to 1024 samples more.
    EXPECT_NEAR(std::stod(found["audio.duration"]), 1.5, 0.2);
    // Despite its name, the preference holds the full path of the chosen track, not its folder.
    EXPECT_EQ(std::string(preferencesDocument.getString(GrowString("LastAudioLoadDir"), GrowString(""), false).c_str()),
              sound);
}

TEST_F(MainWindowVideosTest, TheAdjustmentsAsTheyWereAtTheStartHoldWhenTheTrayEmptiesMeanwhile)
{
    const QColor grey(128, 128, 128);
    const std::vector<std::string> photos = {photo("a.png", grey), photo("b.png", grey), photo("c.png", grey)};
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(photo("shown.png", grey))));
    // The flattened list may hold something even without tiles, so the count before adding
    // Exposure is the mark to return to after the clearing.
    const int plain = window->currentTray()->flattenedMods(false, true).count;
    ImageModExposure brighter(1.6f);
    window->currentTray()->addModToTray(&brighter, false);
    QString progressText;
    whenModalsShow({
        answer(true),
        chooseFiles(photos),
        answer(false),
        fillForm({{"Duration Per Image (Seconds)", "1"}}),
        sizeForm(32, 32),
        chooseFiles({folder / "held"}),
        // While the first photo is written, its tiles go.
        watchProgress(&progressText, [this](QWidget*) { window->currentTray()->clearTray(false); }),
    });
    run("Create Slideshow...");
    // Shows that the tray really was emptied during the writing. Without that, a brightened last
    // photo would prove nothing.
    ASSERT_EQ(window->currentTray()->flattenedMods(false, true).count, plain) << "the tile stayed";

    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    ASSERT_TRUE(reader->open(folder / "held.mov"));
    IntImage frame;
    VideoLoaderSaverTime time;
    AudioBlock scratch;
    int frames = 0;
    std::array<int, 3> last{};
    // Reads to the end of the video, so last is left holding the centre pixel of the final frame.
    // That frame belongs to the third photo, prepared long after the tiles went.
    while (reader->nextVideoFrame(frame, time, scratch) == DMMediaLoader::Delivered) {
        last = testsupport::rgb16At(frame, 16, 16);
        ++frames;
    }
    // Three photos at 1 second each, 30 frames a second.
    EXPECT_EQ(frames, 90);
    // Dividing by 257 brings 16-bit values to the range 0 to 255, since 65535 / 257 is 255. The
    // plain photo is 128, so more than 150 means that the exposure was still applied.
    EXPECT_GT(last[1] / 257, 150) << "the last photo lost the adjustment";
}

// Forty photos in 1 second leave 0.025 seconds each, less than the 1/30 second one frame lasts:
// there are 30 frames for 40 photos. The message follows the form directly, so no size or file
// dialog is in the list.
TEST_F(MainWindowVideosTest, TooManyPhotosForTheTrackAreRefusedBeforeAnythingIsWritten)
{
    std::vector<std::string> photos;
    for (int i = 0; i < 40; ++i)
        photos.push_back(photo("p" + std::to_string(i) + ".png"));
    const std::string sound = track("short.wav", 1.0);
    std::vector<std::string> said;
    whenModalsShow({
        answer(true),
        chooseFiles(photos),
        answer(true),
        chooseFiles({sound}),
        fillForm({{"Duration Type", "1"}}),
        answer(true, &said),
    });
    run("Create Slideshow...");
    ASSERT_EQ(said.size(), 1u);
    // rfind with position 0 looks at the start of the string only, which makes this a test of the
    // title in front of the colon.
    EXPECT_EQ(said[0].rfind("Slideshow Too Short: ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("40 photos"), std::string::npos) << said[0];
}

// The folder in the chosen path does not exist, so opening the output fails after all the
// questions have been answered. The failure may come before the progress box is seen, hence the
// step that passes over it.
TEST_F(MainWindowVideosTest, AFolderThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    std::vector<std::string> said;
    whenModalsShow({
        answer(true),
        chooseFiles({photo("a.png")}),
        answer(false),
        fillForm({}),
        sizeForm(32, 32),
        chooseFiles({folder / "gone/show"}),
        answerPastTheProgressBox(&said),
    });
    run("Create Slideshow...");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Error Saving Video: There was an error saving this video. The folder may not be writable or "
                       "may have no room left.");
    // The command must not create the missing folder on its own either.
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
}

TEST_F(MainWindowVideosTest, ATrackThatIsNotAudioIsReported)
{
    // The file has the extension of a sound file but holds plain text, so it can be chosen and
    // then fails when it is read as audio.
    const std::string notSound = folder / "words.wav";
    testsupport::writeFile(notSound, "these are not samples");
    std::vector<std::string> said;
    // The message comes straight after the choice of the track and ends the command: no form, size
    // or output dialog follows.
    whenModalsShow({answer(true), chooseFiles({photo("a.png")}), answer(true), chooseFiles({notSound}),
                    answer(true, &said)});
    run("Create Slideshow...");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Loading Audio Failed: The file chosen for the audio track failed to load or has no audio "
                       "track included.");
}

// The box's "Cancel" stops the writing at once, as a cancelled save does: no partial
// video is left, neither under its name nor as a temporary file beside it, and no
// message follows.
TEST_F(MainWindowVideosTest, CancelStopsTheWritingAndLeavesNoPartialVideo)
{
    const std::vector<std::string> photos = {photo("a.png"), photo("b.png"), photo("c.png")};
    QString progressText;
    whenModalsShow({
        answer(true),
        chooseFiles(photos),
        answer(false),
        fillForm({{"Image Processing", "1"}}),
        sizeForm(32, 32),
        chooseFiles({folder / "cut"}),
        watchProgress(&progressText, [](QWidget* modal) {
            // Its one button reads "Cancel".
            auto* dialog = qobject_cast<DialogWindow*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->ui.okButton->text(), QStringLiteral("Cancel"));
            EXPECT_FALSE(dialog->ui.cancelButton->isVisible());
            // The click comes from the timer while the writing loop is running, as a person's
            // would, so the loop has to notice it between frames.
            dialog->ui.okButton->click();
        }),
    });
    run("Create Slideshow...");
    // Matching the text shows that the cancel hit a write already under way and not one that had
    // yet to begin.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Writing frame \\d+ of 450$")).match(progressText).hasMatch())
        << progressText.toStdString();
    // Frames start after the click only while the click is on its way.
    const int clickedAt = progressText.section(QLatin1Char(' '), 2, 2).toInt();
    // The command also prints its progress, so the last such line tells how far the writing got.
    // The 14 added below is the length of the searched text and leads to the number after it.
    const size_t last = printed.rfind("Writing frame ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_LE(std::atoi(printed.c_str() + last + 14), clickedAt + 1) << "frames written after the cancel";
    // Any name containing "cut" counts, which covers both the finished video and a temporary file
    // named after it.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find("cut"), std::string::npos) << entry.path();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a message after the cancel";
}

// With no photo loaded, the command says so and stops, so the list holds this one answer.
TEST_F(MainWindowVideosTest, PhotoPlusAudioNeedsAPhoto)
{
    std::vector<std::string> said;
    whenModalsShow({answer(true, &said)});
    run("Create Video Using Audio File...");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Photo Not Loaded: A photo has to be loaded in order to convert to a video with audio.");
}

// This command takes its length from the track, so unlike the slideshow it shows no form about
// durations. The size is left as offered, and the proposed file name is noted and accepted
// unchanged.
TEST_F(MainWindowVideosTest, PhotoPlusAudioLastsAsLongAsTheTrack)
{
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(photo("photo.png"))));
    const std::string sound = track("tone.wav", 1.5);
    std::vector<std::string> said;
    QString progressText;
    std::string proposed;
    whenModalsShow({
        answer(true, &said),
        chooseFiles({sound}),
        answer(true, &said),
        sizeForm(),
        [&proposed](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // value(0) gives an empty string when nothing is proposed, so the comparison below
            // fails cleanly where an index would not.
            proposed = dialog->selectedFiles().value(0).toStdString();
            QMetaObject::invokeMethod(dialog, "accept");
        },
        watchProgress(&progressText),
    });
    run("Create Video Using Audio File...");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "Choose Audio Source: First, choose the audio file you'd like to use for the final video's "
                       "audio track.");
    EXPECT_EQ(said[1], "Choose Output File: Next, choose where to save the video file.");
    EXPECT_EQ(sizeTitle, "Choose Save Options");
    EXPECT_EQ(offeredSize, QSize(80, 60));  // the photo's output size
    // Named after the photo in the folder last saved to, with the type's extension.
    EXPECT_EQ(proposed, folder / "photo.mov");
    auto found = probe(folder / "photo.mov");
    // A still picture needs no steady stream of frames: two are enough to span the 1.5 seconds,
    // where a slideshow would write 45.
    EXPECT_EQ(found["video.nb_frames"], "2");
    EXPECT_EQ(found["video.width"], "80");
    EXPECT_EQ(found["video.height"], "60");
    ASSERT_FALSE(found["audio.duration"].empty());
    EXPECT_NEAR(std::stod(found["audio.duration"]), 1.5, 0.1);
}

// The frame goes from the profile tile's colours to sRGB, which the video's BT.709 tag
// describes, not to the display's: with an Adobe RGB display that would change nothing.
// The reader's decoding shifts colours a little, so the video with the tile is compared
// with the one with the tile switched off.
TEST_F(MainWindowVideosTest, PhotoPlusAudioConvertsTheProfileTileToSrgbWhateverTheDisplay)
{
    const std::vector<uint8_t> adobe = builtInProfile(DMColorManager::ProfileAdobeRgb);
    // This replaces the display profile for the whole program, so it is taken back with nullopt
    // once both videos are made.
    overrideDisplayProfileForTesting(adobe);
    const QColor colour(200, 60, 40);
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(photo("photo.png", colour))));
    const std::string sound = track("tone.wav", 1.0);
    // Makes one video under the given name and returns the colour at the centre of its first frame
    // in the range 0 to 255. It queues its own dialogs, so it can be called once per state of the
    // tile.
    const auto firstFrameColour = [&](const std::string& name) {
        whenModalsShow({answer(true), chooseFiles({sound}), answer(true), sizeForm(), chooseFiles({folder / name})});
        run("Create Video Using Audio File...");
        std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
        IntImage frame;
        VideoLoaderSaverTime time;
        AudioBlock scratch;
        if (!reader->open(folder / (name + ".mov")) ||
            reader->nextVideoFrame(frame, time, scratch) != DMMediaLoader::Delivered)
            return std::array<int, 3>{-1000, -1000, -1000};
        const std::array<int, 3> c16 = testsupport::rgb16At(frame, 40, 30);
        return std::array<int, 3>{c16[0] / 257, c16[1] / 257, c16[2] / 257};
    };
    // The same tile switched off converts nothing, whichever way the conversion goes.
    auto* tile = new ImageModColorProfile(DMColorManager::ProfileAdobeRgb, nullptr);
    // The tray keeps this very object, so switching enabled through the pointer between the two
    // videos acts on the tile in use.
    window->currentTray()->setFileColorProfile(tile);
    tile->enabled = false;
    const std::array<int, 3> plain = firstFrameColour("plain");
    tile->enabled = true;
    const std::array<int, 3> tagged = firstFrameColour("tagged");
    overrideDisplayProfileForTesting(std::nullopt);

    // The wanted result comes from converting the same colour as a single pixel, directly from
    // Adobe RGB to sRGB, without any video in between.
    IntImage expected(1, 1, IntImage::RGB, IntImage::Depth8);
    expected.fill(BlendColor(colour.redF(), colour.greenF(), colour.blueF(), 1), true);
    ASSERT_TRUE(convertBetweenProfiles(expected, adobe, builtInProfile(DMColorManager::ProfileSrgb)));
    const std::array<int, 3> wanted = testsupport::rgb16At(expected, 0, 0);
    const int original[3] = {colour.red(), colour.green(), colour.blue()};
    // Red has to rise clearly. The 6 allowed per channel below covers decoding noise, and this
    // larger bound makes sure that a real shift took place.
    EXPECT_GT(tagged[0] - plain[0], 20) << "not converted";
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(tagged[k] - plain[k], wanted[k] / 257 - original[k], 6) << k;
}

TEST_F(MainWindowVideosTest, PhotoPlusAudioWithATrackThatIsNotAudioSaysBoth)
{
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(photo("photo.png"))));
    const std::string notSound = folder / "words.mp3";
    testsupport::writeFile(notSound, "these are not samples either");
    std::vector<std::string> said;
    // The unreadable track is reported right after it is chosen, and the failed save follows as a
    // second message. The question about the output file and the size dialog are not reached. The
    // slideshow command ends after its first message in the same case.
    whenModalsShow({answer(true), chooseFiles({notSound}), answer(true, &said), answer(true, &said)});
    run("Create Video Using Audio File...");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].rfind("Loading Audio Failed: ", 0), 0u);
    EXPECT_EQ(said[1], "Error Saving Video: There was an error saving this video. You may need to use a different "
                       "source file for the audio track.");
}

TEST_F(MainWindowVideosTest, ACloseAskedForWhileWritingWaitsForTheEnd)
{
    // The window has to be visible first, or its staying visible after close() would mean nothing.
    window->show();
    const std::vector<std::string> photos = {photo("a.png")};
    bool visibleAfterClose = false;
    whenModalsShow({
        answer(true),
        chooseFiles(photos),
        answer(false),
        fillForm({}),
        sizeForm(32, 32),
        chooseFiles({folder / "late"}),
        // At once, while the command is writing: its loop is what shows the box.
        [&](QWidget*) {
            // Called from inside the command's own loop. The window must put the request off,
            // because the command is still using it.
            window->close();
            visibleAfterClose = window->isVisible();
        },
    });
    run("Create Slideshow...");
    EXPECT_TRUE(visibleAfterClose);
    // One photo for 5 seconds at 30 frames a second: all 150 frames are there, so the close did
    // not cut the video short.
    EXPECT_EQ(probe(folder / "late.mov")["video.nb_frames"], "150");
    // Gives a close that was put off until the command ended the chance to run before the window
    // is checked.
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
