// Draws every registered ":/img/" picture into <output folder>/img/ and writes the
// resource list <output folder>/img.qrc for the resource compiler. Run by the build.

#include <cstdio>
#include <set>
#include <string>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "InterfacePictures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Glyph recipes may draw text, which needs a font database; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString outFolder = QString::fromLocal8Bit(argv[1]);
    // Start from an empty folder so a picture dropped from the recipes leaves no file.
    QDir(outFolder + "/img").removeRecursively();
    if (!QDir().mkpath(outFolder + "/img")) {
        std::fprintf(stderr, "cannot create %s/img\n", argv[1]);
        return 1;
    }

    QString qrc = "<RCC>\n  <qresource prefix=\"/\">\n";
    std::set<std::string> seen;
    for (const pictures::PictureRecipe& r : pictures::pictureRecipes()) {
        if (!seen.insert(r.fileName).second) {
            std::fprintf(stderr, "picture %s is registered twice\n", r.fileName);
            return 1;
        }
        if (r.width <= 0 || r.height <= 0 || !r.draw) {
            std::fprintf(stderr, "picture %s has no size or no drawing\n", r.fileName);
            return 1;
        }
        QImage image(r.width, r.height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            r.draw(p);
        }
        const QString rel = QString("img/") + r.fileName;
        if (!image.save(outFolder + "/" + rel, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(rel));
            return 1;
        }
        qrc += "    <file>" + rel + "</file>\n";
    }
    qrc += "  </qresource>\n</RCC>\n";

    const QString qrcPath = outFolder + "/img.qrc";
    QFile out(qrcPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(qrc.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(qrcPath));
        return 1;
    }
    return 0;
}
