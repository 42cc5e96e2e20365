/*
 * Builds a row of child widgets for each field that is not hidden and writes the user's edits
 * straight into the caller's MultiData objects, which it holds by pointer and reads again on every
 * layout, so they must outlive the form. setData creates and connects the widgets, layoutRows
 * places them, and each slot finds its row by looking up sender() in rows_. A slot then stores the
 * value, brings a partner widget into line and emits dataEdited. The order inside row.widgets
 * matters, since slots and layout go by index: entry before slider, arrow before title.
 */
#include "dunmarrow_std_core/qt/qtMultiDataWidget.h"

#include <algorithm>
#include <cstdio>

#include <QComboBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOption>
#include <QToolButton>

#include "dunmarrow_std_core/qt/qtLambdaEventFilter.h"
#include "dunmarrow_std_core/qt/qtLineEditIncrementFilter.h"

namespace {

QString fromUtf8(const DMString& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// Six significant digits, so 1234.5678 reads 1234.57. storedText uses the same form, which lets an
// untouched entry compare equal to its field.
QString doubleText(double value)
{
    return QString::number(value, 'g', 6);
}

// The slider position of a double field, truncated toward zero; a field whose limits
// leave no room (or a value outside them) stays at the nearest end instead of
// dividing by zero or overflowing the conversion.
int doubleSliderPosition(const MultiData::DoubleWithLimits& d, int steps)
{
    const double span = d.maximum - d.minimum;
    // Written as a negation so that NaN limits also end here; the same form below catches a NaN
    // value.
    if (!(span > 0))
        return 0;
    const double fraction = (d.value - d.minimum) / span;
    if (!(fraction > 0))
        return 0;
    if (fraction >= 1)
        return steps;
    // Limits 0 to 2 with value 0.5 and 10000 steps give 0.25 and so position 2500.
    return int(fraction * steps);
}

}  // namespace

qtMultiDataWidget::qtMultiDataWidget(QWidget* parent, std::vector<MultiData*> fields, bool showSliders)
    : QWidget(parent)
{
    // This must come before setData, which uses it for the range and position of double sliders.
    sliderSteps_ = 10000;
    setData(std::move(fields), showSliders);
}

qtMultiDataWidget::~qtMultiDataWidget()
{
    // The entries' focus filters call back into the rows, which are gone by the time
    // the base class deletes the entries (and a focused entry hears its focus leave).
    for (const FormRow& row : rows_)
        for (QWidget* w : row.widgets)
            for (qtLambdaEventFilter* filter : w->findChildren<qtLambdaEventFilter*>(QString(), Qt::FindDirectChildrenOnly))
                delete filter;
}

// Rows are added after those already in rows_. The hidden flag is read only here, so changing it
// later does not affect a row that has been built.
void qtMultiDataWidget::setData(std::vector<MultiData*> fields, bool showSliders)
{
    showSliders_ = showSliders;
    for (MultiData* field : fields) {
        if (!field || field->hidden)
            continue;
        FormRow row;
        row.field = field;
        const MultiData::Kind kind = field->kind();
        // Buttons and section headers show the label on their own widget, so row.label stays null
        // for them and layoutRows has to test it.
        if (kind != MultiData::kButton && kind != MultiData::kSectionHeader) {
            row.label = new QLabel(fromUtf8(field->label), this);
            // layoutRows takes the value column from the label widths, so each label needs its
            // real size before that.
            row.label->adjustSize();
        }
        switch (kind) {
        case MultiData::kSectionHeader: {
            const auto& header = std::get<MultiData::SectionHeader>(field->value);
            auto* title = new QPushButton(fromUtf8(field->label), this);
            title->setStyleSheet("QPushButton { border: none; border-image: none; }");
            auto* arrow = new QToolButton(this);
            arrow->setStyleSheet("QToolButton { border: 0px; }");
            arrow->setArrowType(header.open ? Qt::DownArrow : Qt::RightArrow);
            connect(title, &QPushButton::pressed, this, &qtMultiDataWidget::sectionHeaderToggled);
            connect(arrow, &QToolButton::pressed, this, &qtMultiDataWidget::sectionHeaderToggled);
            row.widgets = {arrow, title};
            break;
        }
        case MultiData::kButton: {
            auto* button = new QPushButton(fromUtf8(field->label), this);
            connect(button, &QPushButton::pressed, this, &qtMultiDataWidget::buttonIDPressed);
            row.widgets = {button};
            break;
        }
        case MultiData::kStringArray: {
            const auto& choices = std::get<MultiData::StringArray>(field->value);
            auto* combo = new QComboBox(this);
            for (const DMString& choice : choices.choices)
                combo->addItem(fromUtf8(choice));
            // An index outside the list leaves the combo on its first item, while the field keeps
            // the stored index until the user picks something.
            if (choices.selectedIndex >= 0 && choices.selectedIndex < combo->count())
                combo->setCurrentIndex(int(choices.selectedIndex));
            // activated is emitted for a user's choice only, not when code sets the index.
            connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                    &qtMultiDataWidget::stringArrayIndexChanged);
            row.widgets = {combo};
            break;
        }
        case MultiData::kString: {
            auto* text = new QLabel(fromUtf8(std::get<MultiData::String>(field->value).text), this);
            row.widgets = {text};
            break;
        }
        case MultiData::kIntWithLimits:
        case MultiData::kDoubleWithLimits: {
            auto* entry = new QLineEdit(this);
            entry->installEventFilter(new qtLineEditIncrementFilter(entry));
            // QLineEdit does not emit editingFinished while its validator refuses the text, so the
            // number slots would not hear of a bad entry; this filter puts the stored value back
            // instead. Installed last, it sees events before the increment filter does. FocusOut
            // is always let through, since only a commit key can make the result true.
            entry->installEventFilter(new qtLambdaEventFilter(entry, [this, entry](QObject*, QEvent* e) {
                const bool leaving = e->type() == QEvent::FocusOut;
                const bool committing = e->type() == QEvent::KeyPress &&
                                        (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                         static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter);
                if (!leaving && !committing)
                    return false;
                // Return over a refused number shows the stored value and is held
                // back, so the dialog does not close on a value the user did not see.
                return restoreUnacceptedEntry(entry) && committing;
            }));
            QSlider* slider = nullptr;
            if (kind == MultiData::kIntWithLimits) {
                const auto& n = std::get<MultiData::IntWithLimits>(field->value);
                auto* validator = new QIntValidator(n.minimum, n.maximum, this);
                validator->setLocale(QLocale::c());
                entry->setValidator(validator);
                entry->setText(QString::number(n.value));
                connect(entry, &QLineEdit::editingFinished, this, &qtMultiDataWidget::intWithLimitsEdited);
                if (showSliders_) {
                    slider = new QSlider(Qt::Horizontal, this);
                    slider->setRange(n.minimum, n.maximum);
                    slider->setValue(n.value);
                    connect(slider, &QSlider::valueChanged, this, &qtMultiDataWidget::intWithLimitsSliderMoved);
                }
            } else {
                const auto& n = std::get<MultiData::DoubleWithLimits>(field->value);
                auto* validator = new QDoubleValidator(n.minimum, n.maximum, 3, this);
                validator->setLocale(QLocale::c());
                entry->setValidator(validator);
                entry->setText(doubleText(n.value));
                connect(entry, &QLineEdit::editingFinished, this, &qtMultiDataWidget::doubleWithLimitsEdited);
                if (showSliders_) {
                    slider = new QSlider(Qt::Horizontal, this);
                    slider->setRange(0, sliderSteps_);
                    slider->setValue(doubleSliderPosition(n, sliderSteps_));
                    connect(slider, &QSlider::valueChanged, this,
                            &qtMultiDataWidget::doubleWithLimitsSliderMoved);
                }
            }
            row.widgets = {entry};
            if (slider)
                row.widgets.push_back(slider);
            break;
        }
        // A flag gets its label and no widget; layoutRows still gives it a line of 24.
        case MultiData::kFlag:
            break;
        }
        rows_.push_back(std::move(row));
    }
    layoutRows();
}

void qtMultiDataWidget::layoutRows()
{
    // The value column starts 15 past the widest label's width. Labels sit at 10, so a widest
    // label of 80 ends at 90 and values start at 95. Labels in folded sections count too, which
    // keeps the column still when a section is folded.
    int valueX = 0;
    for (const FormRow& row : rows_)
        if (row.label)
            valueX = std::max(valueX, row.label->width() + 15);

    std::vector<const DMString*> folded;
    for (const FormRow& row : rows_)
        if (row.field->kind() == MultiData::kSectionHeader &&
            !std::get<MultiData::SectionHeader>(row.field->value).open)
            folded.push_back(&std::get<MultiData::SectionHeader>(row.field->value).name);
    // One folded section among a field's sections is enough to hide it. The test does not climb: a
    // field of an inner section disappears with the outer one only if it lists both names. Headers
    // are tested as well, so they can be folded away themselves.
    const auto isFolded = [&folded](const MultiData* field) {
        for (const DMString& section : field->sections)
            for (const DMString* name : folded)
                if (section == *name)
                    return true;
        return false;
    };

    const int formWidth = width();
    int y = 0;
    int minWidth = 200;
    const FormRow* previous = nullptr;
    for (FormRow& row : rows_) {
        const MultiData::Kind kind = row.field->kind();
        const bool collapsed = isFolded(row.field);
        int d = 0;
        if (row.label) {
            if (collapsed) {
                row.label->hide();
            } else {
                // Centres the label in a 24-pixel line: a height of 16 gives 4. Text rows reuse d
                // so that their first line starts level with the label.
                d = (24 - row.label->height()) / 2;
                row.label->move(10, y + d);
                row.label->show();
            }
        }
        if (collapsed) {
            for (QWidget* w : row.widgets)
                w->hide();
            // A collapsed row takes no height and does not become previous, so button spacing goes
            // by the last row on show.
            continue;
        }
        for (QWidget* w : row.widgets)
            w->show();

        switch (kind) {
        case MultiData::kSectionHeader: {
            auto* arrow = static_cast<QToolButton*>(row.widgets[0]);
            arrow->adjustSize();
            arrow->setArrowType(std::get<MultiData::SectionHeader>(row.field->value).open ? Qt::DownArrow
                                                                                          : Qt::RightArrow);
            arrow->move(10, y + 3);
            row.widgets[1]->move(14, y - 2);
            y += 24;
            break;
        }
        case MultiData::kStringArray: {
            QWidget* combo = row.widgets[0];
            combo->adjustSize();
            combo->setFixedHeight(26);
            combo->move(valueX, y);
            y += 26;
            break;
        }
        case MultiData::kString: {
            auto* text = static_cast<QLabel*>(row.widgets[0]);
            text->move(valueX, y + d);
            text->setFixedWidth(std::max(0, formWidth - valueX - 10));
            text->setWordWrap(true);
            // A label's height for a width never comes out below its minimum height, so
            // the height fixed at an earlier, narrower layout is let go first; otherwise
            // a form laid out narrow once keeps its wrapped row heights when widened.
            text->setMinimumHeight(0);
            text->setFixedHeight(text->heightForWidth(text->width()));
            // With d at 4, wrapped text 48 high takes 52, while a single line of 16 still takes
            // the full 24.
            y += std::max(24, d + text->height());
            break;
        }
        case MultiData::kIntWithLimits:
        case MultiData::kDoubleWithLimits: {
            QWidget* entry = row.widgets[0];
            entry->setFixedHeight(24);
            if (row.widgets.size() < 2) {
                entry->move(valueX, y);
                entry->setFixedWidth(std::max(50, formWidth - valueX - 10));
                y += 24;
            } else {
                QWidget* slider = row.widgets[1];
                // With a slider the row takes two lines: the label alone, then slider and entry
                // below it.
                y += 24;
                entry->setFixedWidth(50);
                // The entry is placed before the slider is sized, because the slider's width is
                // taken from entry->x(). In a form 300 wide the entry starts at 240 and the slider
                // runs from 10 for 226, leaving a gap of 4.
                entry->move(formWidth - 60, y);
                slider->setFixedHeight(24);
                slider->move(10, y);
                slider->setFixedWidth(std::max(0, entry->x() - slider->x() - 4));
                y += 24;
            }
            break;
        }
        case MultiData::kButton: {
            auto* button = static_cast<QPushButton*>(row.widgets[0]);
            // Sets a run of buttons off from the fields above it. Buttons that follow each other,
            // or a button at the very top, get no extra gap.
            if (previous && previous->field->kind() != MultiData::kButton)
                y += 10;
            button->setStyleSheet(button->styleSheet());
            button->setMinimumWidth(100);
            button->adjustSize();
            button->setFixedHeight(30);
            button->move((formWidth - button->width()) / 2, y);
            y += 40;
            break;
        }
        case MultiData::kFlag:
            y += 24;
            break;
        }
        if (!row.widgets.empty()) {
            const QWidget* last = row.widgets.back();
            // An entry without a slider at 95 in a form 300 wide is 195 wide and gives 95 + 195 -
            // 1 + 10 = 299. That is just under the present width, so the form can still become
            // narrower, and the next layout lowers the minimum again.
            minWidth = std::max(minWidth, last->x() + last->width() - 1 + 10);
        }
        y += 5;
        previous = &row;
    }
    // Raising a minimum above the present size makes Qt resize the form, which can re-enter this
    // method through resizeEvent. Both calls therefore come after all placing is done.
    setMinimumHeight(y);
    setMinimumWidth(minWidth);
}

// Matches by address and returns null for an unknown object. A slot called directly rather than
// through a signal has a null sender(), finds no row and does nothing. The pointer is into rows_,
// so it holds only until rows are added.
qtMultiDataWidget::FormRow* qtMultiDataWidget::rowOf(QObject* widget)
{
    for (FormRow& row : rows_)
        for (QWidget* w : row.widgets)
            if (w == widget)
                return &row;
    return nullptr;
}

QString qtMultiDataWidget::storedText(const MultiData& field)
{
    if (field.kind() == MultiData::kIntWithLimits)
        return QString::number(std::get<MultiData::IntWithLimits>(field.value).value);
    if (field.kind() == MultiData::kDoubleWithLimits)
        return doubleText(std::get<MultiData::DoubleWithLimits>(field.value).value);
    // Other kinds have no number entry and give a null string.
    return QString();
}

// Answers true only if the shown text was changed. With limits 10 to 100 and 42 stored, typing 5
// and pressing Return puts 42 back and answers true, so the key is held back.
bool qtMultiDataWidget::restoreUnacceptedEntry(QLineEdit* entry)
{
    const FormRow* row = rowOf(entry);
    if (!row || entry->hasAcceptableInput())
        return false;
    const QString stored = storedText(*row->field);
    // The stored value's own text can be refused too: 0.12345 has more than the three decimals
    // allowed. There is nothing to restore then, and Return goes on as usual.
    if (entry->text() == stored)
        return false;
    entry->setText(stored);
    return true;
}

void qtMultiDataWidget::buttonIDPressed()
{
    FormRow* row = rowOf(sender());
    if (!row)
        return;
    MultiData* field = row->field;
    if (field->kind() == MultiData::kButton) {
        // The callback may close and delete the dialog that holds this form.
        QPointer<qtMultiDataWidget> self(this);
        // A copy, so the function being run stays alive even if the call destroys or replaces the
        // field's own.
        const std::function<void()> callback = std::get<MultiData::Button>(field->value).callback;
        if (callback)
            callback();
        if (!self)
            return;
    }
    emit dataEdited(field);
}

void qtMultiDataWidget::intWithLimitsSliderMoved(int val)
{
    FormRow* row = rowOf(sender());
    if (!row || row->field->kind() != MultiData::kIntWithLimits)
        return;
    // setText does not emit editingFinished, so this does not come back through
    // intWithLimitsEdited.
    static_cast<QLineEdit*>(row->widgets[0])->setText(QString::number(val));
    std::get<MultiData::IntWithLimits>(row->field->value).value = val;
    emit dataEdited(row->field);
}

void qtMultiDataWidget::intWithLimitsEdited()
{
    FormRow* row = rowOf(sender());
    if (!row || row->field->kind() != MultiData::kIntWithLimits)
        return;
    auto* entry = static_cast<QLineEdit*>(row->widgets[0]);
    // Leaving an entry as it was shown stores nothing.
    if (entry->text() == storedText(*row->field))
        return;
    bool isNumber = false;
    int value = entry->text().toInt(&isNumber, 10);
    if (!isNumber)
        value = 0;
    MultiData* field = row->field;
    std::get<MultiData::IntWithLimits>(field->value).value = value;
    // The slider's signal is left on here: it runs intWithLimitsSliderMoved, which stores the same
    // number and emits dataEdited itself, so listeners can hear of one typed change twice.
    if (showSliders_ && row->widgets.size() > 1)
        static_cast<QSlider*>(row->widgets[1])->setValue(value);
    emit dataEdited(field);
}

void qtMultiDataWidget::doubleWithLimitsSliderMoved(int val)
{
    FormRow* row = rowOf(sender());
    if (!row || row->field->kind() != MultiData::kDoubleWithLimits)
        return;
    auto& d = std::get<MultiData::DoubleWithLimits>(row->field->value);
    const float fraction = float(double(val) / double(sliderSteps_));
    // Limits -1 to 1 with the slider at 7500 of 10000 give 2 * 0.75 - 1 = 0.5.
    d.value = (d.maximum - d.minimum) * double(fraction) + d.minimum;
    static_cast<QLineEdit*>(row->widgets[0])->setText(doubleText(d.value));
    emit dataEdited(row->field);
}

void qtMultiDataWidget::doubleWithLimitsEdited()
{
    FormRow* row = rowOf(sender());
    if (!row || row->field->kind() != MultiData::kDoubleWithLimits)
        return;
    auto* entry = static_cast<QLineEdit*>(row->widgets[0]);
    // Leaving an entry as it was shown stores nothing: the six digits it shows may
    // not be the stored value.
    if (entry->text() == storedText(*row->field))
        return;
    bool isNumber = false;
    double value = entry->text().toDouble(&isNumber);
    if (!isNumber)
        value = 0;
    MultiData* field = row->field;
    auto& d = std::get<MultiData::DoubleWithLimits>(field->value);
    d.value = value;
    if (showSliders_ && row->widgets.size() > 1) {
        // Following the typed value must not rewrite it through the slider's signal.
        auto* slider = static_cast<QSlider*>(row->widgets[1]);
        const QSignalBlocker quiet(slider);
        // With limits 0 to 100, a typed 12.345 puts the slider at 1234, which on its own stands
        // for 12.34; the blocked signal keeps 12.345 in the field.
        slider->setValue(doubleSliderPosition(d, sliderSteps_));
    }
    emit dataEdited(field);
}

void qtMultiDataWidget::stringArrayIndexChanged(int newIndex)
{
    FormRow* row = rowOf(sender());
    if (!row || row->field->kind() != MultiData::kStringArray)
        return;
    std::get<MultiData::StringArray>(row->field->value).selectedIndex = newIndex;
    emit dataEdited(row->field);
}

void qtMultiDataWidget::sectionHeaderToggled()
{
    FormRow* row = rowOf(sender());
    if (!row || row->field->kind() != MultiData::kSectionHeader)
        return;
    std::printf("\nsectionHeaderToggled");
    std::fflush(stdout);
    auto& header = std::get<MultiData::SectionHeader>(row->field->value);
    header.open = !header.open;
    MultiData* field = row->field;
    // This reads header.open, so it has to follow the flip: it turns the arrow and shows or hides
    // the section's rows before listeners are told.
    layoutRows();
    emit dataEdited(field);
}

// A QWidget subclass does not draw a style sheet's background or border by itself; drawing
// PE_Widget through the style does.
void qtMultiDataWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void qtMultiDataWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Entry widths, the height of wrapped text and the centring of buttons all depend on width().
    layoutRows();
}
