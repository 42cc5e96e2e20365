/*
 * Shows rows of a label and a control bound to preference keys and writes each change to the
 * store. The add methods append to labels, keys, controls and rowOffsets together, so one index
 * means the same row in all four, and the change slots find their key by looking up the sender in
 * controls. The rows are placed by hand, after each added row and on each resize.
 */
#include "desktop_only/XmlPreferencesWindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "dunmarrow_std_core/data/PreferenceStore.h"

XmlPreferencesWindow::XmlPreferencesWindow(QWidget* parent, PreferenceStore& preferences)
    : QWidget(parent, Qt::Window), store(preferences)
{
    setWindowTitle(QStringLiteral("Lumiyo Preferences"));
    resize(windowWidth, windowHeight);
    setFixedSize(windowWidth, windowHeight);
    contentWidget = new QWidget(this);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    connect(closeButton, &QPushButton::released, this, &XmlPreferencesWindow::closeButtonPressed);
}

// Appends only the label and key of a row. The caller must push the control and its offset as well
// before layoutRows runs, or the arrays fall out of step.
QLabel* XmlPreferencesWindow::addLabel(const GrowString& key, const GrowString& label)
{
    const GrowString& text = label.length() > 0 ? label : key;
    auto* shown = new QLabel(QString::fromUtf8(text.c_str()) + QStringLiteral(":"), contentWidget);
    // Sized now because layoutRows works from the label's actual width and height.
    shown->adjustSize();
    labels.push(shown);
    keys.push(key);
    return shown;
}

void XmlPreferencesWindow::addCheckBox(const GrowString& key, bool defaultValue, const GrowString& label)
{
    addLabel(key, label);
    auto* box = new QCheckBox(contentWidget);
    // Ticked before the signal is connected, so showing the stored value writes nothing back.
    box->setChecked(store.getBool(key, defaultValue, false));
    connect(box, &QCheckBox::stateChanged, this, &XmlPreferencesWindow::checkValueChanged);
    box->setFixedWidth(box->sizeHint().width());
    box->adjustSize();
    controls.push(box);
    rowOffsets.push(0);
    layoutRows();
}

void XmlPreferencesWindow::addChoice(const GrowString& key, const GrowStringArray& choices, int defaultValue,
                                     const GrowString& label)
{
    addLabel(key, label);
    auto* list = new QComboBox(contentWidget);
    // Filled before the signal is connected: adding the first item to an empty QComboBox selects
    // it, which would otherwise store index 0 over the kept value.
    for (int i = 0; i < choices.count; ++i)
        list->addItem(QString::fromUtf8(choices[i].c_str()));
    controls.push(list);
    rowOffsets.push(-5);
    connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &XmlPreferencesWindow::choiceValueChanged);
    list->setFixedWidth(list->sizeHint().width());
    list->adjustSize();
    // Connected first, so a stored index other than the first is written back at once.
    int index = store.getInt(key, defaultValue, false);
    // With three choices, a stored 7 and a default of 1, the list shows 1 and the store gets 1.
    // The default is clamped too, and the max keeps the clamp's upper bound from being -1 when
    // there are no choices.
    if (index < 0 || index >= list->count()) {
        // A hand-edited or foreign value: the default is shown and stored instead.
        index = std::clamp(defaultValue, 0, std::max(0, list->count() - 1));
        store.setValue(key, GrowString(index), GrowString("int"), true);
    }
    list->setCurrentIndex(index);
    layoutRows();
}

void XmlPreferencesWindow::choiceValueChanged(int index)
{
    // sender() is set only while a signal is being delivered; a direct call from outside a slot
    // finds no matching control and stores nothing.
    for (int i = 0; i < controls.count; ++i)
        if (controls[i] == sender())
            store.setValue(keys[i], GrowString(index), GrowString("int"), true);
}

void XmlPreferencesWindow::checkValueChanged(int state)
{
    // Qt reports 0 for unticked and 2 for ticked, so the state is reduced to the "0" or "1" of a
    // bool entry.
    for (int i = 0; i < controls.count; ++i)
        if (controls[i] == sender())
            store.setValue(keys[i], GrowString(state > 0 ? "1" : "0"), GrowString("bool"), true);
}

void XmlPreferencesWindow::closeButtonPressed()
{
    // Only hides the window: its rows stay, and it can be shown again.
    hide();
}

void XmlPreferencesWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

// Works in two passes. The first lines the rows up around x = 0, with labels ending labelGap to
// its left and controls starting on it, and measures the widest of each. The second shifts every
// row by the same amount, which centres the block and keeps the columns aligned.
void XmlPreferencesWindow::layoutRows()
{
    const int w = width(), h = height();
    contentWidget->setGeometry(0, 0, w, h);
    closeButton->resize(closeButton->sizeHint());
    int y = topMargin, widestControl = 0, widestLabel = 0;
    for (int i = 0; i < controls.count; ++i) {
        labels[i]->move(-labels[i]->width() - labelGap, y);
        controls[i]->move(0, y + rowOffsets[i]);
        widestControl = std::max(widestControl, controls[i]->width());
        widestLabel = std::max(widestLabel, labels[i]->width());
        // The taller of the two sets the row's height, so neither overlaps the next row's start.
        y += std::max(controls[i]->height(), labels[i]->height()) + rowSpacing;
    }
    // The x where the controls start. With w = 500, labels up to 150 and controls up to 100 wide,
    // it is 10 + (500 - 10 - 100 - 150) / 2 + 150 = 280: the block runs from 120 to 380, with 120
    // free on each side.
    const int c = labelGap + (w - labelGap - widestControl - widestLabel) / 2 + widestLabel;
    for (int i = 0; i < controls.count; ++i) {
        labels[i]->move(labels[i]->pos() + QPoint(c, 0));
        controls[i]->move(controls[i]->pos() + QPoint(c, 0));
    }
    closeButton->move(w - closeButton->width() - buttonMargin, h - closeButton->height() - buttonMargin);
}
