/*
 * Draws tabs that size themselves to their titles and arranges them in a bar that shares out its
 * width when they no longer fit. A click runs from the tab to tabButtonClicked, which moves the
 * active state and then announces the id; a press on a close button only announces a request, and
 * the owner decides whether to call removeTab. The bar keeps tabs and close buttons in two arrays
 * with matching positions, so both must change together. Adding, removing, renaming and resizing
 * all end in layoutTabs.
 */
#include "desktop_only/DMTabBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/StyleSheets.h"

DMTabButton::DMTabButton(int tabId, QWidget* parent, const char* title, int orientation)
    : QPushButton(parent), title_(title ? title : ""), tabId_(tabId), orientation_(orientation)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, &DMTabButton::onClicked);
    setFlat(true);
    setCheckable(true);
    setChecked(true);
    setActive(true);
    updateSize();
}

void DMTabButton::setActive(bool active)
{
    // The checked flag and the sheet have to change together, because paintEvent picks the title
    // colour from isChecked. Qt flips a checkable button on each click, so clicking the active tab
    // unchecks it until the click handler calls this again.
    setChecked(active);
    const bool horizontal = orientation_ == 0;
    GrowString sheet("QPushButton {");
    sheet += "background:none;";
    if (active)
        sheet += horizontal ? "border-image: url(:/img/tab_active_h.png) 20 20 20 20;"
                            : "border-image: url(:/img/tab_active.png) 20 20 20 20;";
    else
        sheet += horizontal ? "border-image: url(:/img/tab_inactive_h.png) 10 10 10 10;"
                            : "border-image: url(:/img/tab_inactive.png) 10 10 10 10;";
    sheet += "border-top: 10px transparent;";
    sheet += "border-bottom: 10px transparent;";
    sheet += "border-right: 10px transparent;";
    sheet += "border-left: 10px transparent;";
    sheet += active ? "color: #ffffff;" : "color: #7c7c7c;";
    sheet += "font-size:13px;";
    sheet += "}";
    applyStyleSheet(this, sheet);
}

void DMTabButton::setTitle(const GrowString& title)
{
    title_ = title;
    updateSize();
}

void DMTabButton::updateSize()
{
    // The sheet's 13-pixel font applies only once the tab is polished.
    ensurePolished();
    shownTitle_ = QString::fromUtf8(title_.c_str());
    const QFontMetrics metrics(font());
    const int w = metrics.boundingRect(shownTitle_).width();
    if (orientation_ == 0) {
        // The natural size is restored first, so a tab that was capped earlier can grow back. A
        // title 100 pixels wide gives a tab of 144; with maximumLength 90 the tab becomes 90 and
        // the title is elided to 46, which keeps the same 44 pixels of margin.
        if (width() != w + 44)
            setFixedSize(w + 44, 28);
        if (maximumLength > 0 && maximumLength < width()) {
            setFixedSize(maximumLength, 28);
            shownTitle_ = metrics.elidedText(shownTitle_, Qt::ElideRight, maximumLength - 44);
        }
    } else {
        if (height() != w + 40)
            setFixedSize(23, w + 40);
        if (maximumLength > 0 && maximumLength < height()) {
            setFixedSize(23, maximumLength);
            shownTitle_ = metrics.elidedText(shownTitle_, Qt::ElideRight, maximumLength - 40);
        }
    }
    update();
}

void DMTabButton::onClicked()
{
    emit buttonPressed(this);
}

void DMTabButton::paintEvent(QPaintEvent* event)
{
    // The base class draws only the frame, since the title is never handed to it as button text.
    QPushButton::paintEvent(event);
    QPainter p(this);
    p.setFont(font());
    // The sheet's text colour of the tab's state.
    p.setPen(isChecked() ? QColor(0xff, 0xff, 0xff) : QColor(0x7c, 0x7c, 0x7c));
    if (orientation_ == 0) {
        p.drawText(QPoint(23, 18), shownTitle_);
    } else {
        // After the turn the painter's x axis runs down and its y axis runs left, so this point
        // lies 7 pixels from the left edge and 19 from the top, and the title reads downwards.
        p.rotate(90);
        p.drawText(QPoint(19, -7), shownTitle_);
    }
}

void DMTabButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    updateSize();
}

bool DMTabButton::hitButton(const QPoint&) const
{
    // Qt asks this on release as well as on press, so a press that is dragged off the tab before
    // release still counts as a click.
    return true;
}

DMTabBar::DMTabBar(QWidget* parent) : QWidget(parent), background_(new QWidget(this))
{
    GrowString sheet("background:transparent;");
    sheet += "background-image:none;";
    applyStyleSheet(background_, sheet);
}

DMTabButton* DMTabBar::tabAt(int position) const
{
    return position >= 0 && position < tabButtons_.count ? tabButtons_.items[position] : nullptr;
}

DMPushButton* DMTabBar::closeButtonAt(int position) const
{
    return position >= 0 && position < closeButtons_.count ? closeButtons_.items[position] : nullptr;
}

void DMTabBar::addTab(int tabId, const char* title)
{
    auto* tab = new DMTabButton(tabId, this, title, 0);
    tab->setActive(false);
    connect(tab, &QPushButton::clicked, this, &DMTabBar::tabButtonClicked);
    auto* close = new DMPushButton(tab);
    close->setPixmaps(new QPixmap(QStringLiteral(":/img/minib_icon_del.png")), nullptr, true, false);
    close->setFixedSize(closeButtonSize, closeButtonSize);
    connect(close, &QPushButton::released, this, &DMTabBar::closeButtonPressed);
    tabButtons_.push(tab);
    closeButtons_.push(close);
    tab->show();
    close->hide();
    layoutTabs();
    // True for the first tab, and also when removals left the index past the end; otherwise a new
    // tab does not take over.
    if (activeIndex_ < 0 || activeIndex_ >= tabButtons_.count)
        setActiveTab(tabId);
}

void DMTabBar::setActiveTab(int tabId)
{
    int found = -1;
    for (int32_t i = 0; i < tabButtons_.count && found < 0; ++i)
        if (tabButtons_.items[i]->tabId() == tabId)
            found = i;
    // An id the bar does not hold leaves the active tab as it is.
    if (found < 0)
        return;
    for (int32_t i = 0; i < tabButtons_.count; ++i) {
        const bool active = i == found;
        tabButtons_.items[i]->setActive(active);
        closeButtons_.items[i]->setVisible(active);
    }
    activeIndex_ = found;
}

void DMTabBar::setTabTitle(int tabId, const GrowString& title)
{
    for (int32_t i = 0; i < tabButtons_.count; ++i)
        if (tabButtons_.items[i]->tabId() == tabId)
            tabButtons_.items[i]->setTitle(title);
    layoutTabs();
}

void DMTabBar::removeTab(int position)
{
    if (position < 0 || position >= tabButtons_.count)
        return;
    // The close button is a child of its tab, so it has to go first; deleting the tab first would
    // already have freed it. activeIndex_ is not adjusted here.
    delete closeButtons_.items[position];
    delete tabButtons_.items[position];
    closeButtons_.removeAt(position);
    tabButtons_.removeAt(position);
    layoutTabs();
}

void DMTabBar::layoutTabs()
{
    const int n = tabButtons_.count;
    int sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        DMTabButton* tab = tabButtons_.items[i];
        tab->maximumLength = -1;
        tab->updateSize();
        sum += tab->width();
    }
    const int available = width() - 2 * sideMargin;
    if (n > 0 && sum > available) {
        // A bar 640 wide has 600 available; five tabs that need 700 get a cap of 120 each. A tab
        // that is naturally 90 wide stays at 90, since the cap only shortens.
        const int share = available / n;
        for (int32_t i = 0; i < n; ++i) {
            tabButtons_.items[i]->maximumLength = share;
            tabButtons_.items[i]->updateSize();
        }
    }
    // A single tab is not shown at all. Only the first position can have been hidden this way, so
    // it is the only one shown again once there are two.
    if (n < 2) {
        if (n == 1) {
            tabButtons_.items[0]->hide();
            closeButtons_.items[0]->hide();
        }
    } else {
        tabButtons_.items[0]->show();
        int x = sideMargin;
        for (int32_t i = 0; i < n; ++i) {
            DMTabButton* tab = tabButtons_.items[i];
            tab->move(x, 0);
            x += tab->width();
            closeButtons_.items[i]->move(3, 8);
        }
    }
    background_->resize(size());
    if (n > 0) {
        const DMTabButton* last = tabButtons_.items[n - 1];
        background_->resize(last->x() + last->width() - 1 + sideMargin, height());
    }
    background_->move(0, 0);
    background_->lower();
}

void DMTabBar::tabButtonClicked()
{
    auto* tab = qobject_cast<DMTabButton*>(sender());
    if (!tab)
        return;
    const int id = tab->tabId();
    // The id was copied out and the active state is settled before the signal, so a listener sees
    // the new activeIndex and may even delete the tab.
    setActiveTab(id);
    emit tabActivated(id);
}

void DMTabBar::closeButtonPressed()
{
    for (int32_t i = 0; i < closeButtons_.count; ++i)
        if (closeButtons_.items[i] == sender()) {
            // Returns right after the signal, because a listener may remove the tab and shift both
            // arrays.
            emit tabRequestedClose(tabButtons_.items[i]->tabId());
            return;
        }
}

void DMTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutTabs();
}
