// CustomApplication: the program's application object; it adds the handling of the
// file-open events that the system sends.
#pragma once

#include <QApplication>
#include <QString>

#include "dunmarrow_std_core/data/GrowArray.h"

class MainWindow;

class CustomApplication : public QApplication {
    Q_OBJECT
public:
    CustomApplication(int& argc, char** argv);
    ~CustomApplication() override;

    // A file-open event opens its file in the main window, or is kept in pendingFiles
    // while there is none yet; either way it is consumed.
    bool event(QEvent* event) override;

    // Stores the window, then opens the names kept so far in it, oldest first.
    void setMainWindow(MainWindow* window);
    MainWindow* mainWindow() const { return mainWindow_; }

    // Names of file-open events that came before the main window; empty at start.
    GrowArray<QString> pendingFiles;

private:
    MainWindow* mainWindow_ = nullptr;  // not owned; null until main stores it
};
