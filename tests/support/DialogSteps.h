#pragma once
// Test helper: answers the dialogs a window command opens one after another (messages,
// the save options dialog, file and folder choosers, the name prompt) and records what
// each one said.

#include <functional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QApplication>

#include <gtest/gtest.h>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/SaveSizeWindow.h"
#include "tests/support/ModalDriver.h"

namespace testsupport {
namespace steps {

// What the dialogs of one command said, in order.
struct Seen {
    std::vector<QString> titles;
    std::vector<QString> texts;
};

using Step = std::function<void(QWidget*)>;

// Acts on the dialogs the command opens one after another: each step gets the modal
// dialog, records it and closes it; the next step waits for the next dialog.
inline void drive(Seen& seen, std::vector<Step> steps, size_t index = 0)
{
    if (index >= steps.size())
        return;
    whenModalShows([&seen, steps, index](QWidget* modal) {
        seen.titles.push_back(modal->windowTitle());
        if (auto* dialog = qobject_cast<DialogWindow*>(modal))
            seen.texts.push_back(dialog->ui.dialogText->text());
        else
            seen.texts.push_back(QString());
        steps[index](modal);
        drive(seen, steps, index + 1);
    });
}

inline Step accept()
{
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    };
}

inline Step reject()
{
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
}

// The options dialog: chooses the type (by name; empty keeps it), records the choice
// offered, then presses Save... or Cancel.
inline Step options(const char* typeName, bool save, QString* offered = nullptr, bool* locked = nullptr,
                    const char* width = nullptr)
{
    return [=](QWidget* modal) {
        auto* window = qobject_cast<SaveSizeWindow*>(modal);
        ASSERT_NE(window, nullptr);
        if (offered)
            *offered = window->typeChooser->currentText();
        if (locked)
            *locked = !window->typeChooser->isEnabled();
        if (typeName && *typeName) {
            window->typeChooser->setCurrentIndex(window->typeChooser->findText(QString::fromUtf8(typeName)));
            window->extensionEdited(window->typeChooser->currentIndex());
        }
        if (width) {
            window->widthField->setText(QString::fromUtf8(width));
            window->widthEdited(window->widthField->text());
        }
        (save ? window->saveButton : window->cancelButton)->click();
    };
}

// The file or folder dialog: records where it starts, types the name, accepts; an
// empty name cancels.
inline Step fileDialog(const std::string& name, QString* startFile = nullptr)
{
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (startFile)
            *startFile = dialog->selectedFiles().value(0);
        if (name.empty()) {
            dialog->reject();
            return;
        }
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromStdString(name));
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

// A DialogWindow's input row: types the text key by key, so a length limit holds,
// records what the field then holds, and accepts.
inline Step typeName(const QString& text, QString* held = nullptr)
{
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<DialogWindow*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->ui.inputField->isVisible());
        dialog->ui.inputField->clear();
        for (const QChar c : text)
            dialog->ui.inputField->insert(QString(c));
        if (held)
            *held = dialog->ui.inputField->text();
        dialog->ui.okButton->click();
    };
}

// Runs the call and answers the titles of every modal dialog that showed during it,
// each rejected at once: for calls that must not ask or tell anything.
inline QStringList dialogsDuring(const std::function<void()>& call)
{
    QStringList shown;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&shown] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown << dialog->windowTitle();
            dialog->reject();
        }
    });
    guard.start(10);
    call();
    return shown;
}

}  // namespace steps
}  // namespace testsupport
