/*
 * Builds message boxes and form dialogs from caller texts given as UTF-8. The create functions
 * return an object on the heap for the caller to run or show, while the run functions block until
 * the user answers and destroy what they made. Message texts pass through centredText, and
 * runMultiDataDialog is createMultiDataDialog plus the run and the clean-up.
 */
#include "desktop_only/MessageBoxes.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/qt/qtMultiDataWidget.h"

namespace {

// The boxes show their text as centred rich text; the text itself (file names,
// messages from outside) is shown as written, never read as markup.
QString centredText(const QString& text)
{
    // Escaping comes before the line breaks are put in; the other way round, the "<br>" would
    // itself be escaped and show as text. "a<b", a newline and "c" become "a&lt;b<br>c" inside the
    // paragraph.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p align='center'>") + escaped + QStringLiteral("</p>");
}

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

GrowString dialogSheet()
{
    return baseStyleSheet() + pushButtonStyleSheet(false);
}

}  // namespace

void setMessageBoxText(QMessageBox* box, const GrowString& text)
{
    box->setText(centredText(fromUtf8(text.c_str())));
}

QMessageBox* createMessageBox(QWidget* parent, const GrowString& text, const GrowString& title,
                              GrowStringArray buttons)
{
    auto* box = new QMessageBox(parent);
    applyStyleSheet(box, dialogSheet());
    setMessageBoxText(box, text);
    if (buttons.count == 0)
        buttons.push(GrowString("OK"));
    box->setWindowTitle(fromUtf8(title.c_str()));
    for (int i = 0; i < buttons.count; ++i)
        box->addButton(fromUtf8(buttons[i].c_str()), QMessageBox::AcceptRole);
    // The size depends on the sheet, the text and the buttons, and the centring on the size, so
    // these two steps stay last and in this order.
    box->adjustSize();
    centerOnPrimaryScreen(box);
    return box;
}

int runCenteredMessageBox(QWidget* parent, const DMString& text, std::vector<DMString> buttons)
{
    QMessageBox box(parent);
    // Read by its length, where fromUtf8 above stops at the first zero byte.
    box.setText(centredText(QString::fromUtf8(text.data(), int(text.size()))));
    if (buttons.empty())
        buttons.push_back("OK");
    for (const DMString& b : buttons)
        box.addButton(QString::fromUtf8(b.data(), int(b.size())), QMessageBox::AcceptRole);
    return box.exec();
}

QDialog* createMultiDataDialog(QWidget* parent, const GrowString& title, std::vector<MultiData*> fields,
                               const GrowString& okText, const GrowString& cancelText)
{
    const GrowString sheet = dialogSheet();
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(fromUtf8(title.c_str()));
    applyStyleSheet(dialog, sheet);
    auto* column = new QVBoxLayout(dialog);
    // The row and its buttons have no parent yet. Adding the row to the column below hands them to
    // the dialog, which then deletes them with itself.
    auto* buttonRow = new QHBoxLayout();

    // Only the list of pointers is moved. The records stay the caller's and must live as long as
    // the form is in use.
    auto* form = new qtMultiDataWidget(dialog, std::move(fields), false);
    column->addStretch();
    column->addWidget(form, 0, Qt::AlignHCenter);

    buttonRow->addStretch();
    // Without this button Escape still rejects the dialog, so a caller that leaves it out can get
    // 0 all the same.
    if (cancelText.length() > 0) {
        auto* cancel = new QPushButton(fromUtf8(cancelText.c_str()));
        applyStyleSheet(cancel, pushButtonStyleSheet(false));
        cancel->adjustSize();
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        buttonRow->addWidget(cancel);
    }
    auto* ok = new QPushButton(fromUtf8(okText.c_str()));
    applyStyleSheet(ok, pushButtonStyleSheet(false));
    ok->adjustSize();
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttonRow->addWidget(ok);

    // With the stretch added above the form, this one keeps the form in the middle of the free
    // height and the buttons at the bottom.
    column->addStretch();
    column->addLayout(buttonRow);
    column->setContentsMargins(15, 25, 15, 25);

    dialog->setMinimumSize(500, 250);
    dialog->adjustSize();
    centerOnPrimaryScreen(dialog);
    return dialog;
}

int runMultiDataDialog(QWidget* parent, const GrowString& title, std::vector<MultiData*> fields,
                       const GrowString& okText, const GrowString& cancelText)
{
    QDialog* dialog = createMultiDataDialog(parent, title, std::move(fields), okText, cancelText);
    const int result = dialog->exec();
    // Deleted here on each run, or a dialog would stay behind until its parent goes, and for good
    // when there is no parent.
    delete dialog;
    return result;
}
