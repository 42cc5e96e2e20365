// The pictures of the dialog base: the help-label and tool frame, the text-entry frame,
// the floating-menu frame and the new-tab button.

#include "InterfacePictures.h"

namespace pictures {
namespace {

// Cut at 24/12, 16/8, 20/10 and 40/20 by its users: the rounding stays inside 16.
void genericToolBackground(QPainter& p)
{
    drawFrame(p, 272, 104, 2, 12, 2, tone::panelFill, tone::rim);
}

// Cut at 8/4.
void textEntryBackground(QPainter& p)
{
    drawFrame(p, 144, 42, 1, 6, 2, tone::entryFill, tone::rim);
}

// Cut at 8/8.
void floatingMenuBackground(QPainter& p)
{
    drawFrame(p, 64, 64, 1, 6, 2, tone::panelFill, tone::rim);
}

// Shown 28 x 28 beside the tab bar; the pressed face is darker with a brighter "+".
void newTabButton(QPainter& p)
{
    drawFrame(p, 56, 56, 4, 10, 2, tone::raisedFill, tone::rim);
    drawPlus(p, 28, 28, 10, 4, tone::glyph);
}

void newTabButtonDown(QPainter& p)
{
    drawFrame(p, 56, 56, 4, 10, 2, tone::entryFill, tone::rim);
    drawPlus(p, 28, 28, 10, 4, tone::glyphBright);
}

const PictureGroup dialogBase{
    {"generic_tool_bg.png", 272, 104, genericToolBackground},
    {"text_entry_bg.png", 144, 42, textEntryBackground},
    {"floating_menu_bg_plain.png", 64, 64, floatingMenuBackground},
    {"new_tab_button.png", 56, 56, newTabButton},
    {"new_tab_button_down.png", 56, 56, newTabButtonDown},
};

}  // namespace
}  // namespace pictures
