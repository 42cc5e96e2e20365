// TrayNode: one tile of the tray: the caption of an effect on a frame that tells plain
// effects, camera styles, masks and nested tiles apart, with its close, disable and pin
// buttons. The tile shows its mod; the tray's compounds own it.
#pragma once

#include <QPoint>
#include <QWidget>

class DMPushButton;
class ImageMod;
class QLabel;
class TrayNodeLabel;

class TrayNode : public QWidget {
    Q_OBJECT
public:
    // Tile kinds.
    enum Kind { PlainTile = 0, NestedTile = 1, CameraTile = 2, SelectorTile = 3 };
    static constexpr int baseWidth = 92;
    static constexpr int tileHeight = 65;
    static constexpr int buttonSize = 13;

    // With ownsMod the tile deletes the mod with itself; the tray always passes false.
    TrayNode(ImageMod* mod, bool ownsMod, QWidget* parent);
    ~TrayNode() override;

    ImageMod* mod() const { return shownMod; }
    bool isSelected() const { return selected; }
    int tileKind() const { return kind; }
    int extraWidth() const { return extra; }

    // Caption from the mod's label, then the three state pictures.
    void refresh();
    // Sets the mod's enabled flag when it differs, and the pictures that show it.
    void setModEnabled(bool enabled);
    // Mirrors the flag into the mod and shows the frame for it.
    void setSelected(bool value);
    void updateEnableButton();
    void updatePinButton();
    void updateFrame();

    // The modifiers and the place (in the tile) of the last press, for the tray.
    Qt::KeyboardModifiers pressModifiers() const { return lastPressModifiers; }
    QPoint pressPoint() const { return lastPressPoint; }

    QLabel* backgroundLabel() const { return background; }
    TrayNodeLabel* captionLabel() const { return caption; }
    DMPushButton* closeButton() const { return closer; }
    DMPushButton* disableButton() const { return disabler; }
    DMPushButton* pinButton() const { return pinner; }

signals:
    void nodeCloseRequested(TrayNode* tile);
    void nodeEnabledWillChange(TrayNode* tile);
    void nodeEnabledChanged(TrayNode* tile);
    void nodePressed(TrayNode* tile);
    void nodeDoubleClicked(TrayNode* tile);
    void nodeRightClicked(TrayNode* tile);
    void nodeReleased(TrayNode* tile);

public slots:
    void pinButtonPressed();
    void disableButtonPressed();
    void closeButtonPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ImageMod* shownMod;      // the tray's, unless ownsMod
    bool ownsMod;
    bool selected = false;
    int kind = PlainTile;
    int extra = 0;           // 8 for a nested tile, 7 for a mask (the tab over the next tile)
    QLabel* background;      // child: the frame picture
    TrayNodeLabel* caption;  // child, over the frame
    DMPushButton* closer;    // children, 13 x 13
    DMPushButton* disabler;
    DMPushButton* pinner;
    Qt::KeyboardModifiers lastPressModifiers = Qt::NoModifier;
    QPoint lastPressPoint;
};
