/*
 * Runs showCodecErrorBox on the GUI thread, where it opens a modal box, and on a worker thread,
 * where it writes to standard error. Both tests share one QApplication, created on first use.
 */
#include "media/CodecErrorBox.h"

#include <gtest/gtest.h>

#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

QApplication& application()
{
    // Static because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "codec-error-box-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace

TEST(CodecErrorBox, OnTheGuiThreadABoxTitledErrorWithOneOkButton)
{
    application();
    QString title, text;
    // These starting values fail the checks below if the callback never runs.
    int buttons = -1;
    bool parented = true;
    // Queued before the call, which blocks until the box closes; the timer fires inside the box's
    // own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        buttons = box->buttons().size();
        parented = box->parentWidget() != nullptr;
        // The click ends that loop and lets showCodecErrorBox return.
        box->button(QMessageBox::Ok)->click();
    });
    testing::internal::CaptureStderr();
    showCodecErrorBox("Cannot load format 004.");
    // The offscreen platform speaks on standard error itself; the message must not.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Cannot load format"), std::string::npos);
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "Cannot load format 004.");
    EXPECT_EQ(buttons, 1);
    EXPECT_FALSE(parented);
}

TEST(CodecErrorBox, OffTheGuiThreadTheMessageGoesToStandardError)
{
    application();
    const int widgetsBefore = QApplication::allWidgets().size();
    testing::internal::CaptureStderr();
    std::thread worker([] { showCodecErrorBox("Cannot decode file."); });
    // Join first, so the message is written before the capture is read.
    worker.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot decode file."), std::string::npos) << err;
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
}
