// ControlBinding: one control of the strip along the bottom of the window and the
// parameter it edits; ControlLists: the strip's ordinary controls by kind.
#pragma once

#include "dunmarrow_std_core/data/GrowArray.h"

class ImageMod;
class ModParameter;
class QWidget;

struct ControlBinding {
    QWidget* control = nullptr;        // not owned
    ImageMod* mod = nullptr;           // null for an editing tool's own parameters
    ModParameter* parameter = nullptr; // owned by the mod or the tool
    int parameterIndex = -1;           // position in the list the strip was built from

    bool operator==(const ControlBinding& o) const
    {
        return control == o.control && mod == o.mod && parameter == o.parameter && parameterIndex == o.parameterIndex;
    }
};

// Each control is in exactly one list.
struct ControlLists {
    GrowArray<QWidget*> buttons;
    GrowArray<QWidget*> listChoosers;
    GrowArray<QWidget*> sliders;
    GrowArray<QWidget*> inputBoxes;
    GrowArray<QWidget*> stringBoxes;
    GrowArray<QWidget*> colorChoosers;
    GrowArray<QWidget*> swatchRows;
    GrowArray<QWidget*> curveEditors;

    int total() const
    {
        return buttons.count + listChoosers.count + sliders.count + inputBoxes.count + stringBoxes.count +
               colorChoosers.count + swatchRows.count + curveEditors.count;
    }
};
