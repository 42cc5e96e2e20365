// TrayWidget: one document's effect stack, and the strip of tiles at the bottom of the
// window through which the user builds it.
//
// The tray holds two compounds: the tray compound, whose children are the tiles, and the
// tool compound, with the mods that tools place (the crop) and no tiles; beside them the
// colour profile that came with the file. It keeps the compound being edited (the tray
// compound, or a nested tile the user entered) in processing-stage order, lets at most
// one mod carry each role tag, and is the only source of the list of mods to render.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class DMPushButton;
class ImageMod;
class ImageModColorProfile;
class ImageModCompound;
class QAction;
class QLabel;
class TrayNode;
class UndoCommandFilterSequence;
class UndoStack;
class qtCustomScrollBar;

// The tiles copied by "Copy": owned clones, shared by every document's tray for the
// whole run.
GrowArray<ImageMod*>& tileClipboard();
// Deletes the clipboard's clones and empties it.
void clearTileClipboard();

class TrayWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameHeight = 77;  // the content widget's height
    static constexpr int tileY = 3;

    explicit TrayWidget(QWidget* parent = nullptr);
    // Deletes the mods of both compounds, the tiles, the undo stack and the file profile.
    ~TrayWidget() override;

    // ---- adding ----
    // Adds a clone of the mod to the target (the caller keeps its mod). Every other holder
    // of one of the mod's role tags is removed and deleted first, except a pinned one when
    // replacePinned is false: then nothing is added. Answers the clone's index in the
    // target, or the index of the holder that stayed (-1 when it is not a direct child).
    // Pushes no undo step and emits nothing.
    int addMod(ImageModCompound* target, const ImageMod* mod, bool replacePinned, bool randomize);
    int addModToTray(const ImageMod* mod, bool replacePinned);
    int addModToCurrent(const ImageMod* mod, bool replacePinned, bool randomize);
    // Adds to the tool compound; answers the mod that now holds the role (null when none).
    ImageMod* toolMod(const ImageMod* mod, bool replacePinned);

    // ---- reading ----
    // The mods to render, not owned, in stage order: with includeToolMods the tool mods and
    // the active colour profile first; then the tray compound's top-level mods (a nested
    // tile stays one entry), without the stage-1 mods when honourBypass and bypass is on.
    GrowArray<ImageMod*> flattenedMods(bool honourBypass, bool includeToolMods) const;
    GrowArray<ImageMod*> currentMods() const;
    GrowArray<ImageMod*> toolMods() const;
    ImageMod* trayModAt(int index) const;
    ImageMod* currentModAt(int index) const;
    int indexInCurrent(const ImageMod* mod) const;
    // Depth first through nested tiles; null when none.
    ImageMod* findTrayModByTag(int tag) const;
    // The tray's colour-profile tile while it is enabled, else the file's profile, else null.
    ImageMod* activeColorProfileMod() const;
    // The tray's name with "*" while it is modified (nothing is marked without a name).
    GrowString titleText() const;
    bool isBypassed() const { return bypass; }
    bool isModified() const { return modified; }
    const GrowString& trayName() const { return name; }

    // ---- selection ----
    // Ascending indices of the selected tiles; while bypass is on, stage-1 tiles do not count.
    GrowArray<int> selectedIndices() const;
    // The index when exactly one tile is selected, else -1.
    int singleSelection() const;
    void selectOnly(int index);
    void clearSelection();
    // Out-of-range indices are ignored.
    void setNodeEnabled(int index, bool enabled);

    // ---- removing ----
    // Deletes the tray compound's mods (keeping pinned top-level tiles when asked) and
    // returns to the top level.
    void clearTray(bool keepPinned);
    void clearToolMods(bool keepPinned);
    // Deletes the mods of the compound being edited; inside an empty nested tile, leaves
    // it and deletes it.
    void clearCurrent(bool keepPinned);
    // Deletes the children at the indices of the compound being edited (no undo step).
    void deleteNodes(const GrowArray<int>& indices);
    // Removes the mod from both compounds, nested tiles included, and deletes it.
    void removeAndDeleteMod(ImageMod* mod);

    // ---- nested editing ----
    void enterNested(TrayNode* tile);
    // The child indices that lead from the tray compound to the compound being edited.
    GrowArray<int> editPath() const;
    // Walks the path from the tray compound; false (stopping at the deepest compound
    // reached) when it no longer leads to compounds. An empty path is the top level.
    bool enterEditPath(const GrowArray<int>& path);
    static GrowArray<int> findCompoundPath(const ImageModCompound* root, const ImageModCompound* target);
    bool isEditingNested() const;

    // ---- state ----
    void setBypass(bool on);
    // Bypass goes off when the compound being edited holds no stage-1 mod.
    void updateBypassState();
    // Takes ownership; the previous profile is deleted.
    void setFileColorProfile(ImageModColorProfile* profile);
    ImageModColorProfile* fileColorProfile() const { return fileProfile; }
    // Sets the name and clears the modified mark.
    void setTrayName(const GrowString& text);
    // A parameter of the mod was written.
    void modAdjusted(ImageMod* mod);
    // After a change that may have changed nothing: pushes the snapshot taken before it
    // (marking the tray modified) when the tray differs from it, else deletes it.
    void pushSnapshotIfChanged(UndoCommandFilterSequence* snapshot);
    // Before a control changes a value of the single selected tile: a parameter step.
    void pushAdjustUndo();
    UndoStack* undoStack() const { return undo; }

    // ---- the strip (tiles, gestures, menu) ----
    void sortCurrentByStage();
    void rebuildTiles();
    void layoutTray();
    void showTileMenu(TrayNode* tile);
    void nestSelected();
    void unnestSelected();

    const GrowArray<TrayNode*>& tiles() const { return nodes; }
    ImageModCompound* trayCompound() const { return tray; }
    ImageModCompound* toolCompound() const { return tool; }
    ImageModCompound* currentCompound() const { return edited; }
    QWidget* contentWidget() const { return content; }
    QLabel* bypassOverlay() const { return overlay; }
    QLabel* nestedFrame() const { return encloser; }
    DMPushButton* exitNestedButton() const { return exitButton; }
    qtCustomScrollBar* scrollBar() const { return scroller; }
    QMenu* tileMenu() const { return menu.data(); }
    // The menu's action with that text, or null.
    QAction* menuAction(const char* text) const;

signals:
    // The content changed through the tray itself (tile actions, drags, nested enter and
    // leave, bypass turned off by a click), or by undo and redo.
    void trayAdjusted();
    void selectionChanged();

public slots:
    // Before a structural change: marks the tray modified and pushes a snapshot step.
    void nodeEnabledWillChange();
    void nodeEnabledChanged();
    void nodeWantsClosing(TrayNode* tile);
    void nodeWasPressed(TrayNode* tile);
    void nodeWasReleased(TrayNode* tile);
    void nodeWasDoubleClicked(TrayNode* tile);
    void nodeWasRightClicked(TrayNode* tile);
    void menuItemChosen(QAction* action);
    void exitComboButtonPressed();
    void scrollerScrolled(float position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildStrip();
    void buildTileMenu();
    void sortByStage(ImageModCompound* compound);
    // Removes (does not delete) the mod from the tray compound and its nested tiles,
    // first leaving the compound being edited when it is that mod or inside it.
    void detachFromTray(ImageMod* mod);
    bool holdsTile(const TrayNode* tile) const;
    int tileIndex(const TrayNode* tile) const;
    void connectTile(TrayNode* tile);
    void placeTiles();
    QWidget* dialogParent() const;

    ImageModCompound* tray;                  // owned: its children are the top-level tiles
    ImageModCompound* tool;                  // owned: the tools' mods
    ImageModColorProfile* fileProfile = nullptr; // owned; null until a photo is loaded
    ImageModCompound* edited;                // tray, or a compound nested inside it
    GrowArray<TrayNode*> nodes;              // one per child of edited, in order
    UndoStack* undo;                         // owned
    bool modified = false;
    bool bypass = false;
    GrowString name;                         // the filter or preset the tray holds

    TrayNode* pressedTile = nullptr;         // null when no drag can start
    float grabOffset = 0.0f;                 // tile x minus cursor x at the press
    bool dragStarted = false;
    bool pressedWasSelected = false;

    QLabel* backgroundLabel = nullptr;       // children of the tray
    QWidget* content = nullptr;
    QLabel* overlay = nullptr;               // children of content
    QLabel* encloser = nullptr;
    DMPushButton* exitButton = nullptr;      // child of encloser
    qtCustomScrollBar* scroller = nullptr;   // child of the tray
    QPointer<QMenu> menu;                    // owned, though its parent is the tray's parent
};
