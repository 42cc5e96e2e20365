/*
 * Routes a codec message to nowhere, standard error or a modal box, tested in that order, so a
 * silence also suppresses the standard error line.
 */
#include "media/CodecErrorBox.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>

namespace {
// A count rather than a flag, so an inner silence ending leaves an outer one in force.
thread_local int silenceDepth = 0;
}

CodecErrorBoxSilence::CodecErrorBoxSilence() { ++silenceDepth; }
CodecErrorBoxSilence::~CodecErrorBoxSilence() { --silenceDepth; }

void showCodecErrorBox(const DMString& message)
{
    if (silenceDepth > 0)
        return;
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        std::fprintf(stderr, "Error: %s\n", message.c_str());
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), QString::fromUtf8(message.c_str()),
                    QMessageBox::Ok);
    box.exec();
}
