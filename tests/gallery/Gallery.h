#pragma once
// The control gallery: a small program that shows the controls on a desktop of their
// own so the whole-window tests can take a screenshot and probe it.
//
// A page is one function that builds its windows over the backdrop at fixed places
// (kept as constants in the page's header, which its screenshot test includes). Each
// page lives in a file of its own and registers itself with one static `gallery::Page`;
// `lumiyo_gallery <page> [--ready FILE]` shows it and creates FILE once it is painted.

#include <QColor>
class QWidget;

namespace gallery {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
// The backdrop's own colour, unlike any control's, so window edges can be found.
constexpr QRgb kBackdropColor = 0xff101820;

// Builds a page's windows; the backdrop plays the main window: it carries the base
// style sheet, so dialogs made with it as their parent look as they do in the program.
using PageBuilder = void (*)(QWidget* backdrop);

struct Page {
    Page(const char* name, PageBuilder build);
};

}  // namespace gallery
