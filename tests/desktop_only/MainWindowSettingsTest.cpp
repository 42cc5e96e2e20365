// The window's settings across a close and the next start: the geometry clamped to the
// screen, each key written once with its type, the check marks of the two menu items,
// the "Filters Updated" notice after an upgrade, and a failed write told once.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QScreen>

#include <gtest/gtest.h>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::TempHome;
using testsupport::whenModalShows;
using testsupport::writeFile;

namespace {

QRect screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// The store's entry text and type of a key; "missing" without an entry.
std::string entry(const char* key)
{
    const XmlElement* e = preferencesDocument.root.findChild(GrowString(key));
    if (!e)
        return "missing";
    const GrowString* type = e->attribute(GrowString("type"));
    return std::string(type ? type->c_str() : "?") + ":" + e->text.c_str();
}

class MainWindowSettingsTest : public testing::Test {
protected:
    std::unique_ptr<MainWindow> start() { return std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }
    void set(const char* key, const char* text, const char* type)
    {
        preferencesDocument.setValue(GrowString(key), GrowString(text), GrowString(type), false);
    }
};

TEST_F(MainWindowSettingsTest, GeometryIsClampedToThePrimaryScreen)
{
    const QRect s = screen();
    ASSERT_GE(s.width(), 800);
    ASSERT_GE(s.height(), 500);
    // Widths of at least 600, the window's minimum.
    struct Row {
        std::string stored;
        QRect expected;
    } rows[] = {
        {"-50 -20 700 450", QRect(0, 0, 700, 450)},
        {"150 1e9 900 5000", QRect(150, s.height() - 400, std::min(900, s.width() - 150), 400)},
        {"20 10 650 420", QRect(20, 10, 650, 420)},
    };
    for (const Row& row : rows) {
        set("WindowGeometry", row.stored.c_str(), "string");
        auto window = start();
        EXPECT_EQ(window->geometry(), row.expected.translated(s.topLeft())) << row.stored;
        EXPECT_FALSE(window->isMaximized());
    }
}

TEST_F(MainWindowSettingsTest, CloseWritesEveryKeyWithItsTypeAndTheNextStartRestoresIt)
{
    set("WindowGeometry", "-50 30 300 200", "string");
    set("UseHoverPreviews", "0", "bool");
    {
        auto window = start();
        EXPECT_FALSE(window->hoverPreviewsAction->isChecked());
        window->setGeometry(QRect(40, 50, 640, 410).translated(screen().topLeft()));
        window->close();
    }
    EXPECT_EQ(entry("WindowGeometry"), "string:40 50 640 410");
    EXPECT_EQ(entry("IsFullscreen"), "bool:0");
    EXPECT_EQ(entry("UseHoverPreviews"), "bool:0");
    EXPECT_EQ(entry("PreferencesVersion").substr(0, 7), "float:3");
    EXPECT_EQ(entry("DefaultFiltersVersion").substr(0, 9), "float:4.4");
    // Written to the file, not only kept in memory.
    XmlElement onDisk;
    ASSERT_TRUE(loadXmlFile(onDisk, preferencesDocument.filePath));
    const XmlElement* stored = onDisk.findChild(GrowString("WindowGeometry"));
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->text.c_str(), "40 50 640 410");

    auto again = start();
    EXPECT_EQ(again->geometry(), QRect(40, 50, 640, 410).translated(screen().topLeft()));
    set("UseHoverPreviews", "1", "bool");
}

TEST_F(MainWindowSettingsTest, TheAutohideCheckSaysWhatTheWindowDoes)
{
    struct Row {
        const char* text;
        const char* type;
        bool autohide;
    } rows[] = {{"0", "bool", false}, {"1", "bool", true},
                // Unreadable as a bool: the controls autohide, and the check says so.
                {"perhaps", "string", true}};
    for (const Row& row : rows) {
        set("AutohideControls", row.text, row.type);
        auto window = start();
        EXPECT_EQ(window->autohideControls, row.autohide) << row.text;
        EXPECT_EQ(window->autohideControlsAction->isChecked(), row.autohide) << row.text;
    }
    set("AutohideControls", "1", "bool");
}

TEST_F(MainWindowSettingsTest, AnUpgradeBacksUpThePresetsAndSaysSoOnce)
{
    TempHome home;
    const std::string data = userDataFolder().c_str();
    ASSERT_EQ(data.rfind(home.home(), 0), 0u) << data;
    fs::create_directories(data + "Presets");
    writeFile(data + "Presets/Mine.lyf", "mine");
    set("DefaultFiltersVersion", "4.3", "float");

    QString title;
    whenModalShows([&title](QWidget* modal) {
        title = modal->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    });
    {
        auto window = start();
        EXPECT_EQ(title, QStringLiteral("Filters Updated"));
        EXPECT_EQ(readFile(data + "Presets Archive/Archive 1/Mine.lyf"), "mine");
        EXPECT_EQ(readFile(data + "Presets/Mine.lyf"), "mine");
        EXPECT_FALSE(fs::exists(data + "tempbundle.dux"));
        window->close();
    }
    // The close brings the version up to date: the next start touches nothing.
    EXPECT_EQ(entry("DefaultFiltersVersion").substr(0, 9), "float:4.4");
    title.clear();
    auto again = start();
    EXPECT_TRUE(title.isEmpty());
    EXPECT_FALSE(fs::exists(data + "Presets Archive/Archive 2"));
}

TEST_F(MainWindowSettingsTest, AFailedWriteIsToldOnceAndKeepsTheFileBefore)
{
    TempFolder tmp;
    const GrowString realPath = preferencesDocument.filePath;
    const std::string locked = tmp / "LumiyoPrefs.xml";
    writeFile(locked, "<WindowGeometry type=\"string\">1 2 3 4</WindowGeometry>\n");
    // Nobody may write it, not even the superuser's save replaces it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    preferencesDocument.filePath = GrowString(locked.c_str());

    // Every dialog that shows is counted and answered, for as long as the test runs.
    int told = 0;
    QString text;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<DialogWindow*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++told;
        text = dialog->ui.dialogText->text();
        dialog->accept();
    });
    answer.start(10);
    for (int run = 0; run < 2; ++run) {
        auto window = start();
        window->close();
    }
    answer.stop();
    preferencesDocument.filePath = realPath;
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(text.contains(QString::fromStdString(locked))) << text.toStdString();
    EXPECT_EQ(readFile(locked), "<WindowGeometry type=\"string\">1 2 3 4</WindowGeometry>\n");
}

}  // namespace
