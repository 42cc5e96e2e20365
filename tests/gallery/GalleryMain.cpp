// Shows one page of the control gallery: `lumiyo_gallery <page> [--ready FILE]`.

#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

#include "desktop_only/InterfaceFonts.h"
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

// The program's dark palette, as its start-up installs it.
void installDarkPalette()
{
    const QColor window(0x3c, 0x3c, 0x3c), shadow(0x28, 0x28, 0x28), button(0x50, 0x50, 0x50);
    const QColor text(0x00, 0x00, 0x00), highlight(0x64, 0x64, 0x64);
    const QColor base(0x46, 0x46, 0x46), alternateBase(0x40, 0x40, 0x40);
    const QColor midlight(0x49, 0x49, 0x49), dark(0x2f, 0x2f, 0x2f);
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternateBase);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Link, QPalette::LinkVisited, QPalette::BrightText,
                                     QPalette::HighlightedText, QPalette::ButtonText})
        p.setColor(role, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::Disabled, QPalette::Text, shadow);
    p.setColor(QPalette::Light, button);
    p.setColor(QPalette::Midlight, midlight);
    p.setColor(QPalette::Mid, window);
    p.setColor(QPalette::Dark, dark);
    p.setColor(QPalette::Shadow, shadow);
    QApplication::setPalette(p);
}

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
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    loadInterfaceFonts();
    gallery::installDarkPalette();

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
