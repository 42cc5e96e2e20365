// The theme: the derived colours come out of the five chosen ones by the truncated
// mixes, and the palette carries every one in its role.

#include <QPalette>

#include <gtest/gtest.h>

#include "desktop_only/ThemeColors.h"

namespace {

// Checks the theme's colours, the rounding of its mixes and the palette made from them, with rgb()
// turning 0xRRGGBB into an opaque colour. setThemeColors() and setProgramThemeColors() change a
// shared theme that themeColors() and themePalette() read. Each test therefore sets the theme it
// needs first, and the one with its own colours puts the program's back.
QColor rgb(int value)
{
    return QColor(QRgb(0xff000000u | unsigned(value)));
}

}  // namespace

TEST(ThemeColors, TheProgramColoursGiveTheDarkTheme)
{
    setProgramThemeColors();
    const ThemeColors& c = themeColors();
    const struct {
        const char* name;
        ThemeRGB value;
        int expected;
    } rows[] = {
        {"window", c.window, 0x3c3c3c},       {"shadow", c.shadow, 0x282828},
        {"button", c.button, 0x505050},       {"light", c.light, 0x505050},
        {"text", c.text, 0x000000},           {"highlight", c.highlight, 0x646464},
        {"base", c.base, 0x464646},           {"alternate base", c.alternateBase, 0x404040},
        {"midlight", c.midlight, 0x494949},   {"dark", c.dark, 0x2f2f2f},
    };
    // The mixes in decimal, with window 60, button 80 and shadow 40: base (60 + 80) x 0.5 = 70,
    // which is 0x46, and alternate base 40 x 0.2 + 70 x 0.8 = 64, which is 0x40.
    for (const auto& row : rows)
        EXPECT_EQ(row.value.toColor(), rgb(row.expected)) << row.name;
}

TEST(ThemeColors, MixesTruncateEachChannelAndTheAlternateBaseUsesTheTruncatedBase)
{
    // Green: base (1 + 2) x 0.5 = 1.5 -> 1, so the alternate base is 10 x 0.2 + 1 x 0.8
    // = 2.8 -> 2, where the untruncated base would give 3.2 -> 3.
    setThemeColors({11, 1, 200}, {0, 10, 100}, {0, 2, 255}, {1, 2, 3}, {4, 5, 6});
    const ThemeColors& c = themeColors();
    // (11 + 0) x 0.5 = 5.5, cut to 5.
    EXPECT_EQ(c.base.red, 5);
    EXPECT_EQ(c.base.green, 1);
    EXPECT_EQ(c.base.blue, 227);  // 455 x 0.5 = 227.5
    EXPECT_EQ(c.alternateBase.green, 2);
    EXPECT_EQ(c.alternateBase.blue, 201);  // 20 + 181.6
    // The sum is 235.75, so rounding to nearest would give 236 and fail here.
    EXPECT_EQ(c.midlight.blue, 235);       // 165.75 + 70
    EXPECT_EQ(c.dark.blue, 135);           // 65 + 70
    // Light is no mix; it equals the button colour.
    EXPECT_EQ(c.light, c.button);
    // The theme outlives the test, so the program's colours are put back.
    setProgramThemeColors();
}

TEST(ThemeColors, ThePaletteHoldsEachRoleForEveryGroupAndTheDisabledTextInShadow)
{
    setProgramThemeColors();
    const QPalette p = themePalette(QPalette());
    const struct {
        QPalette::ColorRole role;
        int expected;
    } rows[] = {
        {QPalette::Window, 0x3c3c3c},    {QPalette::WindowText, 0x000000}, {QPalette::Base, 0x464646},
        {QPalette::AlternateBase, 0x404040}, {QPalette::Link, 0x000000}, {QPalette::LinkVisited, 0x000000},
        {QPalette::BrightText, 0x000000}, {QPalette::HighlightedText, 0x000000},
        {QPalette::Highlight, 0x646464}, {QPalette::ButtonText, 0x000000}, {QPalette::Button, 0x505050},
        {QPalette::Light, 0x505050},     {QPalette::Midlight, 0x494949},   {QPalette::Mid, 0x3c3c3c},
        {QPalette::Dark, 0x2f2f2f},      {QPalette::Shadow, 0x282828},
    };
    // Text is not in the table because it is the one role here that differs between groups; it is
    // checked below.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const auto& row : rows)
            EXPECT_EQ(p.color(group, row.role), rgb(row.expected)) << "group " << group << " role " << row.role;
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Text), rgb(0x000000));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Text), rgb(0x000000));
    // Disabled text takes the shadow colour, while WindowText and ButtonText stay black even in
    // the disabled group.
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), rgb(0x282828));
}
