/*
 * Registers the bundled fonts with Qt, then substitutes the first family name they report for the
 * one the style sheets use.
 */
#include "desktop_only/InterfaceFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

bool loadInterfaceFonts()
{
    static bool loaded = false;
    if (loaded)
        return true;
    QString family;
    for (const char* path : {":/fonts/Vera.ttf", ":/fonts/VeraBd.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        if (id < 0)
            return false;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    if (family.isEmpty())
        return false;
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), family);
    // Set only after full success, so a call that failed can be tried again.
    loaded = true;
    return true;
}
