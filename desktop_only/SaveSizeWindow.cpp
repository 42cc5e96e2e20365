/*
 * Collects the output size, file type and quality in one dialog, and wraps it in a single call
 * that fills it, runs it and copies the answers back. Typing in a number field goes through a slot
 * into a plain member, and values() later reads those members, not the field texts; the postfix
 * and the type index are read from their widgets instead. The two sides are tied by the ratio that
 * setValues computes, and the quality row is tied to the type through the flags that setFileTypes
 * stores. Call setValues before setFileTypes, because the latter ends by refreshing the quality
 * row from the stored quality.
 */
#include "desktop_only/SaveSizeWindow.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "desktop_only/StyleSheets.h"

namespace {

const char* const kDescription =
    "Choose from the available options for your saved file(s). Some file formats will allow you to choose a "
    "quality setting, while lossless formats always save at full quality. Press the \"Save...\" button to "
    "choose the output folder and begin processing.";

// A whole decimal number, or false.
bool parseInteger(const QString& text, int* value)
{
    // toInt also fails on empty text and on numbers too large for an int, and the caller's value
    // then stays as it was. " 640 " gives 640, "-5" gives -5, and "12.5" or "12a" gives false.
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok, 10);
    if (ok)
        *value = parsed;
    return ok;
}

QLabel* rowLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* numberField(QWidget* parent, int minimumWidth, int maximumWidth)
{
    auto* field = new QLineEdit(parent);
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(minimumWidth);
    field->setMaximumWidth(maximumWidth);
    return field;
}

}  // namespace

SaveSizeWindow::SaveSizeWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Choose Save Options"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(7);

    descriptionLabel = new QLabel(QString::fromUtf8(kDescription), this);
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(descriptionLabel);

    auto* rows = new QGridLayout();
    rows->setSpacing(7);
    widthLabel = rowLabel("Width:", this);
    widthField = numberField(this, 60, 80);
    heightLabel = rowLabel("Height:", this);
    heightField = numberField(this, 60, 80);
    postfixLabel = rowLabel("Batch File Postfix:", this);
    postfixField = new QLineEdit(this);
    typeLabel = rowLabel("File Type:", this);
    typeChooser = new QComboBox(this);
    typeChooser->setMinimumWidth(100);
    typeChooser->setMaximumWidth(500);
    qualityLabel = rowLabel("Quality:", this);
    qualityField = numberField(this, 60, 60);
    // The order of the entries is the order of the rows from top to bottom, and each pair shares
    // one grid row.
    const struct {
        QLabel* label;
        QWidget* field;
    } gridRows[] = {{widthLabel, widthField},
                    {heightLabel, heightField},
                    {postfixLabel, postfixField},
                    {typeLabel, typeChooser},
                    {qualityLabel, qualityField}};
    int row = 0;
    for (const auto& r : gridRows) {
        rows->addWidget(r.label, row, 0);
        rows->addWidget(r.field, row, 1, Qt::AlignLeft);
        ++row;
    }
    // Equal stretch splits the width in half; with labels aligned right and fields aligned left,
    // each pair meets at the middle however wide the dialog gets.
    rows->setColumnStretch(0, 1);
    rows->setColumnStretch(1, 1);
    layout->addLayout(rows);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(7);
    buttons->addStretch(1);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    saveButton = new QPushButton(QStringLiteral("Save..."), this);
    const GrowString buttonSheet = pushButtonStyleSheet(false);
    for (QPushButton* button : {cancelButton, saveButton}) {
        button->setFixedSize(80, 21);
        applyStyleSheet(button, buttonSheet);
        // In a QDialog a push button is auto-default, so Cancel would answer Enter while it has
        // the focus. With that off, Enter goes to the default button set below.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    saveButton->setDefault(true);
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &QDialog::accept);
    // textEdited is emitted for the user's typing, not for setText. The slots write into the
    // fields themselves, so with textChanged one edit would set off the other: at ratio 1.5 a
    // width of 100 gives height 66, which would turn the width into 99.
    connect(widthField, &QLineEdit::textEdited, this, &SaveSizeWindow::widthEdited);
    connect(heightField, &QLineEdit::textEdited, this, &SaveSizeWindow::heightEdited);
    connect(qualityField, &QLineEdit::textEdited, this, &SaveSizeWindow::qualityEdited);
    // activated also reports the user's choice alone, so setFileTypes, which selects a row in
    // code, has to refresh the quality row itself.
    connect(typeChooser, QOverload<int>::of(&QComboBox::activated), this, &SaveSizeWindow::extensionEdited);

    resize(500, 250);
    setMinimumSize(500, 250);
    setMaximumWidth(1200);
    // Built once and kept, because reading styleSheet() back and appending to it on each refresh
    // would make the text grow.
    ownSheet_ = styleSheet() + QStringLiteral("background-image: url();");
    setStyleSheet(ownSheet_);
    saveButton->setFocus();
}

void SaveSizeWindow::setValues(int width, int height, int qualityValue, const GrowString& postfixText)
{
    // Members and fields are set side by side, since setText does not run the edit slots. The
    // ratio is divided as floats: 3000 by 2000 gives 1.5, where whole numbers would give 1.
    widthValue = width;
    heightValue = height;
    quality = qualityValue;
    // Without a height there is no ratio to keep.
    aspectRatio = height != 0 ? float(width) / float(height) : 0.0f;
    widthField->setText(QString::number(width));
    heightField->setText(QString::number(height));
    qualityField->setText(QString::number(qualityValue));
    postfixField->setText(QString::fromUtf8(postfixText.c_str()));
}

void SaveSizeWindow::setFileTypes(const GrowStringArray& names, const GrowArray<SaveTypeOptions>& options, int index)
{
    typeChooser->clear();
    // The flags are emptied along with the chooser, so that index i means the same type in both
    // even when this is called again.
    usesQuality.clear();
    for (int i = 0; i < names.count; ++i) {
        typeChooser->addItem(QString::fromUtf8(names[i].c_str()));
        // A type without a matching options entry counts as having no quality: with three names
        // and two options, the third gets false.
        usesQuality.push(i < options.count && options[i].usesQuality != 0);
    }
    typeChooser->setCurrentIndex(index);
    updateQualityField();
}

void SaveSizeWindow::values(int* width, int* height, int* typeIndex, int* qualityOut) const
{
    *width = widthValue;
    *height = heightValue;
    *typeIndex = typeChooser->currentIndex();
    // The same test as in updateQualityField. An index of -1 means no type is chosen, and the
    // caller's quality is then left alone, as it is for a lossless type; the "100" on display is
    // not handed out.
    const int index = typeChooser->currentIndex();
    if (index >= 0 && index < usesQuality.count && usesQuality[index])
        *qualityOut = quality;
}

GrowString SaveSizeWindow::postfix() const
{
    // Read straight from the field, as no member mirrors the postfix.
    return GrowString(postfixField->text().toUtf8().constData());
}

void SaveSizeWindow::hidePostfixRow()
{
    // A hidden widget takes no space in the grid, so the other rows move up. The field still
    // exists and postfix() can still read it.
    postfixLabel->hide();
    postfixField->hide();
}

void SaveSizeWindow::hideSizeRows()
{
    // The casts give the list a single element type, which a mix of QLabel and QLineEdit pointers
    // would not have.
    for (QWidget* w : {static_cast<QWidget*>(widthLabel), static_cast<QWidget*>(widthField),
                       static_cast<QWidget*>(heightLabel), static_cast<QWidget*>(heightField)})
        w->hide();
}

void SaveSizeWindow::disableFileType()
{
    typeLabel->setEnabled(false);
    // Only the user is kept from changing the type; values() still returns the selected index.
    typeChooser->setEnabled(false);
}

void SaveSizeWindow::unlockAspect()
{
    // From here on sideEdited leaves the other side's number as it is. No method of the class
    // turns the lock on again.
    aspectLocked = false;
}

void SaveSizeWindow::setSaveButtonText(const QString& text)
{
    saveButton->setText(text);
}

// One side typed: a number is kept and, with the lock on, the other side follows it
// through the ratio (factor: the ratio, or its inverse), truncated; the other field then
// shows the other side. Text that is no number clears the typed field and keeps 0.
void SaveSizeWindow::sideEdited(const QString& text, int* typed, QLineEdit* typedField, int* other,
                                QLineEdit* otherField, bool multiply)
{
    int value = 0;
    if (!parseInteger(text, &value)) {
        *typed = 0;
        // The other side's number and field stay as they are. clear() does not emit textEdited, so
        // the slot is not entered again.
        typedField->clear();
        return;
    }
    *typed = value;
    // With ratio 1.5, typing width 1000 gives height 666, and typing height 500 gives width 750. A
    // ratio of 0 means there is none, and it must not reach the division.
    if (aspectLocked && aspectRatio != 0.0f)
        *other = multiply ? int(float(value) * aspectRatio) : int(float(value) / aspectRatio);
    // The typed field is not rewritten, which leaves the user's text and cursor alone.
    otherField->setText(QString::number(*other));
}

void SaveSizeWindow::widthEdited(const QString& text)
{
    // The ratio is width / height, so the height comes from dividing by it and the width, below,
    // from multiplying.
    sideEdited(text, &widthValue, widthField, &heightValue, heightField, false);
}

void SaveSizeWindow::heightEdited(const QString& text)
{
    sideEdited(text, &heightValue, heightField, &widthValue, widthField, true);
}

void SaveSizeWindow::qualityEdited(const QString& text)
{
    int value = 0;
    if (!parseInteger(text, &value)) {
        // Falls back to the member's initial value but leaves the field as typed, so the user can
        // empty it and go on typing.
        quality = 85;
        return;
    }
    // 250 becomes 100 and -5 becomes 0, and the field is rewritten to show the number that will be
    // used.
    quality = std::clamp(value, 0, 100);
    qualityField->setText(QString::number(quality));
}

void SaveSizeWindow::extensionEdited(int)
{
    updateQualityField();
}

void SaveSizeWindow::updateQualityField()
{
    const int index = typeChooser->currentIndex();
    const bool used = index >= 0 && index < usesQuality.count && usesQuality[index];
    qualityLabel->setEnabled(used);
    qualityField->setEnabled(used);
    // The "100" is for display; the stored quality is untouched, so going back to a type that uses
    // it brings the user's number back.
    qualityField->setText(used ? QString::number(quality) : QStringLiteral("100"));
    setStyleSheet(ownSheet_);
}

bool runSaveSizeDialog(QWidget* parent, int* width, int* height, int* quality, int* typeIndex,
                       const GrowStringArray& typeNames, const GrowArray<SaveTypeOptions>& typeOptions,
                       bool disableTypeChoice, bool unlockAspectRatio)
{
    SaveSizeWindow window(parent);
    // Has to come before setFileTypes: the other way round, this would overwrite the "100" shown
    // for a type without quality.
    window.setValues(*width, *height, *quality, GrowString(""));
    window.hidePostfixRow();
    if (unlockAspectRatio)
        window.unlockAspect();
    window.setFileTypes(typeNames, typeOptions, *typeIndex);
    if (disableTypeChoice)
        window.disableFileType();
    // Without a primary screen the dialog stays where Qt puts it. Half the window's size is taken
    // from the centre to get the top left corner: a 1920 by 1080 area at 0,0 has its centre at
    // 959,539, which puts a 500 by 250 window at 709,414.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
    // Escape and closing the window end in reject() just as Cancel does.
    if (window.exec() != QDialog::Accepted)
        return false;
    window.values(width, height, typeIndex, quality);
    return true;
}
