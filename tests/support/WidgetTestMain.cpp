// The main of every widget test binary (tests/desktop_only, tests/dunmarrow_std_core/qt):
// one application object for all tests (the program's own class), numbers in the C locale as in the program, the
// program's style and its bundled fonts, a home and preferences file of its own for each
// test process, and main windows without their start-up card.

#include <clocale>

#include <QStyleFactory>

#include <gtest/gtest.h>

#include "desktop_only/CustomApplication.h"
#include "desktop_only/InterfaceFonts.h"
#include "desktop_only/MainWindow.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/TempFolder.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // CTest runs every test as a process of its own, many at once, and a main window
    // writes its settings at close and installs its presets at a first start: in a shared
    // home one test's close changes what another reads back. The store is built before
    // main, so it is pointed at the new home's file here, before anything reads it.
    testsupport::TempHome home;
    createFolder(userDataFolder());
    preferencesDocument.root = XmlElement();
    preferencesDocument.filePath = PreferenceStore::defaultFilePath();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CustomApplication app(argc, argv);
    // The application object sets the process locale from the environment, which
    // would turn "%.2f" and strtof into comma decimals under de_DE.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    // A main window built by a test shows at once, without the modal start-up card; the
    // card's own tests turn it back on.
    MainWindow::startupCardEnabled = false;
    if (!loadInterfaceFonts())
        return 1;
    return RUN_ALL_TESTS();
}
