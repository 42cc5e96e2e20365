/*
 * A flat button that keeps its whole label and shows as much of it as fits. The text is shortened
 * from the stored copy each time, so widening the button brings cut words back. Clicks go out as a
 * signal carrying the button itself.
 */
#include "desktop_only/DMTrayButton.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include "desktop_only/StyleSheets.h"

DMTrayButton::DMTrayButton(QWidget* parent) : DMPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &DMTrayButton::onClicked);
    setFlat(true);
    GrowString sheet("QWidget {");
    sheet += "border-image: url(:/img/generic_tool_bg.png) 20 20 20 20;";
    sheet += "border-top: 10px transparent;";
    sheet += "border-bottom: 10px transparent;";
    sheet += "border-right: 10px transparent;";
    sheet += "border-left: 10px transparent;";
    sheet += "background:none;;";
    sheet += "}";
    applyStyleSheet(this, sheet);
    resize(110, 54);
    setFocusPolicy(Qt::NoFocus);
}

void DMTrayButton::setLabel(const GrowString& label)
{
    label_ = DMString(label.c_str()).replaceAll("\r", " ").replaceAll("\n", " ").replaceAll("\t", " ");
    updateText();
}

void DMTrayButton::updateText()
{
    const QString full = QString::fromUtf8(label_.c_str());
    // The 20 are the style sheet's two 10-pixel side borders: at width 110 the text gets 90.
    setText(fontMetrics().elidedText(full, Qt::ElideRight, width() - 20));
}

void DMTrayButton::onClicked()
{
    emit buttonPressed(this);
}

void DMTrayButton::resizeEvent(QResizeEvent* event)
{
    DMPushButton::resizeEvent(event);
    updateText();
}
