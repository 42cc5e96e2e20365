/*
 * Builds a grid of preset thumbnails and renders them bit by bit on one shared pipeline. populate
 * clones the mods, fits the source into a base image and makes the widgets; layoutSections then
 * places them and shows those of open sections. recheckTimerFired starts or releases thumbnails
 * according to where they stand in the view, and its timer runs until a pass finds nothing to do.
 * Scrolling, resizing and opening a section all lead back to that check. Choosing a preset or
 * closing goes through clear, which deletes whatever the grid owns.
 */
#include "desktop_only/DMPreviewChooser.h"

#include <algorithm>

#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include "desktop_only/DMImageWithProcessing.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"

namespace {

constexpr const char* kPlainSheet = "border-image: none;border: 0 0 0 0;background:none;";
constexpr const char* kTitleSheet =
    "border-image: none;border: 0 0 0 0;background:none;font-weight: normal;"
    "font-size: 21px;color: rgba(255, 255, 255, 100%);";
constexpr const char* kCaptionSheet =
    "border-image: none;border: 0 0 0 0;background:none;font-weight: normal;"
    "font-size: 14px;color: rgba(255, 255, 255, 75%);";

constexpr int kColumnGap = 24;
constexpr int kRowGap = 22;
constexpr int kSectionGap = 36;
constexpr int kTitleToRow = 28;
constexpr int kCaptionGap = 7;

// A mod of the list is kept when pinned, or always when appending.
GrowArray<ImageMod*> keptMods(const GrowArray<ImageMod*>& mods, bool append, int leaveOutTag)
{
    GrowArray<ImageMod*> kept;
    // Null entries and mods with the left-out role are dropped in both modes. The kept list holds
    // the caller's own pointers, so whatever must outlive the call has to be cloned.
    for (int i = 0; i < mods.count; ++i)
        if (mods[i] && (append || mods[i]->pinned) && !mods[i]->hasRoleTag(leaveOutTag))
            kept.push(mods[i]);
    return sortModsByStage(kept);
}

int bottomOf(const QWidget* w)
{
    return w->y() + w->height();
}

}  // namespace

DMPreviewChooser::DMPreviewChooser(QWidget* parent) : QWidget(parent)
{
    // Qt needs these types registered by name to carry the signals' arguments through a queued
    // connection.
    qRegisterMetaType<ImageMod*>("ImageMod*");
    qRegisterMetaType<GrowString>("GrowString");
    // Key events go to the focused widget, so Escape works only if the chooser can take focus.
    setFocusPolicy(Qt::StrongFocus);

    backgroundLabel = new QLabel(this);
    backgroundLabel->setStyleSheet(QStringLiteral("background-color: black; border-image: none; border: 0;"));
    // Scrolling moves content inside backgroundLabel, which clips it. The two buttons are children
    // of the chooser itself and so stay in place.
    content = new QWidget(backgroundLabel);
    content->setStyleSheet(QString::fromUtf8(kPlainSheet));
    scrollBar = new qtCustomScrollBar(backgroundLabel);
    scrollBar->hide();
    connect(scrollBar, &qtCustomScrollBar::scrolled, this, &DMPreviewChooser::scrollerScrolled);

    closeButton = new DMPushButton(this);
    closeButton->setPixmaps(new QPixmap(QStringLiteral(":/img/mini_icon_close.png")), nullptr, true, false);
    closeButton->setFixedSize(buttonSize, buttonSize);
    closeButton->move(7, 7);
    connect(closeButton, &QPushButton::released, this, &DMPreviewChooser::closeButtonPressed);

    menuButton = new DMPushButton(this);
    menuButton->setPixmaps(new QPixmap(QStringLiteral(":/img/mini_icon_menu.png")), nullptr, true, false);
    menuButton->setFixedSize(buttonSize, buttonSize);
    menuButton->move(7, 27);
    sectionMenu = new QMenu(this);
    applyStyleSheet(sectionMenu, floatingMenuStyleSheet());
    connect(menuButton, &QPushButton::released, this, [this] {
        sectionMenu->popup(menuButton->mapToGlobal(menuButton->rect().center()));
    });

    openIcon = QPixmap(QStringLiteral(":/img/preview_chooser_collapse.png"));
    openIcon.setDevicePixelRatio(2);
    closedIcon = QPixmap(QStringLiteral(":/img/preview_chooser_uncollapse.png"));
    closedIcon.setDevicePixelRatio(2);

    recheckTimer = new QTimer(this);
    recheckTimer->setInterval(33);
    connect(recheckTimer, &QTimer::timeout, this, &DMPreviewChooser::recheckTimerFired);
}

DMPreviewChooser::~DMPreviewChooser()
{
    clear();
}

// Can be called at any time, also twice in a row: deleted pointers are set to null and the lists
// emptied. populate, closeChooser and the destructor rely on that.
void DMPreviewChooser::clear()
{
    recheckTimer->stop();
    // A render under way ends before its next effect; each thumbnail below then waits
    // only for its own thread.
    if (pipeline)
        pipeline->stopAndWait(0.01f);
    // Thumbnails go first, each before its renderMod, because they were handed pointers to the
    // clones, baseImage and pipeline. Deleting one of those earlier could leave a running render
    // with a dangling pointer.
    for (int i = 0; i < entries.count; ++i) {
        delete entries[i].thumbnail;
        delete entries[i].caption;
        delete entries[i].renderMod;
    }
    entries.clear();
    for (int i = 0; i < sections.count; ++i) {
        delete sections[i].titleLabel;
        delete sections[i].iconLabel;
        delete sections[i].collapseButton;
    }
    sections.clear();
    for (int i = 0; i < baseMods.count; ++i)
        delete baseMods[i];
    baseMods.clear();
    delete colorProfileMod;
    colorProfileMod = nullptr;
    // The actions carry section indexes, so old ones would open the wrong section of the next
    // grid.
    sectionMenu->clear();
    delete baseImage;
    baseImage = nullptr;
    delete pipeline;
    pipeline = nullptr;
    content->setFixedHeight(0);
    content->move(0, 0);
    scrollBar->hide();
}

void DMPreviewChooser::populate(const FloatImage* source, const GrowArray<PanelSection>& panelSections,
                                const GrowArray<ImageMod*>& mods, bool appendMods, int tab,
                                const ImageMod* profileMod)
{
    // Comes before the arguments are read, so they must not point to this chooser's own baseMods,
    // colorProfileMod or baseImage, which are deleted here.
    clear();
    tabId = tab;
    append = appendMods;

    // The two lists differ by one role. Geometry for the base image leaves out border mods; the
    // list rendered for each thumbnail leaves out crop mods, which take part only through the base
    // image.
    const GrowArray<ImageMod*> geometryList = keptMods(mods, append, RoleBorder);
    const GrowArray<ImageMod*> renderBase = keptMods(mods, append, RoleCrop);
    // Rendering goes on after populate returns, so it works on clones that the caller can neither
    // change nor delete.
    for (int i = 0; i < renderBase.count; ++i)
        baseMods.push(renderBase[i]->clone());
    colorProfileMod = profileMod ? profileMod->clone() : nullptr;

    pipeline = new ProcessingPipeline(true);
    baseImage = new FloatImage();
    // The base image is made in device pixels and the widgets are sized in logical ones. At a
    // scale of 2 the side is 600, and a 600 by 400 result gives thumbnails of 300 by 200.
    const int side = int(float(thumbnailSize) * uiScale());
    if (source && source->data && source->width > 0 && source->height > 0)
        source->applyGeometryMods(*baseImage, geometryList, side, side, false, nullptr);
    const float scale = uiScale();
    const int thumbWidth = int(float(baseImage->width) / scale);
    const int thumbHeight = int(float(baseImage->height) / scale);

    for (int s = 0; s < panelSections.count; ++s) {
        const PanelSection& panelSection = panelSections[s];
        PreviewChooserSection section;
        section.title = panelSection.name;
        section.open = panelSection.expanded;

        section.titleLabel = new QLabel(QString::fromUtf8(panelSection.name.c_str()), content);
        section.titleLabel->setStyleSheet(QString::fromUtf8(kTitleSheet));
        // Polishing applies the style sheet's font first; otherwise adjustSize could measure the
        // title in the default font.
        section.titleLabel->ensurePolished();
        section.titleLabel->adjustSize();

        // A section without presets gets no menu entry but is still pushed, and layoutSections
        // hides it.
        int modCount = 0;
        for (int m = 0; m < panelSection.mods.count; ++m)
            if (panelSection.mods[m])
                ++modCount;
        if (modCount > 0) {
            QAction* action = sectionMenu->addAction(QString::fromUtf8(panelSection.name.c_str()));
            // The section is pushed at the end of this pass, so the current count is its index.
            // The lambda holds it by value, and it stays right until clear empties both menu and
            // sections.
            const int index = sections.count;
            connect(action, &QAction::triggered, this, [this, index] { openSectionFromMenu(index); });
        }

        section.iconLabel = new QLabel(content);
        section.iconLabel->setStyleSheet(QString::fromUtf8(kPlainSheet));
        section.iconLabel->setPixmap(section.open ? openIcon : closedIcon);
        // QPixmap::size is in device pixels and the icons have a ratio of 2, so half of it is the
        // logical size.
        section.iconLabel->setFixedSize(openIcon.size() / 2);

        // This flat button lies over title and icon and takes their clicks. Its size here is
        // provisional; layoutSections widens it to cover the icon.
        section.collapseButton = new DMPushButton(content);
        section.collapseButton->setStyleSheet(QString::fromUtf8(kPlainSheet));
        section.collapseButton->setFlat(true);
        section.collapseButton->setFixedSize(section.titleLabel->size());
        connect(section.collapseButton, &QPushButton::released, this, &DMPreviewChooser::sectionCollapsePressed);

        for (int m = 0; m < panelSection.mods.count; ++m) {
            ImageMod* preset = panelSection.mods[m];
            if (!preset)
                continue;
            PreviewChooserEntry entry;
            entry.presetMod = preset;
            // The thumbnail renders the clone, while a click reports the panel's own preset, which
            // must therefore live as long as the grid shows.
            entry.renderMod = preset->clone();
            entry.thumbnail = new DMImageWithProcessing(content, baseImage, false, pipeline, false);
            entry.thumbnail->setFixedSize(thumbWidth, thumbHeight);
            // Hidden thumbnails are skipped by the recheck, so none renders before layoutSections
            // has placed and shown it.
            entry.thumbnail->hide();
            entry.caption = new QLabel(content);
            entry.caption->setStyleSheet(QString::fromUtf8(kCaptionSheet));
            entry.caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            entry.caption->ensurePolished();
            const QString label = QString::fromUtf8(preset->label().c_str());
            // The full label is set first so that adjustSize finds the height. Then the width is
            // fixed to the thumbnail's and the text shortened to fit.
            entry.caption->setText(label);
            entry.caption->adjustSize();
            entry.caption->setFixedWidth(thumbWidth);
            entry.caption->setText(QFontMetrics(entry.caption->font()).elidedText(label, Qt::ElideRight, thumbWidth));
            entry.caption->setToolTip(QString());
            entry.caption->hide();
            // Taken before the push, the count is the index this entry is about to get.
            section.entries.push(entries.count);
            entries.push(entry);
        }
        sections.push(section);
    }

    layoutSections();
    recheckTimerFired();
    recheckTimer->start();
}

// Gives the cell in logical pixels with the base image's proportions: a ratio of 1.5 gives 300 by
// 200, a ratio of 0.5 gives 150 by 300. Without a usable base image the cell is square, which also
// avoids a division by zero.
void DMPreviewChooser::cellSize(int& tw, int& th) const
{
    tw = thumbnailSize;
    th = thumbnailSize;
    if (!baseImage || baseImage->width <= 0 || baseImage->height <= 0)
        return;
    const float r = float(baseImage->width) / float(baseImage->height);
    if (r >= 1.0f)
        th = int(float(thumbnailSize) / r);
    else
        tw = int(float(thumbnailSize) * r);
}

void DMPreviewChooser::layoutSections()
{
    const int W = width();
    const int H = height();
    backgroundLabel->setGeometry(0, 0, W, H);
    content->setFixedWidth(W);

    int tw = 0;
    int th = 0;
    cellSize(tw, th);
    // At least one column: a chooser narrower than one cell still shows its thumbnails.
    int n = std::max(1, W / std::max(1, tw));
    // The 36 and the gap after the last column make up two margins of 30. With W 1000 and tw 300,
    // three columns need 1008, so n drops to 2.
    while (n > 1 && n * (tw + kColumnGap) + 36 > W)
        --n;
    // The last column has no gap after it. In the same example L is 624 and both margins become
    // 188; when W - L is odd, right takes the extra pixel. A column at least as wide as the
    // chooser keeps the margins of 30.
    const int L = n * (tw + kColumnGap) - kColumnGap;
    int left = 30;
    int right = 30;
    if (L < W) {
        left = (W - L) / 2;
        right = W - L - left;
    }

    int y = topMargin;
    int contentHeight = 0;
    for (int s = 0; s < sections.count; ++s) {
        PreviewChooserSection& section = sections[s];
        // Sections without thumbnails are hidden and leave y alone, so they take up no space.
        if (section.entries.count == 0) {
            section.titleLabel->hide();
            section.iconLabel->hide();
            section.collapseButton->hide();
            continue;
        }
        section.titleLabel->show();
        section.iconLabel->show();
        section.collapseButton->show();
        section.titleLabel->move(left, y);
        section.iconLabel->setPixmap(section.open ? openIcon : closedIcon);
        section.iconLabel->move(left + section.titleLabel->width() + 6,
                                y + (section.titleLabel->height() - section.iconLabel->height()) / 2);
        section.collapseButton->move(left, y);
        // The width runs to the icon's right edge, so the icon must have been moved before this.
        section.collapseButton->setFixedSize(section.iconLabel->x() + section.iconLabel->width() - left,
                                             section.titleLabel->height());
        // Raised above the title and icon, which would otherwise lie over it and could take the
        // click.
        section.collapseButton->raise();
        int rowTop = y + section.titleLabel->height() + kTitleToRow;
        int bottom = rowTop;
        if (section.open) {
            int x = left;
            for (int e = 0; e < section.entries.count; ++e) {
                PreviewChooserEntry& entry = entries[section.entries[e]];
                // An empty row never wraps, so one column keeps its first row under the title.
                if (tw + x > W - right && x > left) {
                    x = left;
                    // bottom is the lowest caption edge so far, so the new row clears the tallest
                    // cell above it. With margins of 188, cells start at 188 and 512; a third at
                    // 836 would end at 1136, past 812, and wraps.
                    rowTop = bottom + kRowGap;
                }
                entry.thumbnail->move(x, rowTop);
                entry.thumbnail->show();
                entry.caption->move(x, rowTop + th + kCaptionGap);
                entry.caption->show();
                bottom = std::max(bottom, bottomOf(entry.caption));
                x += tw + kColumnGap;
            }
            y = bottom + kSectionGap;
        } else {
            // The recheck ignores hidden thumbnails, so a closed section has to stop its own here;
            // nothing later would release their pictures.
            for (int e = 0; e < section.entries.count; ++e) {
                PreviewChooserEntry& entry = entries[section.entries[e]];
                entry.thumbnail->hide();
                entry.caption->hide();
                if (entry.thumbnail->state() != DMImageWithProcessing::Idle)
                    entry.thumbnail->stopProcessingInBackground();
            }
            y = rowTop + 4;
        }
        contentHeight = y;
    }
    content->setFixedHeight(contentHeight);

    if (H < contentHeight) {
        const float maximum = float(contentHeight - H);
        // The third value is the visible share of the content, scaled to the range. With H 600 and
        // a content height of 2400, maximum is 1800 and the share 450.
        scrollBar->setRange(0.0f, maximum, float(H) / float(contentHeight) * maximum);
        scrollBar->setFixedSize(7, H);
        scrollBar->move(W - 9, 0);
        scrollBar->show();
        scrollBar->raise();
        // Applied again after the range is set, so a relayout keeps the content in step with the
        // scroll bar.
        content->move(0, -int(scrollBar->position()));
    } else {
        scrollBar->hide();
        content->move(0, 0);
    }
    closeButton->raise();
    menuButton->raise();
    // The move may have brought thumbnails into view or taken them out, and the timer may be
    // stopped by now.
    recheckTimerFired();
}

// Starts at most one render and releases at most one picture per call. While the pipeline is busy
// it returns early and leaves the timer running, so a later tick tries again; that keeps renders
// one at a time.
void DMPreviewChooser::recheckTimerFired()
{
    if (!pipeline)
        return;
    if (!pipeline->isFinished())
        return;
    const int H = height();
    // A quarter of the height is added above and below, so thumbnails begin to render shortly
    // before they scroll in. With H 800, a top edge at 950 is near and one at 1000 is not.
    const int margin = int(0.25f * float(H));
    const int contentY = content->y();
    bool started = false;
    bool released = false;
    for (int i = 0; i < entries.count && !(started && released); ++i) {
        DMImageWithProcessing* thumbnail = entries[i].thumbnail;
        if (thumbnail->isHidden())
            continue;
        // Thumbnail positions are relative to content, whose y is zero or negative when scrolled;
        // the sum is the place in the view.
        const int top = thumbnail->y() + contentY;
        const bool near = top + thumbnail->height() > -margin && top < H + margin;
        const int state = thumbnail->state();
        if (near && state == DMImageWithProcessing::Idle && !started) {
            GrowArray<ImageMod*> mods = baseMods;
            mods.push(entries[i].renderMod);
            thumbnail->setColorProfileMod(colorProfileMod);
            // Sorting by stage puts the preset where it belongs among the base mods instead of
            // after them all.
            thumbnail->startProcessing(sortModsByStage(mods));
            started = true;
        } else if (!near && state == DMImageWithProcessing::Done && !released) {
            // Only finished thumbnails are released here. An idle one that is far away is left
            // alone until it comes near.
            thumbnail->stopProcessingInBackground();
            released = true;
        }
    }
    // Anything started or released may leave more to do, so the timer goes on. A pass that did
    // neither stops it until a scroll or a layout calls again.
    if (started || released)
        recheckTimer->start();
    else
        recheckTimer->stop();
}

void DMPreviewChooser::scrollerScrolled(float position)
{
    content->move(0, -int(position));
    recheckTimerFired();
}

void DMPreviewChooser::closeChooser()
{
    recheckTimer->stop();
    clear();
    // Focus moves before hide, because Qt passes the focus of a hidden widget on to another one of
    // its own choice.
    if (parentWidget())
        parentWidget()->setFocus();
    hide();
}

void DMPreviewChooser::closeButtonPressed()
{
    closeChooser();
}

// All collapse buttons share this slot, so sender() tells them apart. Called directly, it finds no
// sender, matches no section and does nothing.
void DMPreviewChooser::sectionCollapsePressed()
{
    QObject* button = sender();
    for (int s = 0; s < sections.count; ++s) {
        PreviewChooserSection& section = sections[s];
        if (section.collapseButton != button)
            continue;
        section.open = !section.open;
        emit sectionEnabled(tabId, section.title, section.open);
        layoutSections();
        return;
    }
}

void DMPreviewChooser::openSectionFromMenu(int index)
{
    if (index < 0 || index >= sections.count)
        return;
    PreviewChooserSection& section = sections[index];
    if (!section.open) {
        section.open = true;
        emit sectionEnabled(tabId, section.title, true);
        // Opening moves what lies below and may lengthen the scroll range, so the layout has to be
        // done before the position is set.
        layoutSections();
    }
    // Leaves 30 pixels above the title. For a first section at the top margin of 30, the target is
    // 0.
    scrollBar->setPosition(float(section.titleLabel->y() - 30), true);
}

void DMPreviewChooser::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeChooser();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DMPreviewChooser::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and left presses that hit no thumbnail, do nothing. The event stays accepted,
    // so it does not go on to the widget behind the chooser.
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < entries.count; ++i) {
        DMImageWithProcessing* thumbnail = entries[i].thumbnail;
        if (thumbnail->isHidden())
            continue;
        // mapFrom follows the parent chain and so includes the scroll offset of content. Captions
        // lie outside the thumbnail's rect and do not count as a hit.
        if (!thumbnail->rect().contains(thumbnail->mapFrom(this, event->pos())))
            continue;
        // Both values are copied before the signal, since a connected slot may clear or refill the
        // grid and closeChooser empties entries in any case.
        ImageMod* chosen = entries[i].presetMod;
        const bool appendChosen = append;
        emit previewChosen(chosen, appendChosen);
        closeChooser();
        return;
    }
}

void DMPreviewChooser::wheelEvent(QWheelEvent* event)
{
    if (scrollBar->isHidden())
        return;
    // Turning the wheel up gives a positive delta and should lower the position, hence the minus.
    scrollBar->addMomentum(-float(event->angleDelta().y()), false);
    event->accept();
}

void DMPreviewChooser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // May run before the first populate: with no sections, base image or pipeline, only the
    // background, scroll bar and buttons are arranged. Thumbnails keep their size; a new width
    // only changes columns and margins.
    layoutSections();
    recheckTimerFired();
}
