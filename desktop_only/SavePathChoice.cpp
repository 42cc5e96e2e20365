/*
 * Builds a starting path for a save, then repeats the save dialog until the user cancels or
 * settles on a final path. The extension is appended before the existence check, so the replace
 * question concerns exactly the path the caller receives. An empty path means cancelled throughout
 * and is passed on untouched.
 */
#include "desktop_only/SavePathChoice.h"

#include <cctype>

#include <QString>

#include "desktop_only/DialogWindow.h"
#include "dunmarrow_std_core/data/FileDialogs.h"
#include "dunmarrow_std_core/data/Files.h"

namespace {

bool equalsIgnoringCase(const DMString& a, const DMString& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

DMString proposedSavePath(const DMString& lastSavePath, const DMString& documentPath, DMString extension)
{
    // Both "mp4" and ".mp4" end up as ".mp4"; the empty test comes first so that extension[0] is
    // never read from an empty string.
    if (extension.empty() || extension[0] != '.')
        extension = "." + extension;
    const DMString folder = lastSavePath.empty() ? DMString() : lastSavePath.folderPath();
    const DMString name = documentPath.empty() ? DMString() : documentPath.fileName().withoutExtension();
    return folder + name + extension;
}

DMString withSaveExtension(const DMString& answer, const DMString& extension)
{
    // The extension must come without its dot here: with "mp4", "clip.MP4" is kept and "clip.mov"
    // becomes "clip.mov.mp4", but ".mp4" would turn "clip" into "clip..mp4".
    if (answer.empty() || equalsIgnoringCase(answer.extension(), extension))
        return answer;
    return answer + "." + extension;
}

DMString chooseSaveFileWithExtension(QWidget* parent, const DMString& caption, const DMString& startPath,
                                     const DMString& extension)
{
    DMString start = startPath;
    for (;;) {
        // The dialog's own question would be about the typed name, which the appended
        // extension may still change ("clip" becomes "clip.mp4"): ask about the final one.
        const DMString chosen =
            withSaveExtension(chooseSaveFile(parent, caption, start, {extension}, false), extension);
        if (chosen.empty() || !fileExists(chosen))
            return chosen;
        const QString name = QString::fromUtf8(chosen.fileName().c_str());
        // Only a result above 0 counts as consent; any other goes round the loop again.
        if (runDialogWindowCentered(parent, QStringLiteral("Confirm Save As"),
                                    name + QStringLiteral(" already exists. Do you want to replace it?"),
                                    QStringLiteral("Replace"), QStringLiteral("Cancel")) > 0)
            return chosen;
        start = chosen;
    }
}
