// Menu commands are found by the exact text of the triggered action; the first equal
// text runs its command. Items wired to their own handler, and texts no command has
// yet, do nothing here.

#include <cstring>

#include <QAction>

#include "desktop_only/MainWindow.h"

namespace {

struct Command {
    const char* text;
    void (*run)(MainWindow&);
};

}  // namespace

void MainWindow::menuTriggered(QAction* action)
{
    static const Command commands[] = {
        {"New Tab", [](MainWindow& w) { w.addDocumentTab(); }},
        {"Show/Hide Tray", [](MainWindow& w) { w.hideTrayButtonPressed(); }},
        {"Show/Hide Tool Panel", [](MainWindow& w) { w.hidePanelButtonPressed(); }},
        {"Toggle Interface", [](MainWindow& w) { w.toggleInterfaceVisibility(); }},
        {"Cycle Interface", [](MainWindow& w) { w.cycleInterfaceVisibility(); }},
        {"Single View", [](MainWindow& w) { w.setViewportMode(0); }},
        {"Split Screen Vertical", [](MainWindow& w) { w.setViewportMode(1); }},
        {"Split Screen Horizontal", [](MainWindow& w) { w.setViewportMode(2); }},
    };
    if (!action)
        return;
    const QByteArray text = action->text().toUtf8();
    for (const Command& command : commands) {
        if (std::strlen(command.text) == size_t(text.size()) && text == command.text) {
            command.run(*this);
            return;
        }
    }
}
