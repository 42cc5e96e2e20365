// Start-up without the window: the scale factor handed to Qt, the photo taken from the
// command line, and the plug-in folder put on the library path.

#include <filesystem>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "desktop_only/ProgramStart.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

TEST(ProgramStart, ScaleFactorIsTheSystemsScalingOverThePixelRatio)
{
    const struct {
        int vertical, desktopVertical;
        float ratio;
        const char* text;
    } rows[] = {
        {1000, 1000, 1.0f, "1"},     // Xvfb: equal resolutions, ratio 1
        {1080, 2160, 2.0f, "1"},     // the system scales by 2 and Qt already does
        {1080, 2160, 1.0f, "2"},     // the system scales by 2, Qt does not
        {864, 1080, 1.0f, "1.25"},
        {1000, 1000, 1.5f, "0.666667"},  // six significant digits
    };
    for (const auto& row : rows) {
        const float factor = interfaceScaleFactor({row.vertical, row.desktopVertical}, row.ratio);
        EXPECT_EQ(scaleFactorText(factor).toStdString(), row.text) << row.vertical << " " << row.desktopVertical;
    }
}

TEST(ProgramStart, OnlyTheFirstArgumentNamingAnExistingFileIsOpened)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "photos");
    testsupport::writeFile(folder / "photos/beach.jpg", "x");
    testsupport::writeFile(folder / "other.jpg", "x");
    const QString dir = QString::fromStdString(folder.path());
    const QString beach = dir + "/photos/beach.jpg";
    const struct {
        const char* name;
        QStringList arguments;
        QString expected;
    } rows[] = {
        {"no argument", {"lumiyo"}, QString()},
        {"a photo", {"lumiyo", beach}, beach},
        {"the second argument is ignored", {"lumiyo", beach, dir + "/other.jpg"}, beach},
        {"a missing first argument hides the second", {"lumiyo", dir + "/none.jpg", beach}, QString()},
        {"a folder", {"lumiyo", dir + "/photos"}, QString()},
        {"an empty argument", {"lumiyo", ""}, QString()},
        {"backslashes read as slashes", {"lumiyo", dir + "\\photos\\beach.jpg"}, beach},
    };
    for (const auto& row : rows)
        EXPECT_EQ(commandLinePhoto(row.arguments), row.expected) << row.name;
}

TEST(ProgramStart, ThePlugInFolderIsAddedOnlyWhenItExists)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "app/bin");
    const QString bin = QString::fromStdString(folder / "app/bin");
    // Never the parent itself: it may be /usr, full of other programs' plug-ins.
    EXPECT_TRUE(pluginFolder(bin).isEmpty());
    std::filesystem::create_directories(folder / "app/PlugIns");
    EXPECT_EQ(pluginFolder(bin), QString::fromStdString(folder / "app/PlugIns"));
    EXPECT_EQ(pluginFolder(bin + "/../bin"), QString::fromStdString(folder / "app/PlugIns"));
}
