// ThemeColors: the colours of the dark theme, five chosen and five derived from them,
// and the application palette made of them.
#pragma once

#include <cstdint>

#include <QColor>

class QPalette;

// One opaque colour as its red, green and blue bytes.
struct ThemeRGB {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    QColor toColor() const { return QColor(red, green, blue); }
    bool operator==(const ThemeRGB& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

struct ThemeColors {
    ThemeRGB window;
    ThemeRGB shadow;
    ThemeRGB button;
    ThemeRGB light;
    ThemeRGB text;
    ThemeRGB highlight;
    ThemeRGB base;           // (window + button) x 0.5
    ThemeRGB alternateBase;  // shadow x 0.2 + base x 0.8
    ThemeRGB midlight;       // button x 0.65 + window x 0.35
    ThemeRGB dark;           // shadow x 0.65 + window x 0.35
};

// Keeps the five colours and derives the others, per channel in double precision,
// truncated; light is the button colour.
void setThemeColors(ThemeRGB window, ThemeRGB shadow, ThemeRGB button, ThemeRGB text, ThemeRGB highlight);
// The colours last set; all black before the first setThemeColors.
const ThemeColors& themeColors();

// The program's five chosen colours: window #3c3c3c, shadow #282828, button #505050,
// text #000000, highlight #646464.
void setProgramThemeColors();

// `from` with every role set, for all colour groups, to its theme colour (the text of
// the Disabled group to the shadow colour).
QPalette themePalette(const QPalette& from);
