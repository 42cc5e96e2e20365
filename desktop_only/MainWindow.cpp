// The main window's construction, in the order its steps run, its title and its end.
// Menus: MainWindowMenus.cpp; buttons: MainWindowButtons.cpp; placement:
// MainWindowLayout.cpp; the side panel: MainWindowToolPanel.cpp; every other concern
// has a MainWindow file of its own, named after it.

#include "desktop_only/MainWindow.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QAction>
#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaType>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/DMPreviewChooserNew.h"
#include "desktop_only/DMPreviewChooser.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/DMToolTipBox.h"
#include "desktop_only/DMToolWidgetCrop.h"
#include "desktop_only/DMToolWidgetRetouch.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/qt/qtLambdaEventFilter.h"
#include "media/MultiImageLoaderSaver.h"
#include "media/VideoLoaderSaverTime.h"
#include "mods/ImageMod.h"

namespace {

const char* const kProductName = "Lumiyo";

}  // namespace

void MainWindowForm::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(950, 650);

    // White text on black, black when disabled; the yellowish tool-tip colours.
    QPalette palette;
    const QColor white(255, 255, 255), black(0, 0, 0), tipBase(255, 255, 220);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::WindowText, disabled ? black : white);
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Dark,
                                         QPalette::Mid, QPalette::Base, QPalette::Window, QPalette::Shadow,
                                         QPalette::AlternateBase, QPalette::ToolTipText})
            palette.setColor(group, role, black);
        palette.setColor(group, QPalette::Text, disabled ? black : white);
        palette.setColor(group, QPalette::BrightText, white);
        palette.setColor(group, QPalette::ButtonText, disabled ? black : white);
        palette.setColor(group, QPalette::ToolTipBase, tipBase);
    }
    window->setPalette(palette);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    horizontalLayout_2 = new QHBoxLayout(centralwidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    window->setCentralWidget(centralwidget);
    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

void MainWindowForm::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(QStringLiteral("MainWindow"));
}

MainWindow::MainWindow(QWidget* parent, const GrowString& styleSheet) : QMainWindow(parent)
{
    initializeMembers();
    applyWindowStyle(styleSheet);
    createProcessingTimers();
    createImageLoaders();
    readAutohideSetting();
    const bool dataFolderReady = ensureUserDataFolder();
    bool filtersUpdated = false, announceFilters = false;
    installDefaultFilters(filtersUpdated, announceFilters);
    registerMetaTypes();
    setupForm();
    createBackgroundAndToolTip();
    createDocumentAndTrayAreas();
    createTabBar();
    addDocumentTab();
    buildToolPanel();
    createRenderQueueWindow();
    createPixelInspector();
    loadPresetLibrary();
    setBrowseFolder(GrowString(""));
    createPreviewChoosers();
    createFilesChooser();
    seedRandomGenerator();
    applyWindowLook();
    buildMenus();
    createButtons();
    viewportButtonPressed();
    createTrayLabels();
    createPickSwatch();
    buildStartupButtons();
    prepareQuicklookModel();
    pushTrayToViewer();
    updateWindowTitle();
    setMinimumSize(600, 400);
    announceStartupProblems(!dataFolderReady, filtersUpdated, announceFilters);
    constructionDone = true;
    showStartupWindow(true);
    restoreSettings();
    fillActionMaps();
    loadShortcutOverrides();
}

MainWindow::~MainWindow()
{
    // Its renderer reads the Quicklook model, a member that goes before the children do.
    delete filesChooser;
    filesChooser = nullptr;
    stopBackgroundWork();
    setProgramImageLoaderSaver(nullptr);
    // The panel's rows only point at the prototypes and delete nothing through them.
    for (int32_t i = 0; i < modPrototypes.count; ++i)
        delete modPrototypes.items[i];
    modPrototypes.clear();
    cameraStyles.clear();
    // The tools have no parent while idle; an active one is taken off its viewer first.
    delete cropTool;
    delete spotHealTool;
    // Widgets, menus, actions and timers go with the window as its children.
}

void MainWindow::stopBackgroundWork()
{
    if (backgroundWorkStopped_)
        return;
    backgroundWorkStopped_ = true;
    // Render threads, the processing queues and the thumbnail builder are stopped
    // here, each waited for, before the window frees what they read.
    for (int i = 0; i < documents.count; ++i)
        stopDocumentViewer(documents[i]);
    // The preset thumbnails' workers read the chooser's images and mods.
    if (presetChooser)
        presetChooser->clear();
    // The job being written finishes, so no output is left half made; the rest is dropped.
    renderQueue.cancelAll(true);
    previewQueue.cancelAll(true);
    if (filesChooser)
        filesChooser->stopRenderer();
    quicklookModel.stopBuilders();
}

// Every member starts with its declared value.
void MainWindow::initializeMembers() {}

// The base sheet reaches every widget inside the window and every dialog parented to it.
void MainWindow::applyWindowStyle(const GrowString& sheet)
{
    applyStyleSheet(this, sheet);
    // Tracking alone delivers moves; the hover handling needs the hover events too.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    constructionDone = false;
    trayVisible = true;
    panelVisible = true;
    viewportMode = 0;
    currentDocument = 0;
    nextTabId = 0;
    currentPresetIndex = 0;
}

void MainWindow::createProcessingTimers()
{
    processingInfoTimer = new QTimer(this);
    connect(processingInfoTimer, &QTimer::timeout, this, &MainWindow::processingInfoTimerFired);
    previewProcessorTimer = new QTimer(this);
    connect(previewProcessorTimer, &QTimer::timeout, this, &MainWindow::previewProcessorTimerFired);
}

// The program-wide loader; the processing queues get theirs when they exist.
void MainWindow::createImageLoaders()
{
    imageLoader = std::make_unique<MultiImageLoaderSaver>();
    setProgramImageLoaderSaver(imageLoader.get());
    previewQueue.installImageLoader(new MultiImageLoaderSaver());
    renderQueue.installImageLoader(new MultiImageLoaderSaver());
}

void MainWindow::readAutohideSetting()
{
    autohideControls = preferencesDocument.getBool(GrowString("AutohideControls"), true, false);
    stripOffset = 0;
    stripAnimationStep = 0;
    stripAnimationTimer = new QTimer(this);
    connect(stripAnimationTimer, &QTimer::timeout, this, &MainWindow::nodeControlAnimationTimerFired);
    stripHideLine = 0;
    stripShowLine = 0;
}

// False when the folder is not there afterwards (a read-only home, say).
bool MainWindow::ensureUserDataFolder()
{
    const GrowString folder = userDataFolder();
    const bool ready = folder.length() > 0 && createFolder(folder);
    if (!ready)
        std::printf("cannot create the data folder %s\n", folder.c_str());
    return ready;
}

// Signals carrying a media time can be queued.
void MainWindow::registerMetaTypes()
{
    registerVideoLoaderSaverTimeType();
}

void MainWindow::setupForm()
{
    formRecord.setupUi(this);
}

void MainWindow::createBackgroundAndToolTip()
{
    backgroundLabel = new QLabel(this);
    toolTipBox = new DMToolTipBox(this);
    toolTipBox->hide();
    connect(toolTipBox, &DMToolTipBox::previewShown, this, &MainWindow::placeToolTipBox);
}

void MainWindow::createDocumentAndTrayAreas()
{
    documentArea = new QWidget(this);
    currentFrame = new QWidget(documentArea);
    currentFrame->setStyleSheet(QStringLiteral(
        "border-style: solid ; border-width: 1px; border-color: #373737; border-radius:4px;"));
    trayArea = new QWidget(this);
}

void MainWindow::createTabBar()
{
    tabBar = new DMTabBar(this);
    connect(tabBar, &DMTabBar::tabActivated, this, &MainWindow::documentTabChosen);
    connect(tabBar, &DMTabBar::tabRequestedClose, this, &MainWindow::documentTabWantsClosing);
    tabBar->show();
}

void MainWindow::seedRandomGenerator()
{
    std::srand(unsigned(std::time(nullptr)));
}

void MainWindow::applyWindowLook()
{
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/img/ly_icon.png")));
    backgroundLabel->setStyleSheet(
        QStringLiteral("background-image: url(:/img/main_bg.png);background-color: #3a3a3a;"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The tray's name and the render queue's progress, beside the mini buttons.
void MainWindow::createTrayLabels()
{
    trayTitleLabel = new QLabel(this);
    trayTitleLabel->adjustSize();
    processingInfoLabel = new QLabel(QStringLiteral("ProcessingInfo"), this);
    processingInfoLabel->hide();
    processingInfoLabel->adjustSize();
}

// A left press ends a pending colour pick; a press with another button held passes.
void MainWindow::createPickSwatch()
{
    pickFinished = [this] { return finishColorPick(); };
    pickSwatch = new QLabel(this);
    pickSwatch->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pickSwatch->hide();
    pickSwatch->installEventFilter(new qtLambdaEventFilter(pickSwatch, [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::LeftButton)
            return false;
        return pickFinished();
    }));
}

// Problems found while building, each told once before the window shows.
void MainWindow::announceStartupProblems(bool dataFolderMissing, bool filtersUpdated, bool announceFilters)
{
    if (dataFolderMissing) {
        const QString folder = QString::fromUtf8(userDataFolder().c_str());
        runDialogWindowCentered(this, QStringLiteral("Settings Cannot Be Kept"),
                                QStringLiteral("Lumiyo cannot create its data folder \"%1\". Settings and "
                                               "presets cannot be kept until it can be created.")
                                    .arg(folder),
                                QStringLiteral("OK"), QString());
    }
    if (filtersUpdated && announceFilters)
        runDialogWindowCentered(
            this, QStringLiteral("Filters Updated"),
            QStringLiteral("Your filters have been updated! You can always find archived backups of previous "
                           "versions by choosing \"Reveal Presets Folder\" from the File menu and browsing up "
                           "one level to the Presets Archive folder."),
            QStringLiteral("OK"), QString());
}

void MainWindow::updateWindowTitle()
{
    GrowString title(kProductName);
    if (currentDocument >= 0 && currentDocument < documents.count) {
        const GrowString& path = documents[currentDocument].filePath;
        if (path.length() > 0)
            title = title + " - " + path.fileName();
    }
    setWindowTitle(QString::fromUtf8(title.c_str()));

    // The crop button says when the current photo is cropped.
    if (cropButton && currentDocument >= 0 && currentDocument < documents.count && documents[currentDocument].tray) {
        const GrowArray<ImageMod*> tools = documents[currentDocument].tray->toolMods();
        bool cropped = false;
        for (int32_t i = 0; i < tools.count; ++i)
            cropped = cropped || tools.items[i]->hasRoleTag(RoleCrop);
        cropButton->title = GrowString(cropped ? "Crop/Straighten*" : "Crop/Straighten");
        cropButton->update();
    }

    // The labels come late in construction; the first document's tab comes earlier.
    if (trayTitleLabel && currentDocument >= 0 && currentDocument < documents.count) {
        const int right = processingInfoLabel->x() + processingInfoLabel->width() - 1;
        trayTitleLabel->setText(QString::fromUtf8(trayTitleText(documents[currentDocument]).c_str()));
        trayTitleLabel->adjustSize();
        const int x = trayTitleLabel->x() + trayTitleLabel->width();
        processingInfoLabel->setGeometry(x, processingInfoLabel->y(), right - x + 1, processingInfoLabel->height());
    }
    for (int i = 0; i < documents.count; ++i) {
        const GrowString& path = documents[i].filePath;
        tabBar->setTabTitle(documents[i].tabId, path.length() > 0 ? path.fileName() : GrowString("Empty Tab"));
    }
}

void MainWindow::setToolLockedActionsEnabled(bool enabled)
{
    toolActionsLocked_ = !enabled;
    // A hidden action keeps itself disabled (Qt ignores enabling it), so "Remix Up"
    // and "Remix Down" never fire.
    for (int i = 0; i < toolLockedActions.count; ++i)
        toolLockedActions[i]->setEnabled(enabled);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutInterface();
    layoutControlStrip(true);
}

void MainWindow::renameFavoriteClicked() {}

void MainWindow::clearCrop() {}
