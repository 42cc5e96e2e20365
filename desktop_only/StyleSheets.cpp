/*
 * Each builder joins literal pieces into a new string and returns it by value, so the functions
 * share no state and can be called in any order. applyStyleSheet then hands a finished string to
 * Qt, which parses it.
 */
#include "desktop_only/StyleSheets.h"

#include <QString>
#include <QWidget>

GrowString baseStyleSheet()
{
    GrowString sheet;
    sheet += "QWidget {";
    sheet += "color: #ffffff;";
    sheet += "font: 12px 'Segoe UI';";
    sheet += "}";
    sheet += "QWidget[enabled=\"false\"] {";
    sheet += "color: #777777;";
    sheet += "}";
    // Qt does not re-evaluate a property selector by itself when the property changes, while the
    // :disabled state follows the widget, so this rule covers later enabling and disabling.
    sheet += "QWidget:disabled {";
    sheet += "color: #777777;";
    sheet += "}";
    return sheet;
}

GrowString floatingMenuStyleSheet()
{
    GrowString sheet;
    sheet += "*{";
    sheet += "font-size:11px;";
    sheet += "background:transparent;";
    sheet += "background-image:none;";
    sheet += "border-image: url(:/img/floating_menu_bg_plain.png) 8 8 8 8;";
    sheet += "border-top: 8px transparent;";
    sheet += "border-bottom: 8px transparent;";
    sheet += "border-right: 8px transparent;";
    sheet += "border-left: 8px transparent;";
    sheet += "}";
    sheet += "QMenu::item::selected {background-color: #323232;}";
    sheet += "QMenu::item::disabled {color: #444444;}";
    return sheet;
}

GrowString pushButtonStyleSheet(bool highlighted)
{
    GrowString sheet;
    if (highlighted) {
        sheet += "QPushButton {color:#ffffff; border-radius:4px; background-color: rgba(55, 133, 205, 255); "
                 "padding-left:15px; padding-right:15px; height:28px;}";
        // Pressing lightens the blue by 20 per channel (55, 133, 205 to 75, 153, 225); the plain
        // button below darkens instead, from #646464 to #545454.
        sheet += "QPushButton::pressed { background-color: rgba(75, 153, 225, 255);}";
        sheet += "QPushButton::disabled { color:rgba(95, 173, 245, 255);}";
    } else {
        sheet += "QPushButton {color:#ffffff; border-radius:4px; background-color: #646464; "
                 "padding-left:15px; padding-right:15px; height:28px;}";
        sheet += "QPushButton::pressed { background-color: #545454;}";
    }
    return sheet;
}

GrowString entryStyleSheet(const char* lead)
{
    GrowString sheet(lead);
    // No selector is written here, so lead must be complete declarations ending in a semicolon.
    // The 8-pixel cuts land in 4-pixel borders, which draws the picture's rim at half size.
    sheet += "border-image: url(:/img/text_entry_bg.png) 8 8 8 8;";
    sheet += "border-top: 4px transparent;";
    sheet += "border-bottom: 4px transparent;";
    sheet += "border-right: 4px transparent;";
    sheet += "border-left: 4px transparent;";
    sheet += "color: #ffffff;";
    return sheet;
}

GrowString toolFrameStyleSheet(const char* lead)
{
    GrowString sheet(lead);
    sheet += "border-image: url(:/img/generic_tool_bg.png) 40 40 40 40;";
    sheet += "border-top: 20px transparent;";
    sheet += "border-bottom: 20px transparent;";
    sheet += "border-right: 20px transparent;";
    sheet += "border-left: 20px transparent;";
    return sheet;
}

void applyStyleSheet(QWidget* widget, const GrowString& sheet)
{
    // This replaces the widget's whole earlier sheet; to combine sheets, join the strings first.
    widget->setStyleSheet(QString::fromUtf8(sheet.c_str()));
}
