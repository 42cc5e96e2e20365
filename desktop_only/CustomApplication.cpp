#include "desktop_only/CustomApplication.h"

#include <QFileOpenEvent>

#include "desktop_only/MainWindow.h"

CustomApplication::CustomApplication(int& argc, char** argv) : QApplication(argc, argv) {}

CustomApplication::~CustomApplication()
{
    for (int i = pendingFiles.count - 1; i >= 0; --i)
        pendingFiles[i] = QString();
    pendingFiles.clear();
}

bool CustomApplication::event(QEvent* event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);
    const QString name = static_cast<QFileOpenEvent*>(event)->file();
    if (mainWindow_)
        mainWindow_->loadMedia(name);
    else
        pendingFiles.push(name);
    return true;
}

void CustomApplication::setMainWindow(MainWindow* window)
{
    mainWindow_ = window;
    if (!mainWindow_)
        return;
    // The window's constructor runs modal dialogs, so names can arrive before it is
    // stored; they are opened now rather than dropped.
    const GrowArray<QString> names(pendingFiles);
    pendingFiles.clear();
    for (int i = 0; i < names.count; ++i)
        mainWindow_->loadMedia(names[i]);
}
