// MainWindow: the program's single top-level window: the documents, the menus with the
// two maps of every menu action by its text, the tab bar and its buttons, the mini
// buttons of the tray row, and the areas the panel, the trays and the viewers live in.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QPoint>

#include "desktop_only/ControlBinding.h"
#include "desktop_only/DMHistogramWidget.h"
#include "desktop_only/DocumentTab.h"
#include "desktop_only/PixelSample.h"
#include "desktop_only/ProcessingQueue.h"
#include "desktop_only/QuicklookModel.h"
#include "desktop_only/RecentPixelList.h"
#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"

class DMPanelItemBigButton;
class DMPreviewChooserNew;
class DMPanelItemListButton;
class DMPixelInfoWindow;
class DMPreviewChooser;
class DMToolWidget;
class DMToolTipBox;
class StartupWindow;
struct PaletteSection;
class XmlPreferencesWindow;
class DMToolWidgetCrop;
class DMToolWidgetRetouch;
class DMPushButton;
class DMToolPanel;
class DMTabBar;
class ImageMod;
class ImageModCompound;
class ImageModVariableDataButton;
class IntImage;
class ModParameter;
class MultiImageLoaderSaver;
class QAction;
class QDialog;
class QHBoxLayout;
class QHoverEvent;
class QKeyEvent;
class QLabel;
class QMenu;
struct MediaInfo;
class QTimer;
class TrayWidget;
class qtWidgetDivider;

// The window's designer form: its central widget and that widget's layout.
struct MainWindowForm {
    QWidget* centralwidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};

struct AiPhotoTarget;
struct AiRunState;
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the whole window, hidden; it shows once the start-up window closes.
    MainWindow(QWidget* parent, const GrowString& styleSheet);
    ~MainWindow() override;

    // The single road of every photo into the current document: the file at the path, or
    // the given image (taken) under that path or name. A failure says "Can't Load File"
    // and leaves the open photo, its tiles and its history as they were.
    bool loadMedia(const QString& path, FloatImage* image = nullptr, const MediaInfo* info = nullptr);
    // "Load Photo...": offers only what loadMedia opens.
    void loadMediaDialog();
    // "Quick Search": the command palette over the panel's effects and presets.
    void showCommandPalette();
    // In split view, the document whose viewer holds the point (window coordinates)
    // becomes current.
    void selectDocumentAt(int x, int y);
    // Reads a filter file into the current tray as one undo step, replacing the unpinned
    // tiles when removeTrayNodes, else appending. Path in UTF-8.
    void loadFilterFile(const GrowString& path, bool removeTrayNodes);
    void loadFilterDialog();
    // +1 the next loadable photo of the document's folder, -1 the previous; wraps.
    void stepInFolder(int direction);
    // The Presets tab's presets in turn; nothing when it lists none.
    void nextPreset();
    void previousPreset();
    void randomPreset();
    // The help page of a help item's text, beside the executable; empty for other texts.
    static QString helpPagePath(const char* text);
    // Shows the file in the desktop's file manager, or opens its folder.
    void revealFile(const GrowString& path);
    // Opens a folder in the desktop's file manager.
    void revealFolder(const GrowString& folder);
    // The panel's commands: 0 crop, 1 spot heal, 2 and 3 the presets Quicklook (3
    // appending), 7 reveal the current file, 9 save a preset, 10 add a session preset;
    // any other number does nothing.
    void runPanelCommand(int command);
    // ---- the File Browser and Files Quicklook ----
    // The folder the File Browser tab lists and Files Quicklook shows (empty: none); the
    // tab's rows are rebuilt, the thumbnails built only while the tab shows.
    void setBrowseFolder(const GrowString& folder);
    // "Choose Folder..." of the File Browser: the chosen folder becomes the browsing folder.
    void chooseBrowseFolder();
    // When the folder was rescanned without a builder: rescans and starts one.
    void refreshQuicklook();
    // The browsing folder's thumbnails over the whole window, plain or through the
    // current document's adjustments; asks for a folder when there is none.
    void showFilesQuicklook(bool withAdjustments);
    // "Upscale 2X" and "Upscale 4X" over the panel's "AI Upscale" button.
    void showUpscaleMenu();
    // Where a new file of the extension is proposed: the folder last saved to and the
    // current document's name.
    DMString defaultSavePath(const DMString& extension) const;

    // ---- what the documents' viewers and trays answer ----
    bool viewerHasMedia(const DocumentTab& document) const;
    void closeViewerMedia(const DocumentTab& document);
    // Zoom 0 is fit mode.
    float viewerZoom(const DocumentTab& document) const;
    void setViewerZoom(const DocumentTab& document, float zoom);
    // Empties the tray's tool compound, pinned mods too; the tiles stay.
    void clearDocumentToolMods(const DocumentTab& document);
    // "Undo" and "Redo": to the active tool, else to the current tray's history.
    void undoCommand(bool redo);
    // Empties the Presets tab's "Session Presets" section.
    void clearSessionPresets();
    // Captures the desktop once the window has gone, and brings the window back.
    void screenshotTimerFired();
    // "Lumiyo", or "Lumiyo - <file name>" for a document with a file; the tab titles.
    void updateWindowTitle();
    // Places every child; does nothing before construction is done.
    void layoutInterface();
    // Sizes (when full) and places the controls of the strip along the bottom.
    void layoutControlStrip(bool full);
    // Every on-image overlay covers the current viewer.
    void fitOverlays();
    // Replaces the control strip: a control for each shown entry of the list, bound to
    // the mod (null for an editing tool's own entries); an empty list empties the strip.
    void rebuildControlPanel(GrowArray<ModParameter*> parameters, ImageMod* mod, DMToolWidget* tool);
    // Writes the entries' values back into their controls, sending no change signal.
    void syncControlValues();
    // The buttons over an empty document, in one row in the middle of the document area.
    void layoutStartupButtons();
    // Creates a document with its tab and makes it current.
    void addDocumentTab();
    // Closes the document of that tab; the last document stays.
    void closeDocumentTab(int tabId);
    // The current document's tray; null only while there is no document.
    TrayWidget* currentTray() const;
    // 0 single view, 1 vertical split, 2 horizontal split: checks the matching button
    // and View item, unchecks the others, lays the window out.
    void setViewportMode(int mode);
    // Disables every tool-locked action while an editing tool is active (false) and
    // enables them again (true). Hidden actions stay disabled.
    void setToolLockedActionsEnabled(bool enabled);
    // Stops whatever runs in the background before anything it uses is freed; called
    // when the window closes and again by the destructor. Safe to call twice.
    void stopBackgroundWork();
    // The background the start-up card shows this run, 1 to 5: one on from the last
    // start's ("LastStartupBG", set in memory).
    static int startupBackgroundNumber();

    // ---- members, in the order the window declares them ----
    int maxPixelDimension = 10000;  // largest width or height AI upscaling may produce
    QMenu* fileMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* viewMenu = nullptr;
    QMenu* helpMenu = nullptr;
    GrowArray<QAction*> toolLockedActions;  // disabled while an editing tool is active
    GrowArray<DocumentTab> documents;
    int currentDocument = 0;  // index into documents
    MainWindowForm formRecord;

    QAction* loadPhotoAction = nullptr;
    QAction* newTabAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* exportFilterAction = nullptr;
    QAction* saveFilterToPresetsAction = nullptr;
    QAction* presetsQuicklookAction = nullptr;
    QAction* toggleOriginalAction = nullptr;
    QAction* randomPresetAction = nullptr;
    QAction* nestTilesAction = nullptr;
    QAction* showHideTrayAction = nullptr;
    QAction* showHideToolPanelAction = nullptr;
    // Every menu action by its UTF-8 text, and each one's primary shortcut as built
    // (before the user's overrides); filled at the end of construction.
    std::map<std::string, QAction*> actionsByText;
    std::map<std::string, QKeySequence> defaultShortcuts;

    QWidget* activeTool = nullptr;    // the editing tool in use, over the current viewer; or null
    DMToolWidgetCrop* cropTool = nullptr;         // made on first use; owned, no parent while idle
    DMToolWidgetRetouch* spotHealTool = nullptr;  // likewise
    QWidget* documentArea = nullptr;  // parent of the viewers, sub-windows and currentFrame
    DMTabBar* tabBar = nullptr;       // one tab per document
    DMToolPanel* toolPanel = nullptr;  // the side panel
    DMPanelItemBigButton* cropButton = nullptr;       // the Adjustments tab's big buttons
    DMPanelItemBigButton* spotHealButton = nullptr;
    DMPanelItemBigButton* aiUpscaleButton = nullptr;  // its menu pops up over it
    QWidget* trayArea = nullptr;      // parent of the documents' trays
    PixelSample pointerSample;        // the pixel under the pointer, refreshed on hover
    DMPixelInfoWindow* pixelInspector = nullptr;  // child of documentArea; hidden at start
    GrowArray<RecentPixelRecord> recentPixels;    // clicked pixels, newest first, at most 3
    AiRunState* runningAiCommand = nullptr;  // an AI Upscale or Denoise running its model
    bool closeAfterAiCommand = false;        // a close came while it ran: cancelled, then closed
    std::string aiModelFile;                 // the model the AI commands run; empty: aiModelPath()
    // What "Capture Desktop Screenshot..." grabs; empty: the whole primary screen. A null
    // picture is a failed grab.
    std::function<QImage()> desktopGrabber;
    ModParameter* pickParameter = nullptr;   // the colour parameter waiting for a pick, or null

    int pickSwatchRadius = 28;               // half the colour-pick swatch's side
    QLabel* pickSwatch = nullptr;            // follows the pointer while a colour is picked
    std::function<bool()> pickFinished;      // ends a colour pick; true consumes the press

    DMPushButton* singleViewButton = nullptr;
    DMPushButton* verticalSplitButton = nullptr;
    DMPushButton* horizontalSplitButton = nullptr;
    DMPushButton* newTabButton = nullptr;
    DMPushButton* hidePanelButton = nullptr;
    DMPushButton* hideTrayButton = nullptr;
    DMPushButton* nextPresetButton = nullptr;
    DMPushButton* previousPresetButton = nullptr;
    DMPushButton* bypassButton = nullptr;
    DMPushButton* deleteTilesButton = nullptr;
    DMPushButton* cancelProcessingButton = nullptr;
    DMPushButton* quickSearchButton = nullptr;
    QLabel* trayTitleLabel = nullptr;
    QLabel* processingInfoLabel = nullptr;  // render-queue progress; hidden at start

    GrowArray<ControlBinding> controlBindings;  // the strip's ordinary controls, in parameter order
    GrowArray<ControlBinding> overlayBindings;  // the on-image overlays of the current viewer
    GrowArray<QWidget*> noticeBoxes;            // parameter notices near the top of the window
    GrowArray<QLabel*> controlCaptions;         // one per entry of controlBindings
    ControlLists controlLists;

    QAction* hoverPreviewsAction = nullptr;
    QAction* autohideControlsAction = nullptr;
    QAction* singleViewAction = nullptr;
    QAction* splitHorizontalAction = nullptr;
    QAction* splitVerticalAction = nullptr;

    DMPushButton* loadPhotoButton = nullptr;  // the large load button over an empty document
    GrowArray<QWidget*> startupButtons;  // shown over an empty document
    bool autohideControls = true;  // "AutohideControls"
    int stripHideLine = 0;         // pointer heights that start the control strip's slide
    int stripShowLine = 0;
    bool trayVisible = true;       // requested visibility of the tray area and the panel
    bool panelVisible = true;
    QTimer* stripAnimationTimer = nullptr;  // 30 ms steps of the strip's slide
    int stripAnimationStep = 0;             // pixels per step; negative slides back
    float stripOffset = 0;                  // how far the control strip is pushed down
    int currentPresetIndex = 0;             // position of Next Preset and Previous Preset
    QLabel* backgroundLabel = nullptr;      // the window-filling background picture
    DMToolTipBox* toolTipBox = nullptr;     // the hover help box beside the panel; hidden between hovers
    FloatImage hoverSourceImage;            // the photo cropped and sized to the box's preview area

    QTimer* processingInfoTimer = nullptr;   // polls the render queue; started by the save flows
    QTimer* previewProcessorTimer = nullptr; // polls the preview queue
    ProcessingQueue renderQueue;             // every save, export and batch job
    ProcessingQueue previewQueue;            // nothing feeds it; the poll still asks it
    int nextTabId = 0;                       // tab id handed to the next document
    bool constructionDone = false;           // the layout pass does nothing before
    int viewportMode = 0;                    // 0 single, 1 vertical split, 2 horizontal split
    GrowArray<float> splitFractions;         // each document's share in split view; empty: equal
    QWidget* currentFrame = nullptr;         // 1-pixel frame around the current viewer
    int sessionPresetCounter = 1;            // number given to the next session preset
    // The prototypes every filter-file read makes its mods from; filled with the panel,
    // owned by the window: the Adjustments tab's effects, the legacy effects, the looks.
    GrowArray<ImageMod*> modPrototypes;
    GrowArray<ImageMod*> cameraStyles;       // the first 17 looks of modPrototypes (not owned)
    QWidget* renderQueueWindow = nullptr;    // shown and hidden by its menu item
    // The browsing folder's files and thumbnails; prepareQuicklookModel sets its cache folder.
    QuicklookModel quicklookModel{DMString()};
    bool quicklookStale = false;             // rescanned without starting the builder
    StartupWindow* startupWindow = nullptr;  // built on first use, then kept
    QDialog* mediaInfoDialog = nullptr;      // while "Media Info" runs
    XmlPreferencesWindow* preferencesWindow = nullptr;  // the last one opened; hidden when closed
    // False only in the widget tests: the constructor's start-up card (modal, closing by
    // itself a second later, then the notice) would stand over every test's dialogs, so
    // there the window shows at once instead. About still shows the card.
    static bool startupCardEnabled;
    DMPreviewChooserNew* filesChooser = nullptr;  // Files Quicklook; hidden until asked for
    IntImage fileHoverThumbnail;             // the hovered file's thumbnail, from the cache or made
    FloatImage fileHoverImage;               // that thumbnail, for the help box
    DMPreviewChooser* presetChooser = nullptr;  // the presets Quicklook; hidden until asked for

    // The program-wide image loader; owned, installed for the whole program.
    std::unique_ptr<MultiImageLoaderSaver> imageLoader;

public slots:
    void startupWindowClosed(int result);
    // The items of the panel's upscale menu.
    void upscale2xTriggered();
    void upscale4xTriggered();
    void viewportButtonPressed();
    void newTabButtonPressed();
    void documentTabChosen(int tabId);
    void documentTabWantsClosing(int tabId);
    void cancelRenderQueueItem(int index);
    void processingInfoTimerFired();
    void previewProcessorTimerFired();
    void menuTriggered(QAction* action);
    void actionTriggered();
    void hidePanelButtonPressed();
    void hideTrayButtonPressed();
    void nextPresetButtonPressed();
    void previousPresetButtonPressed();
    void previewButtonPressed();
    void deleteNodesButtonPressed();
    void cancelProcessingButtonPressed();
    void previewVideoButtonPressed();
    void nodeControlAnimationTimerFired();
    void startupButtonPressed();
    void loadFilterSlot(QString fileName, bool removeTrayNodes = true);
    void tabDividerAdjusted(qtWidgetDivider* divider);
    void toggleInterfaceVisibility();
    void cycleInterfaceVisibility();
    void toolRequestedExit(QWidget* tool);
    // The viewer placed its picture anew: the active tool and the overlays follow it.
    void onImageRepositioned();
    // The current tray changed its content, or its selection.
    void trayContentChanged();
    void traySelectionChanged();
    // The strip's controls: before a user change, after it, a hovered list item, and a
    // list opened or closed; each receives the sending control.
    void controlAboutToBeAdjusted(QWidget* control);
    void controlAdjusted(QWidget* control);
    void controlHovered(QWidget* control);
    void controlHeightChanged(QWidget* control);
    // The pixel inspector: a press in a viewer, and the end of a viewer's render pass.
    void onEmptyClick();
    void displayFinishedUpdating();
    // The timeline: a user change of the current document's control, and the two
    // commands that set its in and out points to its position.
    void shuttleControlAdjusted(QWidget* control);
    void setShuttleInPoint();
    void setShuttleOutPoint();
    // A video viewer stepped to a frame (its frameNudgedSignal); nothing sends it for a photo.
    void videoShuttleUpdateRequest(VideoLoaderSaverTime time);
    // Puts a clone of a chosen mod into the current tray (the panel, the preset choosers,
    // the command palette, preset stepping): an effect or border is added on top; a camera
    // look, a mask or a compound replaces the unpinned tiles unless appending; a preset
    // (a compound not asNestedTile) adds its children and names the tray. One undo step,
    // when the tray changed.
    void applyModToTray(ImageMod* mod, bool append, bool selectAfter, bool asNestedTile);
    // Makes the mod's place among the Presets tab's mods the one preset stepping goes from.
    void rememberPresetIndex(ImageMod* mod);
    // The side panel: a row (append, or its star area) and a big button were pressed.
    void modButtonClicked(DMPanelItemListButton* clicker, bool append, bool star);
    void comIDButtonClicked(DMPanelItemBigButton* clicker, bool append);
    void deleteFavoriteClicked(DMPanelItemListButton* clicker);
    void updateFavoriteClicked(DMPanelItemListButton* clicker);
    void imageModHovered(ImageMod* mod, bool append);
    void filePathHovered(DMString path);
    // The hover box's place: its right edge on the panel's left edge, at the top; again
    // whenever its picture arrives and widens it.
    void placeToolTipBox();
    // The presets Quicklook: a thumbnail was chosen; a section was opened or closed there.
    void filterPreviewChosen(ImageMod* mod, bool append);
    void previewSectionEnabled(int tabId, GrowString title, bool open);
    // No feature uses these two yet; they exist for the panel and tool wiring.
    void renameFavoriteClicked();
    void clearCrop();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // ---- the construction steps, in the order the constructor runs them ----
    void initializeMembers();
    void applyWindowStyle(const GrowString& sheet);
    void createProcessingTimers();
    void createImageLoaders();
    void readAutohideSetting();
    bool ensureUserDataFolder();
    void installDefaultFilters(bool& updated, bool& announce);
    void registerMetaTypes();
    void setupForm();
    void createBackgroundAndToolTip();
    void createDocumentAndTrayAreas();
    void createTabBar();
    void buildToolPanel();
    void createRenderQueueWindow();
    void createPixelInspector();
    void loadPresetLibrary();
    // The constructor calls the public setBrowseFolder here, with no folder yet.
    void createPreviewChoosers();
    void createFilesChooser();
    void seedRandomGenerator();
    void applyWindowLook();
    void buildMenus();
    void createButtons();
    void createTrayLabels();
    void createPickSwatch();
    void buildStartupButtons();
    void prepareQuicklookModel();
    void pushTrayToViewer(bool fast = false);
    void announceStartupProblems(bool dataFolderMissing, bool filtersUpdated, bool announceFilters);
    void showStartupWindow(bool startupMode);
    void restoreSettings();
    void fillActionMaps();
    void loadShortcutOverrides();
    // Writes the shortcuts that differ from the defaults, and the preferences file.
    void saveShortcutOverrides();

    // ---- menus ----
    void buildFileMenu();
    void buildEditMenu();
    void buildViewMenu();
    void buildHelpMenu();
    void addWindowActions();
    // "Load From Clipboard" is usable from the open File menu only over an image.
    void fileMenuAboutToShow();
    void fileMenuAboutToHide();

    // ---- pixel inspector ----
    // "Show/Hide Pixel Inspector".
    void togglePixelInspector();
    // Re-reads the recent pixels from their documents' viewers into the inspector.
    void updateRecentPixels();
    // The hover's sample goes to the inspector's live row.
    void showPointerSample();

    // ---- layout and pointer ----
    void updateStripLines();

    // ---- parameter controls ----
    QWidget* createParameterControl(const ModParameter& entry);
    void connectParameterControl(QWidget* control);
    // The on-image overlay of a Pixel, Boundary or painted-mask entry over the current
    // viewer, bound and shown; null for any other entry or without a viewer.
    QWidget* createParameterOverlay(ModParameter& entry, ImageMod* mod, int index);
    void writeControlValue(QWidget* control, ModParameter& entry);
    void editButtonText(ImageModVariableDataButton& button);
    void rebuildControlsLater();
    void colorPickRequested(QWidget* chooser);
    void hoverMoved(QHoverEvent* event);
    void startStripSlide(float step);
    void followPointerAfterSlide(bool slidDown);
    void showPickSwatch(QPoint at);

    // ---- what the documents' viewers, trays and timelines answer ----
    QWidget* createDocumentViewer();
    TrayWidget* createDocumentTray();
    QWidget* createDocumentTimeline();
    void stopDocumentViewer(const DocumentTab& document);
    void markViewerStale();
    void emptyDocumentTray(const DocumentTab& document);
    PixelSample sampleViewer(const DocumentTab& document, QPoint at) const;
    // The processed pixel at (x, y) of the document's output, invalid when it lies outside
    // the viewer's visible region or no photo is open.
    PixelSample sampleOutputPixel(const DocumentTab& document, int x, int y) const;
    GrowString trayTitleText(const DocumentTab& document) const;
    void clearTraySelection();
    void deleteSelectedTiles();
    void refreshControls();
    void setViewerMedia(const DocumentTab& document, std::unique_ptr<FloatImage> image, const MediaInfo& info);
    void resetDocumentTimeline(const DocumentTab& document);
    void setDocumentFileProfile(const DocumentTab& document);
    void trayWillChange(const DocumentTab& document);
    void clearTrayKeepingPinned(const DocumentTab& document);
    void addModToDocumentTray(const DocumentTab& document, const ImageMod* mod);
    void setDocumentTrayName(const DocumentTab& document, const GrowString& name);
    GrowArray<ImageMod*> presetsOfPanel() const;
    // The Presets tab's favourite presets, and those of its "Session Presets" section.
    GrowArray<ImageMod*> favoritePresetMods() const;
    GrowArray<ImageMod*> sessionPresetMods() const;
    // The command palette's sources: every list button's mod of the Adjustments tab in
    // panel order, and the Presets tab's sections.
    std::vector<ImageMod*> adjustmentModsOfPanel() const;
    std::vector<PaletteSection> presetSectionsOfPanel() const;
    void applyPresetToTray(ImageMod* preset);
    void undoInDocument(const DocumentTab& document, bool redo);
    void undoInTool(QWidget* tool, bool redo);
    void endPanelHover();
    void saveSettings();
    GrowString thumbnailCacheFolder() const;

    // ---- commands ----
    void showMediaInfo();
    void openShortcutEditor();
    void openPreferences();
    void launchCropTool();
    void launchSpotHeal();
    // Puts the tool over the current viewer (nothing without a photo or while a tool is active).
    void startTool(DMToolWidget* tool);
    void showPresetQuicklook(bool append);
    void exportFilter(bool asLut);
    // Writes the tray's preset mods to the path as a filter file, or as a 33-point cube
    // LUT; false when nothing was written. With compoundOut, the written file read back
    // (the caller owns it).
    bool writeTrayExport(const GrowString& path, bool asLut, ImageModCompound** compoundOut);
    // What presets, exports and batches keep: the current tray's mods, tool mods left out
    // and the bypass ignored.
    GrowArray<ImageMod*> trayModsWithoutTools() const;
    void saveFavoriteFilterPrompt();
    void addSessionPreset();
    void runBatchWizard();
    // The "Processing Error" message, with the details (the paths and why) under its text.
    void showProcessingError(const QString& details);
    void createSlideshow();
    void createVideoWithAudio();
    void toggleHistogramView(int graph);
    void rotateMedia(bool clockwise);
    void flipMedia(bool horizontal);
    void upscaleImage(int factor);
    void denoiseImage();
    AiPhotoTarget aiPhotoTarget(bool forUpscale);
    bool deferCloseForAiCommand(QCloseEvent* event);
    void finishAiCommand();
    void bakeAdjustments();
    // The current photo through every mod of its tray (tool mods first, bypass ignored) at
    // the size the mods give, 16-bit RGBA; the caller deletes it. Only with a photo loaded.
    IntImage* renderAdjustedImage();
    void nestSelectedTiles();
    void unnestSelectedTile();
    void setHoverPreviews(bool on);
    void openVideoFrameInNewTab();
    // Adds the step to every Variation of the compound being edited, as one undo step.
    void remixTray(int step);
    bool finishColorPick();
    void newBlankImage();
    void pasteImageFromClipboard();
    void copyImageToClipboard();
    bool saveDocument(bool videoFrame, bool saveAs, int multiKind);
    void exportWithFavoritePresets() { saveDocument(false, true, 1); }
    void exportWithSessionPresets() { saveDocument(false, true, 2); }
    void exportWithPresetsInFolder() { saveDocument(false, true, 3); }

    class VideoCommandScope;
    bool videoCommandRunning_ = false;     // a video command is writing, events running
    bool closeAfterVideoCommand_ = false;  // the window was asked to close meanwhile

    QAction* loadFromClipboardAction_ = nullptr;
    bool toolActionsLocked_ = false;  // an editing tool holds the locked actions disabled
    bool backgroundWorkStopped_ = false;
    QPoint lastHoverPosition_;  // of the previous hover event
    int slideStartY_ = 0;       // the pointer's height when the running slide began
    bool controlRebuildPending_ = false;  // a rebuild waits for the next event-loop turn
};

// Converts a picture in place from sRGB to the display's colour profile (the start-up
// window's pictures).
void convertQImageToDisplay(QImage& picture);
