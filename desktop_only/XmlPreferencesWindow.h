// XmlPreferencesWindow: a small window of rows bound to keys of the preference store, a
// check box per bool key and a choice list per int key. Every change is written to the
// preferences file at once.
#pragma once

#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class PreferenceStore;
class QLabel;
class QPushButton;

class XmlPreferencesWindow : public QWidget {
    Q_OBJECT
public:
    // A window of its own over the parent, titled "Lumiyo Preferences", 500 x 250.
    XmlPreferencesWindow(QWidget* parent, PreferenceStore& store);

    // A label (the key when empty) followed by ":", and a box ticked from the stored
    // bool (the default when there is none).
    void addCheckBox(const GrowString& key, bool defaultValue, const GrowString& label);
    // The choices in order, showing the stored index (the default when there is none).
    // A stored index that is not one of the choices shows and writes the default.
    void addChoice(const GrowString& key, const GrowStringArray& choices, int defaultValue,
                   const GrowString& label);
    void layoutRows();

    PreferenceStore& store;
    QWidget* contentWidget = nullptr;
    QPushButton* closeButton = nullptr;
    GrowArray<QWidget*> controls;  // QCheckBox or QComboBox, in row order
    GrowArray<QLabel*> labels;
    GrowArray<int> rowOffsets;     // the control against its label: 0 check box, -5 choice
    GrowStringArray keys;
    int windowWidth = 500;
    int windowHeight = 250;
    int topMargin = 50;
    int labelGap = 10;
    int rowSpacing = 5;
    int buttonMargin = 12;

public slots:
    void choiceValueChanged(int index);
    void checkValueChanged(int state);
    void closeButtonPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* addLabel(const GrowString& key, const GrowString& label);
};
