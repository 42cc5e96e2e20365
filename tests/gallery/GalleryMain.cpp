// Shows one page of the control gallery: `lumiyo_gallery <page> [--ready FILE]`.

#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "desktop_only/ProgramStart.h"
#include "desktop_only/StyleSheets.h"
#include "tests/gallery/Gallery.h"

namespace gallery {
namespace {

std::map<std::string, PageBuilder>& pages()
{
    static std::map<std::string, PageBuilder> all;
    return all;
}

// Paints itself in the backdrop colour whatever sheet it carries.
class Backdrop : public QWidget {
public:
    Backdrop() : QWidget(nullptr, Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(kBackdropColor)); }
};

}  // namespace

Page::Page(const char* name, PageBuilder build)
{
    pages()[name] = build;
}

}  // namespace gallery

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    installProgramTheme();

    const char* pageName = nullptr;
    const char* readyFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ready") == 0 && i + 1 < argc)
            readyFile = argv[++i];
        else
            pageName = argv[i];
    }
    const auto found = pageName ? gallery::pages().find(pageName) : gallery::pages().end();
    if (found == gallery::pages().end()) {
        std::fprintf(stderr, "usage: %s <page> [--ready FILE]; pages:", argv[0]);
        for (const auto& [name, build] : gallery::pages())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }

    gallery::Backdrop backdrop;
    applyStyleSheet(&backdrop, baseStyleSheet());
    backdrop.setGeometry(0, 0, gallery::kScreenWidth, gallery::kScreenHeight);
    backdrop.show();
    found->second(&backdrop);

    // Tell the test once the windows have had time to map and paint.
    if (readyFile) {
        const QString path = QString::fromLocal8Bit(readyFile);
        QTimer::singleShot(700, [path] {
            QFile ready(path);
            ready.open(QIODevice::WriteOnly);
        });
    }
    // Never outlive a test that forgot to stop it.
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
