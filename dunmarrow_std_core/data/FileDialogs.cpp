#include "dunmarrow_std_core/data/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "dunmarrow_std_core/data/Files.h"

namespace {

QString qs(const DMString& text)
{
    return QString::fromUtf8(text.c_str());
}

DMString utf8(const QString& text)
{
    return DMString(text.toUtf8().constData());
}

// Qt's own dialog rather than the desktop's: it looks the same on every desktop and
// under a bare X server, and tests can answer it.
constexpr QFileDialog::Options kDialogOptions = QFileDialog::DontUseNativeDialog;

}  // namespace

DMString chooseOpenFile(QWidget* parent, const DMString& caption, const DMString& location,
                        const std::vector<DMString>& extensionLists)
{
    return utf8(QFileDialog::getOpenFileName(parent, qs(caption), qs(location), qs(fileDialogFilter(extensionLists)),
                                             nullptr, kDialogOptions));
}

std::vector<DMString> chooseOpenFiles(QWidget* parent, const DMString& caption, const DMString& location,
                                      const std::vector<DMString>& extensionLists)
{
    const QStringList chosen = QFileDialog::getOpenFileNames(parent, qs(caption), qs(location),
                                                             qs(fileDialogFilter(extensionLists)), nullptr,
                                                             kDialogOptions);
    std::vector<DMString> paths;
    for (const QString& path : chosen)
        paths.push_back(utf8(path));
    return paths;
}

DMString chooseSaveFile(QWidget* parent, const DMString& caption, const DMString& proposedPath,
                        const std::vector<DMString>& extensionLists, bool confirmOverwrite)
{
    QFileDialog::Options options = kDialogOptions;
    if (!confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    return utf8(QFileDialog::getSaveFileName(parent, qs(caption), qs(proposedPath),
                                             qs(fileDialogFilter(extensionLists)), nullptr, options));
}

DMString chooseFolder(QWidget* parent, const DMString& caption, const DMString& location)
{
    // A start path may name a photo (the last one loaded): the chooser then opens in its
    // folder, so the file's name does not stand in the folder field.
    QString start = qs(location);
    const QFileInfo file(start);
    if (!start.isEmpty() && file.exists() && !file.isDir())
        start = file.absolutePath();
    return utf8(QFileDialog::getExistingDirectory(parent, qs(caption), start,
                                                  kDialogOptions | QFileDialog::ShowDirsOnly));
}
