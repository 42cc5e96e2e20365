// qtMultiDataWidget: a small form, one labelled row per MultiData field, that writes
// every edit straight into the caller's records and announces it with dataEdited.
#pragma once

#include <vector>

#include <QWidget>

#include "dunmarrow_std_core/qt/MultiData.h"

class DMParameter;
class QLabel;
class QLineEdit;

class qtMultiDataWidget : public QWidget {
    Q_OBJECT
public:
    // One row of the form.
    struct FormRow {
        MultiData* field = nullptr;       // the caller's record
        DMParameter* parameter = nullptr; // always null in the rows this form builds
        QLabel* label = nullptr;          // null for a Button and a SectionHeader
        // By kind: [arrow, title] header; [button]; [combo box]; [text label];
        // [entry] or [entry, slider] for numbers; none for a Flag.
        std::vector<QWidget*> widgets;
    };

    // The records must outlive the form; it keeps their pointers and writes into them.
    qtMultiDataWidget(QWidget* parent, std::vector<MultiData*> fields, bool showSliders);
    ~qtMultiDataWidget() override;

    // Builds a row per field that is not hidden, then lays them out. Called once.
    void setData(std::vector<MultiData*> fields, bool showSliders);
    // Places every row and sets the form's minimum size.
    void layoutRows();

    const std::vector<FormRow>& formRows() const { return rows_; }
    int sliderSteps() const { return sliderSteps_; }

signals:
    void dataEdited(MultiData* which);
    // Declared for rows bound to a typed parameter; this form builds none.
    void paramEdited(DMParameter* which);

public slots:
    void buttonIDPressed();
    void intWithLimitsSliderMoved(int val);
    void intWithLimitsEdited();
    void doubleWithLimitsSliderMoved(int val);
    void doubleWithLimitsEdited();
    void stringArrayIndexChanged(int newIndex);
    void sectionHeaderToggled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FormRow* rowOf(QObject* widget);
    // The text a numeric entry shows for its record's stored value.
    static QString storedText(const MultiData& field);
    // Leaving (or pressing Return in) an entry whose text the validator does not
    // accept puts the stored value back, so the form never holds a value the user
    // does not see; true when the text changed.
    bool restoreUnacceptedEntry(QLineEdit* entry);

    bool showSliders_ = false;
    int sliderSteps_ = 10000;  // resolution of a double field's slider
    std::vector<FormRow> rows_;
};

Q_DECLARE_METATYPE(MultiData*)
