// The save options dialog: width and height linked by the ratio, the quality's limits
// and fallback, the quality row following the type, and what the run hands back.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/SaveSizeWindow.h"
#include "tests/support/ModalDriver.h"

using testsupport::whenModalShows;

namespace {

// Tests the save options dialog in two ways: most tests set up a SaveSizeWindow without running it
// and read its fields and stored values after an edit, while the last goes through the blocking
// runSaveSizeDialog() with a handler that edits and clicks. This struct supplies the file types.
// Its names and options are matched by index: type 0 has a quality setting, type 1 does not. Edits
// arrive either key by key through type() or as one change through paste().
struct Types {
    GrowStringArray lists, names;
    GrowArray<SaveTypeOptions> options;
    Types() { saveImageTypes(lists, names, &options); }
};

// Typed key by key, as a person does.
void type(QLineEdit* field, const QString& text)
{
    // The old text goes first, so typing 600 passes through an empty field, 6 and 60. The linked
    // side must survive these partial values, which works only if the ratio is not taken anew from
    // them.
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
}

// Pasted whole: the field's text changes once.
void paste(SaveSizeWindow& window, QLineEdit* field, const QString& text)
{
    // setText() does not emit textEdited, so the handler for the field is called directly
    // afterwards.
    field->setText(text);
    if (field == window.widthField)
        window.widthEdited(text);
    else if (field == window.heightField)
        window.heightEdited(text);
    else
        window.qualityEdited(text);
}

TEST(SaveSizeWindowTest, TheRatioLinksWidthAndHeight)
{
    // Each row starts from 1200 x 800. A width of 1001 gives 1001 x 800 / 1200 = 667.33, hence
    // 667. Text that is no number clears its own field and sets that value to 0, but the other
    // side keeps its size instead of following to 0.
    const struct {
        bool widthField;
        const char* typed;
        const char* width;  // as the fields show afterwards
        const char* height;
        int widthValue;
        int heightValue;
    } rows[] = {
        {true, "600", "600", "400", 600, 400},
        {false, "100", "150", "100", 150, 100},
        {true, "1001", "1001", "667", 1001, 667},  // truncated toward zero
        {true, "abc", "", "800", 0, 800},          // not a number: cleared, 0
        {false, "x1", "1200", "", 1200, 0},
        {false, "", "1200", "", 1200, 0},
    };
    for (const auto& row : rows) {
        SaveSizeWindow window;
        window.setValues(1200, 800, 85, GrowString(""));
        paste(window, row.widthField ? window.widthField : window.heightField, QString::fromUtf8(row.typed));
        EXPECT_EQ(window.widthField->text(), QString::fromUtf8(row.width)) << row.typed;
        EXPECT_EQ(window.heightField->text(), QString::fromUtf8(row.height)) << row.typed;
        EXPECT_EQ(window.widthValue, row.widthValue) << row.typed;
        EXPECT_EQ(window.heightValue, row.heightValue) << row.typed;
    }
}

TEST(SaveSizeWindowTest, AnUnlockedRatioLeavesTheOtherSide)
{
    SaveSizeWindow window;
    window.setValues(1200, 800, 85, GrowString(""));
    // With the ratio still locked, a width of 600 would have turned the height into 400.
    window.unlockAspect();
    type(window.widthField, QStringLiteral("600"));
    EXPECT_EQ(window.heightField->text(), QStringLiteral("800"));
    EXPECT_EQ(window.heightValue, 800);
}

TEST(SaveSizeWindowTest, QualityIsClampedAndFallsBackTo85)
{
    // A number out of range is corrected in the field too, while text that is no number stays as
    // typed and only the stored quality becomes 85. The windows start at 60, so 85 cannot be a
    // leftover of the earlier value.
    const struct {
        const char* typed;
        int quality;
        const char* shown;
    } rows[] = {
        {"150", 100, "100"}, {"-5", 0, "0"}, {"42", 42, "42"}, {"abc", 85, "abc"}, {"", 85, ""},
    };
    Types types;
    for (const auto& row : rows) {
        SaveSizeWindow window;
        window.setValues(10, 10, 60, GrowString(""));
        window.setFileTypes(types.names, types.options, 0);
        paste(window, window.qualityField, QString::fromUtf8(row.typed));
        EXPECT_EQ(window.quality, row.quality) << row.typed;
        EXPECT_EQ(window.qualityField->text(), QString::fromUtf8(row.shown)) << row.typed;
    }
}

TEST(SaveSizeWindowTest, TheQualityRowFollowsTheType)
{
    Types types;
    SaveSizeWindow window;
    window.setValues(10, 10, 70, GrowString(""));
    window.setFileTypes(types.names, types.options, 0);
    EXPECT_TRUE(window.qualityField->isEnabled());
    EXPECT_EQ(window.qualityField->text(), QStringLiteral("70"));

    // setCurrentIndex() does not emit activated(), which is kept for a user's own choice, so
    // extensionEdited() is called by hand.
    window.typeChooser->setCurrentIndex(1);  // "PNG Image"
    window.extensionEdited(1);
    EXPECT_FALSE(window.qualityField->isEnabled());
    EXPECT_FALSE(window.qualityLabel->isEnabled());
    EXPECT_EQ(window.qualityField->text(), QStringLiteral("100"));
    // The starting values -1 and 33 match nothing in the window, so they show which outputs
    // values() writes: the index is replaced, the quality is not. The 100 in the disabled field is
    // for show and is not handed back.
    int width = 0, height = 0, index = -1, quality = 33;
    window.values(&width, &height, &index, &quality);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(quality, 33);  // a type without quality leaves the caller's

    window.typeChooser->setCurrentIndex(0);
    window.extensionEdited(0);
    EXPECT_EQ(window.qualityField->text(), QStringLiteral("70"));  // kept for JPEG
    window.values(&width, &height, &index, &quality);
    EXPECT_EQ(quality, 70);
}

TEST(SaveSizeWindowTest, TheDialogReadsAsItShould)
{
    SaveSizeWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Choose Save Options"));
    EXPECT_TRUE(window.descriptionLabel->text().startsWith(
        QStringLiteral("Choose from the available options for your saved file(s).")));
    EXPECT_EQ(window.saveButton->text(), QStringLiteral("Save..."));
    EXPECT_EQ(window.cancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(window.saveButton->size(), QSize(80, 21));
    EXPECT_EQ(window.minimumSize(), QSize(500, 250));
    EXPECT_EQ(window.maximumWidth(), 1200);
    // The alignment can also carry a vertical flag, so only the right-hand bit is tested.
    for (QLabel* label : {window.widthLabel, window.heightLabel, window.postfixLabel, window.typeLabel,
                          window.qualityLabel})
        EXPECT_TRUE(label->alignment() & Qt::AlignRight) << label->text().toStdString();
}

TEST(SaveSizeWindowTest, RunHandsBackTheChoiceOnlyWhenSaved)
{
    Types types;
    for (bool save : {true, false}) {
        int width = 1200, height = 800, quality = 85, index = 0;
        // Both start as true, so the false expected below also proves that the handler ran.
        // Visibility has to be read inside it, while the dialog is on screen.
        bool postfixShown = true, chooserEnabled = true;
        whenModalShows([&](QWidget* modal) {
            auto* window = qobject_cast<SaveSizeWindow*>(modal);
            ASSERT_NE(window, nullptr);
            postfixShown = window->postfixField->isVisible();
            chooserEnabled = window->typeChooser->isEnabled();
            // Typing 300 brings the height to 300 x 800 / 1200 = 200 through the ratio, so the
            // height is checked without being typed.
            type(window->widthField, QStringLiteral("300"));
            type(window->qualityField, QStringLiteral("55"));
            (save ? window->saveButton : window->cancelButton)->click();
        });
        const bool answer =
            runSaveSizeDialog(nullptr, &width, &height, &quality, &index, types.names, types.options, true, false);
        EXPECT_EQ(answer, save);
        EXPECT_FALSE(postfixShown);
        EXPECT_FALSE(chooserEnabled);
        // The fields are edited in both runs, but after Cancel the caller's variables must still
        // hold what they held before.
        EXPECT_EQ(width, save ? 300 : 1200);
        EXPECT_EQ(height, save ? 200 : 800);
        EXPECT_EQ(quality, save ? 55 : 85);
    }
}

}  // namespace
