/*
 * Keeps one process-wide set of theme colours and turns it into a Qt palette. setThemeColors
 * writes the set in place, so a reference from themeColors() shows later changes, but a palette
 * from themePalette is a snapshot and must be built again. Set the colours before building a
 * palette.
 */
#include "desktop_only/ThemeColors.h"

#include <QPalette>

namespace {

ThemeColors& storedColors()
{
    static ThemeColors colors;
    return colors;
}

// a x wa + b x wb per channel, truncated as the integer conversion does.
ThemeRGB mix(ThemeRGB a, double wa, ThemeRGB b, double wb)
{
    // Each pair of weights used here adds up to 1, so the result stays within a byte. Window 61
    // and button 80 at 0.5 each give 70.5, stored as 70.
    const auto channel = [&](uint8_t ca, uint8_t cb) { return uint8_t(int(ca * wa + cb * wb)); };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

}  // namespace

void setThemeColors(ThemeRGB window, ThemeRGB shadow, ThemeRGB button, ThemeRGB text, ThemeRGB highlight)
{
    ThemeColors& c = storedColors();
    c.window = window;
    c.shadow = shadow;
    c.button = button;
    c.light = button;
    c.text = text;
    c.highlight = highlight;
    c.base = mix(window, 0.5, button, 0.5);
    // Needs c.base from the line above, already truncated: shadow 40 and base 70 give 8 + 56 = 64.
    c.alternateBase = mix(shadow, 0.2, c.base, 0.8);
    c.midlight = mix(button, 0.65, window, 0.35);
    c.dark = mix(shadow, 0.65, window, 0.35);
}

const ThemeColors& themeColors()
{
    return storedColors();
}

void setProgramThemeColors()
{
    setThemeColors({0x3c, 0x3c, 0x3c}, {0x28, 0x28, 0x28}, {0x50, 0x50, 0x50}, {0x00, 0x00, 0x00},
                   {0x64, 0x64, 0x64});
}

QPalette themePalette(const QPalette& from)
{
    const ThemeColors& c = themeColors();
    QPalette p = from;
    p.setColor(QPalette::Window, c.window.toColor());
    p.setColor(QPalette::WindowText, c.text.toColor());
    p.setColor(QPalette::Base, c.base.toColor());
    p.setColor(QPalette::AlternateBase, c.alternateBase.toColor());
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Link, QPalette::LinkVisited, QPalette::BrightText,
                                     QPalette::HighlightedText})
        p.setColor(role, c.text.toColor());
    p.setColor(QPalette::Highlight, c.highlight.toColor());
    p.setColor(QPalette::ButtonText, c.text.toColor());
    p.setColor(QPalette::Button, c.button.toColor());
    // setColor without a group writes all groups, so this must stay after the loop that sets Text,
    // or the loop would overwrite it.
    p.setColor(QPalette::Disabled, QPalette::Text, c.shadow.toColor());
    p.setColor(QPalette::Light, c.light.toColor());
    p.setColor(QPalette::Midlight, c.midlight.toColor());
    p.setColor(QPalette::Mid, c.window.toColor());
    p.setColor(QPalette::Dark, c.dark.toColor());
    p.setColor(QPalette::Shadow, c.shadow.toColor());
    return p;
}
