// "Batch Process Folder...": the current tray's effects over every photo of a folder,
// one render-queue job per photo, led through the input folder, the saving options and
// the output folder.

#include <cerrno>
#include <cstring>
#include <vector>

#include <QTimer>

#include "desktop_only/BatchNames.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/SaveSizeWindow.h"
#include "dunmarrow_std_core/data/FileDialogs.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "media/FileTypes.h"

namespace {

void tell(QWidget* parent, const char* title, const char* text, const char* button)
{
    runDialogWindowCentered(parent, QString::fromUtf8(title), QString::fromUtf8(text), QString::fromUtf8(button),
                            QString());
}

GrowString preference(const char* key, const char* fallback)
{
    return preferencesDocument.getString(GrowString(key), GrowString(fallback), false);
}

int indexOfName(const GrowStringArray& names, const GrowString& name)
{
    for (int32_t i = 0; name.length() > 0 && i < names.count; ++i)
        if (names[i] == name)
            return i;
    return -1;
}

// The notice, then the folder chooser starting at the key's folder; the chosen folder is
// stored under the key at once and answered joinable, "" when the chooser was cancelled.
DMString noticeThenFolder(QWidget* parent, const char* title, const char* text, const char* caption, const char* key)
{
    tell(parent, title, text, "Next");
    const DMString folder =
        joinableFolderPath(chooseFolder(parent, DMString(caption), DMString(preference(key, "").c_str())));
    if (!folder.empty())
        preferencesDocument.setString(GrowString(key), GrowString(folder), true);
    return folder;
}

// The outputs a batch left out, each with why, the first few of them; a folder that is a file
// or cannot be searched would otherwise list every photo.
QString uncheckedOutputsText(const std::vector<UncheckedOutput>& unchecked)
{
    constexpr size_t kListed = 3;
    QString text;
    for (size_t i = 0; i < unchecked.size() && i < kListed; ++i) {
        const UncheckedOutput& output = unchecked[i];
        const QString why = output.error == EEXIST
                                ? QStringLiteral("Every numbered name up to %1 is taken.").arg(kMostBatchNameTries)
                                : QString::fromUtf8(std::strerror(output.error)) + QStringLiteral(".");
        text += (i > 0 ? QStringLiteral("\n\n") : QString()) + QString::fromUtf8(output.path.c_str()) +
                QStringLiteral("\n") + why;
    }
    if (unchecked.size() > kListed)
        text += QStringLiteral("\n\n%1 more photos were not processed.").arg(unchecked.size() - kListed);
    return text;
}

}  // namespace

void MainWindow::runBatchWizard()
{
    const DMString inputFolder = noticeThenFolder(
        this, "Choose Input Folder", "First, select the folder containing the files you want to batch process.",
        "Choose Folder To Process", "LastMediaLoadPath");
    if (inputFolder.empty())
        return;
    const std::vector<DMString> inputs = batchInputFiles(inputFolder);
    if (inputs.empty()) {
        tell(this, "No media found", "No media was found to batch process.", "OK");
        return;
    }

    const GrowString offeredPostfix = preference("LastBatchPostfix", "_batch");
    const int offeredQuality = preferencesDocument.getInt(GrowString("LastImageSaveQuality"), 85, false);
    SaveSizeWindow options(this);
    options.setValues(0, 0, offeredQuality, offeredPostfix);
    options.hideSizeRows();
    options.setSaveButtonText(QStringLiteral("Next"));
    GrowStringArray extensionLists, names;
    GrowArray<SaveTypeOptions> typeOptions;
    saveImageTypes(extensionLists, names, &typeOptions, false);
    int typeIndex = indexOfName(names, preference("LastImgSaveExtensionStr", ""));
    if (typeIndex < 0)
        typeIndex = indexOfName(names, preference("LastVidSaveExtensionStr", ""));
    if (typeIndex < 0)
        typeIndex = 0;
    options.setFileTypes(names, typeOptions, typeIndex);

    tell(this, "Image Saving Options", "Next, set the saving options for images.", "Next");
    centerOnPrimaryScreen(&options);
    if (options.exec() != QDialog::Accepted)
        return;
    int quality = preferencesDocument.getInt(GrowString("LastImageSaveQuality"), 85, false);
    int width = 0, height = 0;
    options.values(&width, &height, &typeIndex, &quality);
    if (typeIndex < 0 || typeIndex >= names.count)
        return;
    GrowString firstExtension = extensionLists[typeIndex];
    firstExtension = firstExtension.takeToken();
    const GrowString postfix = options.postfix();
    preferencesDocument.setInt(GrowString("LastImageSaveQuality"), quality, false);
    preferencesDocument.setString(GrowString("LastImgSaveExtensionStr"), names[typeIndex], false);
    preferencesDocument.setString(GrowString("LastBatchPostfix"), postfix, false);

    const DMString outputFolder = noticeThenFolder(
        this, "Choose Output Folder", "Finally, select the folder where you want to save your batch processed files.",
        "Choose Ouput Folder", "LastBatchSaveDir");
    if (outputFolder.empty())
        return;
    // Without a postfix a photo of the type chosen would be written over itself.
    if (postfix.length() == 0 && isSameFolder(inputFolder, outputFolder)) {
        tell(this, "Choose Another Folder",
             "Without a postfix the batch processed files would replace the originals in their own folder. Choose "
             "another output folder, or set a postfix.",
             "OK");
        return;
    }

    // The names the queue is still to write (an earlier batch's among them) are taken like
    // the files already there: batches are queued only here, on this thread, so no name is
    // given twice between this look and the jobs' appending.
    const DMString postfixText(postfix.c_str());
    std::vector<UncheckedOutput> unchecked;
    const std::vector<DMString> outputs = batchOutputPaths(inputs, outputFolder, postfixText,
                                                           DMString(firstExtension.c_str()),
                                                           renderQueue.reservedOutputPaths(), &unchecked);
    // A photo whose output name the file system could not check is left out and named in the
    // message with why: a folder that cannot say whether a name is free is no place to write.
    std::vector<bool> leftOut(inputs.size(), false);
    for (const UncheckedOutput& output : unchecked)
        leftOut[output.input] = true;
    const GrowArray<ImageMod*> mods = trayModsWithoutTools();
    for (size_t i = 0; i < inputs.size(); ++i)
        if (!leftOut[i])
            renderQueue.addFileJob(GrowString(inputs[i]), GrowString(outputs[i]), -1, -1, mods, quality,
                                   GrowString(batchOutputStem(inputs[i], outputFolder, postfixText)));
    if (unchecked.size() < inputs.size()) {
        renderQueue.start();
        processingInfoTimer->start(500);
    }
    if (!unchecked.empty())
        showProcessingError(uncheckedOutputsText(unchecked));
}
