// DMToolWidget: base of the editing tools, a transparent widget over the current viewer
// whose own parameters the control strip shows while it is active.
#pragma once

#include <QRectF>
#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"

class ImageMod;
class ModParameter;

class DMToolWidget : public QWidget {
    Q_OBJECT
public:
    explicit DMToolWidget(QWidget* parent = nullptr);
    ~DMToolWidget() override;

    // The entries the strip builds controls for while the tool is active; not owned here.
    GrowArray<ModParameter*> parameterList;
    // The entries the tool made itself (its buttons); deleted with the tool.
    GrowArray<ModParameter*> ownedParameters;

    // The base versions do nothing (controlsNeedRebuild answers false).
    virtual void startEditing(ImageMod* mod);
    // The mod list on its way to the viewer: the tray's own mods, before the viewer
    // takes its clones and after.
    virtual void prepareDisplayMods(GrowArray<ImageMod*> mods);
    virtual void restoreDisplayMods(GrowArray<ImageMod*> mods);
    // Asked after each adjustment of one of the tool's controls.
    virtual bool controlsNeedRebuild();
    virtual void setImageRect(QRectF rect);
    virtual void parameterAdjusted(ModParameter* parameter);
    virtual void finishEditing();
    virtual void undo();
    virtual void redo();

signals:
    void requestToolExit(DMToolWidget* tool);
};
