/*
 * Runs the folder dialog from the start folder and converts the answer to UTF-8; a cancelled
 * dialog's null QString becomes an empty string.
 */
#include "desktop_only/FolderChooser.h"

#include <QFileDialog>

GrowString chooseFolder(QWidget* parent, const QString& caption, const GrowString& start)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, caption, QString::fromUtf8(start.c_str()),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    return GrowString(chosen.toUtf8().constData());
}
