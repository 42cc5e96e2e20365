// "Create Slideshow..." and "Create Video Using Audio File...": the questions, then the
// writing loop (media/SlideshowVideo) under a progress box whose one button cancels.
// Both run on the GUI thread from start to end and let events run between frames, so
// the window may be asked to close meanwhile: it closes once the command is over.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

#include <QCoreApplication>
#include <QTimer>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/MessageBoxes.h"
#include "desktop_only/SavePathChoice.h"
#include "desktop_only/SaveSizeWindow.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/FileDialogs.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/OutputRender.h"
#include "dunmarrow_std_core/qt/MultiData.h"
#include "media/DMMediaLoader.h"
#include "media/DMMediaSaver.h"
#include "media/FileTypes.h"
#include "media/SlideshowVideo.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"

namespace {

QString qs(const DMString& text)
{
    return QString::fromUtf8(text.c_str());
}

DMString preference(const char* key)
{
    return DMString(preferencesDocument.getString(GrowString(key), GrowString(""), false).c_str());
}

void setPreference(const char* key, const DMString& value)
{
    preferencesDocument.setString(GrowString(key), GrowString(value.c_str()), false);
}

void tell(QWidget* parent, const char* title, const QString& message)
{
    runDialogWindowCentered(parent, QString::fromUtf8(title), message, QStringLiteral("OK"), QString());
}

void tellLoadingAudioFailed(QWidget* parent)
{
    tell(parent, "Loading Audio Failed",
         QStringLiteral("The file chosen for the audio track failed to load or has no audio track included."));
}

// Asks for the track, remembers its path and opens it for its sound alone. The path is
// empty when the chooser was cancelled; opened is false then, and after "Loading Audio
// Failed" when the file does not open or has no sound.
DMString chooseTrack(QWidget* parent, DMMediaLoader& reader, bool& opened)
{
    opened = false;
    std::vector<DMString> audioLists;
    reader.audioFileTypes(audioLists, nullptr);
    const DMString path = chooseOpenFile(parent, "Choose Audio File", preference("LastAudioLoadDir"), audioLists);
    if (path.empty())
        return path;
    std::printf("chose audio file %s\n", path.c_str());
    setPreference("LastAudioLoadDir", path);
    reader.setSkipVideo(true);
    opened = reader.open(path) && reader.hasAudio();
    if (!opened)
        tellLoadingAudioFailed(parent);
    return path;
}

// The progress box: the writing loop's text in it, its one button ("Cancel") hides it.
class ProgressBox : public VideoProgress {
public:
    explicit ProgressBox(QWidget* parent)
        : dialog_(QStringLiteral("Saving Video"), QStringLiteral("Processing"), QStringLiteral("Cancel"), QString(),
                  parent)
    {
        dialog_.setModal(true);
        dialog_.adjustSize();
        centerOnPrimaryScreen(&dialog_);
        dialog_.show();
        QCoreApplication::processEvents();
    }
    ~ProgressBox() override { dialog_.close(); }

    void setText(const DMString& text) override { dialog_.setText(qs(text)); }
    bool processEvents() override
    {
        QCoreApplication::processEvents();
        return dialog_.isHidden();
    }
    void pause(float seconds) override { sleepSeconds(seconds); }

private:
    DialogWindow dialog_;
};

// The first extension of a type's list.
DMString firstExtension(DMString list)
{
    return list.takeToken(false);
}

void orderPhotos(std::vector<DMString>& photos, int64_t order)
{
    if (order == 1) {
        // Byte by byte: upper case before lower case.
        std::sort(photos.begin(), photos.end());
    } else if (order == 2) {
        thread_local std::mt19937 generator{std::random_device{}()};
        std::shuffle(photos.begin(), photos.end(), generator);
    }
}

// The photos that failed, named once; a long list ends with how many more there are.
QString unreadableList(const std::vector<DMString>& paths)
{
    constexpr size_t kNamed = 10;
    QString text;
    for (size_t i = 0; i < paths.size() && i < kNamed; ++i)
        text += (i ? QStringLiteral(", ") : QString()) + qs(paths[i].fileName());
    if (paths.size() > kNamed)
        text += QStringLiteral(" and %1 more").arg(paths.size() - kNamed);
    return text;
}

void tellSavingFailed(QWidget* parent, bool withAudioHint)
{
    tell(parent, "Error Saving Video",
         withAudioHint ? QStringLiteral("There was an error saving this video. You may need to use a different "
                                        "source file for the audio track.")
                       : QStringLiteral("There was an error saving this video. The folder may not be writable or "
                                        "may have no room left."));
}

// What the user chose for a new video: its size (odd sides not yet made even), quality
// (0..100), the type's format code and the path.
struct VideoOutput {
    int width = 0;
    int height = 0;
    int quality = 0;
    int codec = 1;
    DMString path;
};

// The save options dialog for the writer's video types, starting from the size given and
// the remembered quality, then the save dialog for the chosen type; false when either is
// cancelled.
bool chooseVideoOutput(MainWindow& window, const DMMediaSaver& writer, bool unlockAspect, VideoOutput& output)
{
    GrowStringArray typeLists, typeNames;
    GrowArray<SaveTypeOptions> typeOptions;
    writer.videoSaveTypes(typeLists, &typeNames, &typeOptions);
    output.quality = preferencesDocument.getInt(GrowString("LastVideoSaveQuality"), 0, false);
    int typeIndex = 0;
    if (!runSaveSizeDialog(&window, &output.width, &output.height, &output.quality, &typeIndex, typeNames,
                           typeOptions, false, unlockAspect) ||
        typeIndex < 0 || typeIndex >= typeLists.count || typeIndex >= typeOptions.count)
        return false;
    output.codec = typeOptions[typeIndex].formatCode;
    const DMString extension = firstExtension(DMString(typeLists[typeIndex].c_str()));
    output.path = chooseSaveFileWithExtension(&window, "Choose Output File", window.defaultSavePath(extension),
                                              extension);
    return !output.path.empty();
}

}  // namespace

// Marks a video command as running for its whole length; a close asked for meanwhile
// waits until it is over.
class MainWindow::VideoCommandScope {
public:
    explicit VideoCommandScope(MainWindow& window) : window_(window) { window_.videoCommandRunning_ = true; }
    ~VideoCommandScope()
    {
        window_.videoCommandRunning_ = false;
        if (window_.closeAfterVideoCommand_) {
            window_.closeAfterVideoCommand_ = false;
            QTimer::singleShot(0, &window_, &QWidget::close);
        }
    }

private:
    MainWindow& window_;
};

void MainWindow::createSlideshow()
{
    VideoCommandScope running(*this);
    if (runDialogWindowCentered(this, QStringLiteral("Choose Slideshow Files"),
                                QStringLiteral("First, select all images for the slideshow."),
                                QStringLiteral("Continue"), QStringLiteral("Cancel")) <= 0)
        return;
    std::vector<DMString> imageLists, imageNames;
    loadableImageTypes(imageLists, imageNames);
    std::vector<DMString> photos =
        chooseOpenFiles(this, "Choose multiple files for slideshow", preference("LastMediaLoadPath"), imageLists);
    for (const DMString& path : photos)
        std::printf("\n%s", path.c_str());
    if (photos.empty())
        return;

    std::unique_ptr<DMMediaLoader> reader;
    DMString audioPath;
    VideoLoaderSaverTime duration{0, 30000};
    if (runDialogWindowCentered(this, QStringLiteral("Add Audio"),
                                QStringLiteral("Would you like to add audio to your slideshow?"),
                                QStringLiteral("Select Audio File"), QStringLiteral("Don't Add Audio")) > 0) {
        reader.reset(createMediaLoader());
        bool opened = false;
        audioPath = chooseTrack(this, *reader, opened);
        if (!opened)
            return;
        duration = reader->duration();
    }

    MultiData order("Order Of Images");
    order.setStringArray({"File Browser Order", "Alphabetical Order", "Random Order"}, 0);
    MultiData processing("Image Processing");
    processing.setStringArray({"Use Current Adjustments", "No Processing"}, 0);
    MultiData durationType("Duration Type", !reader);
    durationType.setStringArray({"Set Duration Per Image", "Fit To Audio Length (Ignore Duration Per Image)"}, 0);
    MultiData perImage("Duration Per Image (Seconds)");
    perImage.setDoubleWithLimits(5, 1, 1000);
    if (runMultiDataDialog(this, GrowString("Slideshow Settings"), {&order, &processing, &durationType, &perImage},
                           GrowString("Continue"), GrowString("Cancel")) <= 0)
        return;

    const bool fitToAudio = reader && std::get<MultiData::StringArray>(durationType.value).selectedIndex == 1;
    const float secondsPerPhoto = fitToAudio ? secondsPerPhotoForAudio(duration, int(photos.size()))
                                             : float(std::get<MultiData::DoubleWithLimits>(perImage.value).value);
    std::printf("\nsecondsPerFrame: %f", secondsPerPhoto);
    // Too many photos for the track would give each no frame at all: an empty video.
    if (slideshowTiming(secondsPerPhoto, int(photos.size())).framesPerPhoto < 1) {
        tell(this, "Slideshow Too Short",
             QStringLiteral("The audio track is too short to show %1 photos: each would be shown for less than a "
                            "frame. Choose fewer photos or a longer track.")
                 .arg(photos.size()));
        return;
    }

    std::unique_ptr<DMMediaSaver> writer(createMediaSaver());
    VideoOutput output;
    output.width = 1920;
    output.height = 1080;
    if (!chooseVideoOutput(*this, *writer, true, output))
        return;

    auto progress = std::make_unique<ProgressBox>(this);
    // Clones: events run between frames, and the tray's own mods may change or go.
    std::vector<std::unique_ptr<ImageMod>> clones;
    SlideshowJob job;
    if (std::get<MultiData::StringArray>(processing.value).selectedIndex == 0)
        if (TrayWidget* tray = currentTray()) {
            const GrowArray<ImageMod*> mods = tray->flattenedMods(false, true);
            for (int i = 0; i < mods.count; ++i) {
                clones.emplace_back(mods[i]->clone());
                job.mods.push(clones.back().get());
            }
        }
    orderPhotos(photos, std::get<MultiData::StringArray>(order.value).selectedIndex);
    job.photos = std::move(photos);

    setPreference("LastSavePathStr", output.path);
    int width = output.width, height = output.height;
    makeVideoSizeEven(width, height);
    job.audio = reader.get();
    job.audioPath = audioPath;
    job.width = width;
    job.height = height;
    job.quality = float(output.quality) * 0.01f;
    job.codec = output.codec;
    job.outputPath = output.path;
    job.secondsPerPhoto = secondsPerPhoto;
    const VideoOutcome outcome = writeSlideshow(job, *writer, *progress);
    writer.reset();
    reader.reset();
    progress.reset();
    if (outcome.status != VideoOutcome::Written) {
        tellSavingFailed(this, false);
        return;
    }
    if (!outcome.unreadablePhotos.empty())
        tell(this, "Photos Not Loaded",
             QStringLiteral("These photos could not be loaded and show as black frames in the video: ") +
                 unreadableList(outcome.unreadablePhotos));
}

void MainWindow::createVideoWithAudio()
{
    VideoCommandScope running(*this);
    auto* viewer = currentDocument >= 0 && currentDocument < documents.count
                       ? qobject_cast<DMMediaWidget*>(documents[currentDocument].viewer)
                       : nullptr;
    TrayWidget* tray = currentTray();
    if (!viewer || !viewer->hasMedia() || !tray) {
        tell(this, "Photo Not Loaded",
             QStringLiteral("A photo has to be loaded in order to convert to a video with audio."));
        return;
    }
    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    runDialogWindowCentered(this, QStringLiteral("Choose Audio Source"),
                            QStringLiteral("First, choose the audio file you'd like to use for the final video's "
                                           "audio track."),
                            QStringLiteral("Continue"), QString());
    bool opened = false;
    if (chooseTrack(this, *reader, opened).empty())
        return;
    if (!opened) {
        tellSavingFailed(this, true);
        return;
    }

    const QSize size = viewer->outputSize(true, true, true);
    VideoOutput output;
    output.width = size.width();
    output.height = size.height();
    capVideoWithAudioSize(output.width, output.height);
    std::unique_ptr<DMMediaSaver> writer(createMediaSaver());
    runDialogWindowCentered(this, QStringLiteral("Choose Output File"),
                            QStringLiteral("Next, choose where to save the video file."), QStringLiteral("Continue"),
                            QString());
    if (!chooseVideoOutput(*this, *writer, false, output))
        return;
    setPreference("LastSavePathStr", output.path);
    int width = output.width, height = output.height;
    makeVideoSizeEven(width, height);

    // The processed photo, rendered once; nothing else runs meanwhile, so the tray's own
    // mods are used as they are.
    FloatImage* photo = viewer->lockMediaImage();
    if (!photo)
        return;
    IntImage frame(0, 0, photo->fPixelWidth == 4 ? IntImage::RGBA : IntImage::RGB, IntImage::Depth8);
    renderForOutput(*photo, frame, width, height, tray->flattenedMods(false, true), false, nullptr);
    viewer->unlockMediaImage();
    if (!frame.hasBuffer()) {
        tellSavingFailed(this, false);
        return;
    }
    // Converted to sRGB, which the writer's BT.709 tag describes, whatever the display.
    auto* profileTile = dynamic_cast<ImageModColorProfile*>(findModByTag(tray->flattenedMods(false, true), 5));
    const std::vector<uint8_t>* bytes = profileTile ? profileTile->activeProfileBytes() : nullptr;
    if (bytes && !bytes->empty())
        convertBetweenProfiles(frame, *bytes, builtInProfile(DMColorManager::ProfileSrgb));

    auto progress = std::make_unique<ProgressBox>(this);
    const VideoOutcome outcome = writeVideoWithAudio(frame, width, height, float(output.quality) / 100.0f,
                                                     output.codec, output.path, *reader, *writer, *progress);
    progress.reset();
    writer.reset();
    if (outcome.status != VideoOutcome::Written)
        tellSavingFailed(this, true);
}
