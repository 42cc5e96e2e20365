// The real program started twice in one fresh home: the first start installs the
// built-in presets and lists them in the Presets tab; after the window is moved, a
// section collapsed and the window closed, the second start comes back at the same
// place with the same section collapsed.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempFolder;

namespace {

std::map<std::string, int> geometry(const std::string& path)
{
    std::map<std::string, int> values;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return values;
}

QImage shot(const std::string& path)
{
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

TEST(ProgramSettings, FirstStartInstallsThePresetsAndTheNextStartRestoresTheWindow)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_settings.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stdout1.txt");

    const std::string presets = folder / "home/Documents/com.dunmarrow.lumiyo/Presets/";
    EXPECT_TRUE(fs::is_regular_file(presets + "Custom Example.lyf"));
    int sections = 0;
    for (const auto& entry : fs::directory_iterator(presets))
        sections += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(sections, 20);
    EXPECT_FALSE(fs::exists(folder / "home/Documents/com.dunmarrow.lumiyo/tempbundle.dux"));
    EXPECT_TRUE(fs::exists(folder / "closed")) << "the first run did not end after its window was closed";

    const auto first = geometry(folder / "geometry1");
    const auto second = geometry(folder / "geometry2");
    ASSERT_EQ(first.count("X"), 1u);
    ASSERT_EQ(second.count("X"), 1u);
    EXPECT_EQ(first.at("X"), 230);
    EXPECT_EQ(first.at("Y"), 140);
    for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"})
        EXPECT_EQ(second.at(key), first.at(key)) << key;

    // The panel's Presets tab looks the same in both runs: the section collapsed in the
    // first stayed collapsed (the stored entry says the click did collapse it).
    const QImage before = shot(folder / "presets1.png"), after = shot(folder / "presets2.png");
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    const QRect panel(first.at("X") + first.at("WIDTH") - 230, first.at("Y") + 30, 230, first.at("HEIGHT") - 40);
    int differing = 0;
    for (int y = panel.top(); y <= panel.bottom(); ++y)
        for (int x = panel.left(); x <= panel.right(); ++x)
            differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    EXPECT_LT(differing, panel.width() * panel.height() / 100);
    EXPECT_NE(readFile(folder / "home/Documents/com.dunmarrow.lumiyo/LumiyoPrefs.xml").find("<Item>1 Architecture</Item>"),
              std::string::npos);
}

}  // namespace
