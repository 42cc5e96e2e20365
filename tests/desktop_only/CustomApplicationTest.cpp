// The application object: file-open events before the main window are kept, in order,
// and opened once the window is stored; with a window they are consumed at once.

#include <QApplication>
#include <QFileOpenEvent>

#include <gtest/gtest.h>

#include "desktop_only/CustomApplication.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"

namespace {

CustomApplication* application()
{
    return qobject_cast<CustomApplication*>(QCoreApplication::instance());
}

}  // namespace

TEST(CustomApplication, FileOpenEventsBeforeTheWindowAreKeptThenHandedOver)
{
    CustomApplication* app = application();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->mainWindow(), nullptr);
    const char* names[] = {"/photos/a.jpg", "/photos/b.jpg", "/photos/c.jpg"};
    for (const char* name : names) {
        QFileOpenEvent event(QString::fromUtf8(name));
        EXPECT_TRUE(QApplication::sendEvent(app, &event));
    }
    ASSERT_EQ(app->pendingFiles.count, 3);
    EXPECT_EQ(app->pendingFiles.capacity, 4);  // 2 at first, doubled when full
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(app->pendingFiles[i], QString::fromUtf8(names[i]));

    MainWindow window(nullptr, baseStyleSheet());
    app->setMainWindow(&window);
    EXPECT_EQ(app->pendingFiles.count, 0);
    QFileOpenEvent later(QStringLiteral("/photos/d.jpg"));
    EXPECT_TRUE(QApplication::sendEvent(app, &later));
    EXPECT_EQ(app->pendingFiles.count, 0);
    app->setMainWindow(nullptr);
}
