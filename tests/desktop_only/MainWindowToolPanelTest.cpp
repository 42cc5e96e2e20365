// The main window's side panel: the prototype registry it is built with.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "mods/AdjustmentModList.h"
#include "mods/ImageMod.h"

namespace {

class MainWindowToolPanelTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowToolPanelTest, RegistryIsTheWholeCatalogueInItsOrder)
{
    GrowArray<ImageMod*> expected, styles;
    fillModPrototypes(expected, styles);
    ASSERT_EQ(window->modPrototypes.count, 95);
    ASSERT_EQ(window->modPrototypes.count, expected.count);
    for (int32_t i = 0; i < expected.count; ++i) {
        EXPECT_EQ(std::string(window->modPrototypes.items[i]->name.c_str()), expected.items[i]->name.c_str());
        EXPECT_TRUE(window->modPrototypes.items[i]->isPrototype);
        delete expected.items[i];
    }
    ASSERT_EQ(window->cameraStyles.count, 17);
    for (int32_t i = 0; i < window->cameraStyles.count; ++i)
        EXPECT_EQ(window->cameraStyles.items[i], window->modPrototypes.items[75 + i]);
}

}  // namespace
