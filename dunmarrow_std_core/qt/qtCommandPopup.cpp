/*
 * Shows a frameless popup with a search field over a list of commands and hands the chosen one to
 * a callback. Every text change rebuilds the list through rankCommands, which stores each
 * command's index in its row, because row order differs from command order once text is typed.
 * Enter or a click leads to confirmSelection, which maps the current row back to that index, calls
 * the callback and closes. Keyboard focus starts in the search field, so an event filter there
 * turns the arrow keys into list movement.
 */
#include "dunmarrow_std_core/qt/qtCommandPopup.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"

qtCommandPopup::qtCommandPopup(const std::vector<DMString>& commands, Callback callback, QWidget* parent)
    : QDialog(parent), commands_(commands), callback_(std::move(callback))
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Closing deletes the dialog, so it must be created with new and its pointer not used after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(500, 300);

    // Created before the field and the list, so as an earlier sibling it is painted beneath them.
    // It stays out of the layout and supplies the visible rounded panel, since the window itself
    // is translucent.
    auto* background = new QWidget(this);
    background->move(0, 0);
    background->resize(500, 300);
    background->setStyleSheet(QStringLiteral("background-color: #000000;border-radius: 10px;border: 1px solid #555555;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    searchField_ = new QLineEdit(this);
    commandList_ = new QListWidget(this);
    layout->addWidget(searchField_);
    layout->addWidget(commandList_);

    searchField_->setPlaceholderText(QStringLiteral("Search commands..."));
    opacityEffect_ = new QGraphicsOpacityEffect(searchField_);
    opacityEffect_->setOpacity(emptyOpacity);
    searchField_->setGraphicsEffect(opacityEffect_);
    searchField_->installEventFilter(this);

    connect(searchField_, &QLineEdit::textChanged, this, &qtCommandPopup::handleTextChanged);
    connect(searchField_, &QLineEdit::returnPressed, this, &qtCommandPopup::confirmSelection);
    connect(commandList_, &QListWidget::itemClicked, this, &qtCommandPopup::confirmSelection);
    connect(commandList_, &QListWidget::currentRowChanged, this, [](int) {});

    // Empty text lists all commands in their given order, so the popup opens filled.
    rankCommands(QString());

    setStyleSheet(QStringLiteral(
        "QLineEdit {   border: none;   padding: 12px;   font-size: 20px;   background: transparent;   color: #cccccc; }"
        "QListWidget {   border-top: 1px solid #555555;   background: transparent; }"
        "QListWidget::item {   padding: 10px;   border-radius: 5px;   margin: 2px 8px;   color: #cccccc; }"
        "QListWidget::item:selected {   background-color: #0078d7;   color: white; }"));

    auto* bar = new qtCustomScrollBar(this);
    bar->attachToView(commandList_, false);

    if (parent) {
        const QPoint frameCentre = parent->window()->frameGeometry().center();
        // Moves by the difference between the two centres, which puts the popup in the middle of
        // the parent's window.
        move(pos() + (frameCentre - frameGeometry().center()));
    }
    searchField_->setFocus(Qt::OtherFocusReason);
}

void qtCommandPopup::handleTextChanged(QString text)
{
    opacityEffect_->setOpacity(text.isEmpty() ? emptyOpacity : 1.0);
    rankCommands(text);
}

void qtCommandPopup::confirmSelection()
{
    // Null when nothing matched; Enter then just closes the popup without calling the callback.
    QListWidgetItem* item = commandList_->currentItem();
    if (item && callback_) {
        const int index = item->data(Qt::UserRole).toInt();
        if (index >= 0 && index < int(commands_.size())) {
            const DMString command = commands_[size_t(index)];
            callback_(command, index);
        }
    }
    close();
}

// Levenshtein distance by dynamic programming, counted in bytes, not characters. Swapped
// neighbours cost two substitutions: "opne" against "open" gives 2.
int qtCommandPopup::editDistance(const std::string& a, const std::string& b)
{
    const size_t n = a.size();
    const size_t m = b.size();
    // Two rows of the table are enough for its last cell.
    std::vector<int> previous(m + 1), current(m + 1);
    // Row zero: reaching the first j bytes of b from an empty string takes j insertions.
    for (size_t j = 0; j <= m; ++j)
        previous[j] = int(j);
    for (size_t i = 1; i <= n; ++i) {
        current[0] = int(i);
        for (size_t j = 1; j <= m; ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            // The cheapest of dropping a byte of a, adding a byte of b, or matching or replacing
            // one.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    // The swap leaves the last finished row in previous; with an empty a this is still row zero,
    // giving m.
    return previous[m];
}

void qtCommandPopup::rankCommands(const QString& text)
{
    commandList_->clear();
    const auto add = [this](size_t index) {
        // Passing the list to the constructor appends the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(QString::fromUtf8(commands_[index].c_str()), commandList_);
        item->setData(Qt::UserRole, int(index));
    };
    if (text.isEmpty()) {
        for (size_t i = 0; i < commands_.size(); ++i)
            add(i);
    } else {
        // Three passes rank prefix matches first, then matches elsewhere in the text, then near
        // misses; the flags keep a command from being listed twice.
        std::vector<bool> listed(commands_.size(), false);
        for (size_t i = 0; i < commands_.size(); ++i)
            if (QString::fromUtf8(commands_[i].c_str()).startsWith(text, Qt::CaseInsensitive)) {
                add(i);
                listed[i] = true;
            }
        for (size_t i = 0; i < commands_.size(); ++i)
            if (!listed[i] && QString::fromUtf8(commands_[i].c_str()).contains(text, Qt::CaseInsensitive)) {
                add(i);
                listed[i] = true;
            }
        const std::string typed = text.toLower().toStdString();
        std::vector<std::pair<int, size_t>> nearMisses;  // distance, index
        for (size_t i = 0; i < commands_.size(); ++i) {
            if (listed[i])
                continue;
            // Whole commands are compared, so lengths 10 or more apart are never near.
            const std::string& command = commands_[i];
            // Subtracts the smaller size from the larger because size_t would wrap below zero. The
            // distance can't be less than this gap, so the costly table is skipped for hopeless
            // pairs.
            const size_t gap = command.size() > typed.size() ? command.size() - typed.size() : typed.size() - command.size();
            if (gap >= size_t(std::max(0, maxDistance)))
                continue;
            std::string lowered = command;
            // Lowers only ASCII letters, leaving the bytes of multibyte UTF-8 characters intact.
            for (char& c : lowered)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            const int distance = editDistance(typed, lowered);
            if (distance < maxDistance)
                nearMisses.emplace_back(distance, i);
        }
        // Equal distances keep the commands' own order.
        std::stable_sort(nearMisses.begin(), nearMisses.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [distance, index] : nearMisses)
            add(index);
    }
    // Selects the best match so Enter works without an arrow key first.
    if (commandList_->count() > 0)
        commandList_->setCurrentRow(0);
}

bool qtCommandPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down) {
            const int rows = commandList_->count();
            // Stops at the last row instead of wrapping round; Up likewise stops at row 0.
            if (rows > 0)
                commandList_->setCurrentRow(std::min(commandList_->currentRow() + 1, rows - 1));
            // Returning true consumes the key, so the line edit never handles it, even when the
            // list is empty.
            return true;
        }
        if (key == Qt::Key_Up) {
            if (commandList_->count() > 0)
                commandList_->setCurrentRow(std::max(commandList_->currentRow() - 1, 0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
