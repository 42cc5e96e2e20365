// The application object: file-open events before the main window are kept, in order,
// and opened once the window is stored; with a window they are consumed at once.

#include <QApplication>
#include <QFileOpenEvent>
#include <QImage>

#include <gtest/gtest.h>

#include "desktop_only/CustomApplication.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "tests/support/TempFolder.h"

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
    testsupport::TempFolder folder;
    QString names[4];
    for (int i = 0; i < 4; ++i) {
        names[i] = QString::fromStdString(folder / (std::string(1, char('a' + i)) + ".png"));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        ASSERT_TRUE(picture.save(names[i], "PNG"));
    }
    for (int i = 0; i < 3; ++i) {
        QFileOpenEvent event(names[i]);
        EXPECT_TRUE(QApplication::sendEvent(app, &event));
    }
    ASSERT_EQ(app->pendingFiles.count, 3);
    EXPECT_EQ(app->pendingFiles.capacity, 4);  // 2 at first, doubled when full
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(app->pendingFiles[i], names[i]);

    // Opened in order, so the last one is what the document shows.
    MainWindow window(nullptr, baseStyleSheet());
    app->setMainWindow(&window);
    EXPECT_EQ(app->pendingFiles.count, 0);
    EXPECT_EQ(QString::fromUtf8(window.documents[window.currentDocument].filePath.c_str()), names[2]);
    QFileOpenEvent later(names[3]);
    EXPECT_TRUE(QApplication::sendEvent(app, &later));
    EXPECT_EQ(app->pendingFiles.count, 0);
    EXPECT_EQ(QString::fromUtf8(window.documents[window.currentDocument].filePath.c_str()), names[3]);
    app->setMainWindow(nullptr);
}
