// The main of every widget test binary (tests/desktop_only, tests/dunmarrow_std_core/qt):
// one application object for all tests (the program's own class), numbers in the C locale as in the program, the
// program's style and its bundled fonts.

#include <clocale>

#include <QStyleFactory>

#include <gtest/gtest.h>

#include "desktop_only/CustomApplication.h"
#include "desktop_only/InterfaceFonts.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CustomApplication app(argc, argv);
    // The application object sets the process locale from the environment, which
    // would turn "%.2f" and strtof into comma decimals under de_DE.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    if (!loadInterfaceFonts())
        return 1;
    return RUN_ALL_TESTS();
}
