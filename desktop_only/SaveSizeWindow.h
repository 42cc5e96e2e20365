// SaveSizeWindow: the save options dialog "Choose Save Options": output width and height
// (linked by the aspect ratio while the lock is on), the batch postfix, the file type and
// the quality of the types that have one.
#pragma once

#include <QDialog>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "media/FileTypes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SaveSizeWindow : public QDialog {
    Q_OBJECT
public:
    explicit SaveSizeWindow(QWidget* parent = nullptr);

    // The aspect ratio becomes width / height.
    void setValues(int width, int height, int quality, const GrowString& postfix);
    void setFileTypes(const GrowStringArray& names, const GrowArray<SaveTypeOptions>& options, int index);
    // The quality is written only when the chosen type uses one.
    void values(int* width, int* height, int* typeIndex, int* quality) const;
    GrowString postfix() const;

    void hidePostfixRow();
    void hideSizeRows();
    void disableFileType();
    void unlockAspect();
    void setSaveButtonText(const QString& text);
    // The quality row follows the chosen type: enabled with the stored quality, or
    // disabled showing "100".
    void updateQualityField();

    int widthValue = 0;
    int heightValue = 0;
    float aspectRatio = 1.0f;  // width / height of the values the dialog was given; 0 none
    bool aspectLocked = true;
    int quality = 85;
    GrowArray<bool> usesQuality;  // one per offered type

    QLabel* descriptionLabel = nullptr;
    QLabel* widthLabel = nullptr;
    QLineEdit* widthField = nullptr;
    QLabel* heightLabel = nullptr;
    QLineEdit* heightField = nullptr;
    QLabel* postfixLabel = nullptr;
    QLineEdit* postfixField = nullptr;
    QLabel* typeLabel = nullptr;
    QComboBox* typeChooser = nullptr;
    QLabel* qualityLabel = nullptr;
    QLineEdit* qualityField = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* saveButton = nullptr;

public slots:
    void widthEdited(const QString& text);
    void heightEdited(const QString& text);
    void qualityEdited(const QString& text);
    void extensionEdited(int index);

private:
    void sideEdited(const QString& text, int* typed, QLineEdit* typedField, int* other, QLineEdit* otherField,
                    bool multiply);
    QString ownSheet_;  // the dialog's own style sheet, applied again to repaint states
};

// Runs the dialog centred on the primary screen; true when "Save..." was pressed, with
// the chosen values written back (untouched otherwise). The postfix row never shows.
bool runSaveSizeDialog(QWidget* parent, int* width, int* height, int* quality, int* typeIndex,
                       const GrowStringArray& typeNames, const GrowArray<SaveTypeOptions>& typeOptions,
                       bool disableTypeChoice, bool unlockAspectRatio);
