/*
 * Gives a tool widget's editing, display and undo hooks bodies that do nothing, reports that its
 * controls need no rebuild, and deletes the parameters it owns when destroyed.
 */
#include "desktop_only/DMToolWidget.h"

#include "mods/ModParameter.h"

DMToolWidget::DMToolWidget(QWidget* parent) : QWidget(parent) {}

DMToolWidget::~DMToolWidget()
{
    // Each parameter may be listed only once, or it would be deleted twice.
    for (int32_t i = 0; i < ownedParameters.count; ++i)
        delete ownedParameters.items[i];
}

void DMToolWidget::startEditing(ImageMod*) {}
void DMToolWidget::prepareDisplayMods(GrowArray<ImageMod*>) {}
void DMToolWidget::restoreDisplayMods(GrowArray<ImageMod*>) {}
bool DMToolWidget::controlsNeedRebuild()
{
    return false;
}
void DMToolWidget::setImageRect(QRectF) {}
void DMToolWidget::parameterAdjusted(ModParameter*) {}
void DMToolWidget::finishEditing() {}
void DMToolWidget::undo() {}
void DMToolWidget::redo() {}
