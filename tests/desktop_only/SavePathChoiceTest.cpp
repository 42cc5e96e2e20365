// Where a new file goes: the proposal from the folder last saved to and the document's
// name, the extension the chosen name is made to carry, and the save dialog that asks
// about the file that will really be written.

#include <fstream>
#include <memory>
#include <string>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/SavePathChoice.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;
using testsupport::whenModalShows;

namespace {

// Checks three stages of choosing a save path: the proposal, the extension added to the answer,
// and the question before an existing file is replaced. The first two are string functions tested
// by tables. The dialog tests arm a handler with whenModalShows() before making the blocking call
// that opens the dialog, and a handler can arm the one for the dialog after it. The last fixture
// asks a MainWindow for its proposal, which depends on a stored preference that has to be put back
// afterwards.
struct ProposalCase {
    const char* lastSave;
    const char* document;
    const char* extension;
    const char* expected;
};

TEST(SavePathChoice, ProposalJoinsTheLastFolderTheDocumentNameAndTheExtension)
{
    // The folder comes from the last save and the name from the document, whose own folder is
    // dropped. Only the last suffix is replaced, so archive.tar.gz with m4v gives archive.tar.m4v.
    // The extension may come with or without its dot.
    const ProposalCase cases[] = {
        {"F/old.jpg", "IMG_0042.CR3", "mov", "F/IMG_0042.mov"},
        {"F/old.jpg", "IMG_0042.CR3", ".mov", "F/IMG_0042.mov"},
        {"F/old.jpg", "/photos/2026/IMG_0042.CR3", "mp4", "F/IMG_0042.mp4"},
        {"F/old.jpg", "", "mov", "F/.mov"},
        {"", "/photos/IMG_0042.CR3", "mov", "IMG_0042.mov"},
        {"", "", "mp4", ".mp4"},
        {"F/old.jpg", "/photos/archive.tar.gz", "m4v", "F/archive.tar.m4v"},
        {"F/old.jpg", "/photos/noextension", "mov", "F/noextension.mov"},
        {"C:\\videos\\old.mp4", "a.png", "mp4", "C:/videos/a.mp4"},
    };
    for (const ProposalCase& c : cases)
        EXPECT_EQ(proposedSavePath(c.lastSave, c.document, c.extension), c.expected)
            << c.lastSave << " | " << c.document << " | " << c.extension;
}

TEST(SavePathChoice, ChosenNameIsMadeToCarryTheExtension)
{
    // Only the end of the name counts, in either case: clip.MP4 stays as it is, clip.mov becomes
    // clip.mov.mp4, and a folder called a.mp4 does not help. An empty answer stays empty, so a
    // cancelled dialog does not turn into a file named .mp4.
    const struct {
        const char* answer;
        const char* expected;
    } cases[] = {
        {"clip", "clip.mp4"},         {"clip.MP4", "clip.MP4"},          {"clip.mp4", "clip.mp4"},
        {"clip.mov", "clip.mov.mp4"}, {"clip.", "clip..mp4"},            {"", ""},
        {"clip.mp", "clip.mp.mp4"},   {"/a.mp4/clip", "/a.mp4/clip.mp4"}, {"clip.mp4x", "clip.mp4x.mp4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withSaveExtension(c.answer, "mp4"), c.expected) << c.answer;
}

class SaveDialogTest : public testing::Test {
protected:
    // Types the name into the next save dialog and accepts it; records its filter.
    void typeIntoSaveDialog(const std::string& name, std::function<void()> then = {})
    {
        // Captured by value, because the handler runs after this method has returned.
        whenModalShows([this, name, then](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            // Read before the name is typed, so this is the file the dialog opened at. The list
            // grows with each dialog, while filters keeps just the latest dialog's.
            startFiles << dialog->selectedFiles().value(0);
            // As a person types it: the name field, not a selection in the list.
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(QString::fromStdString(name));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
            // Runs before the handler returns, so the next handler is armed by the time the
            // following dialog opens.
            if (then)
                then();
        });
    }
    // Answers the next question; records its text.
    void answerQuestion(bool replace, std::function<void()> then = {})
    {
        whenModalShows([this, replace, then](QWidget* modal) {
            auto* dialog = qobject_cast<DialogWindow*>(modal);
            ASSERT_NE(dialog, nullptr);
            questions << dialog->ui.dialogText->text();
            if (replace)
                dialog->accept();
            else
                dialog->reject();
            if (then)
                then();
        });
    }
    std::string choose(const std::string& start)
    {
        return chooseSaveFileWithExtension(nullptr, "Choose Output File", start, "mp4");
    }

    TempFolder folder;
    QStringList filters;
    QStringList startFiles;
    QStringList questions;
};

TEST_F(SaveDialogTest, NewNameGetsTheExtensionWithoutAQuestion)
{
    typeIntoSaveDialog(folder / "clip");
    EXPECT_EQ(choose(folder / "start.mp4"), folder / "clip.mp4");
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0], QStringLiteral("File Types ( *.mp4)"));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(SaveDialogTest, CancelAnswersEmpty)
{
    whenModalShows([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    EXPECT_EQ(choose(folder / "start.mp4"), "");
}

// "clip" would be written as the existing "clip.mp4": that is the file asked about.
TEST_F(SaveDialogTest, ExistingFinalFileIsAskedAboutAndKeptWhenDeclined)
{
    std::ofstream(folder / "clip.mp4") << "earlier video";
    // The steps are nested because choose() blocks until the last dialog closes: type "clip",
    // decline to replace clip.mp4, then type "other" into the dialog that comes back. No other.mp4
    // exists, so that name raises no second question.
    typeIntoSaveDialog(folder / "clip", [this] {
        answerQuestion(false, [this] { typeIntoSaveDialog(folder / "other"); });
    });
    EXPECT_EQ(choose(folder / "start.mp4"), folder / "other.mp4");
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("clip.mp4 already exists. Do you want to replace it?"));
    // Declining goes back to the dialog at the file it was about.
    ASSERT_EQ(startFiles.size(), 2);
    EXPECT_TRUE(startFiles[1].endsWith(QStringLiteral("clip.mp4"))) << startFiles[1].toStdString();

    // Questions accumulate across runs, so they are cleared for the count below to cover the
    // second run alone.
    questions.clear();
    // With the extension already typed, the replacement is still asked about exactly once.
    typeIntoSaveDialog(folder / "clip.mp4", [this] { answerQuestion(true); });
    EXPECT_EQ(choose(folder / "start.mp4"), folder / "clip.mp4");
    EXPECT_EQ(questions.size(), 1);
}

class DefaultSavePathTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The preference store outlives this fixture, so the value is kept here and written back
        // in TearDown().
        saved = preferencesDocument.getString(GrowString("LastSavePathStr"), GrowString(""), false);
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    }
    void TearDown() override { preferencesDocument.setString(GrowString("LastSavePathStr"), saved, false); }

    GrowString saved;
    std::unique_ptr<MainWindow> window;
};

TEST_F(DefaultSavePathTest, ProposesTheCurrentDocumentInTheFolderLastSavedTo)
{
    preferencesDocument.setString(GrowString("LastSavePathStr"), GrowString("F/old.jpg"), false);
    EXPECT_EQ(window->defaultSavePath("mov"), "F/.mov");  // the empty tab
    window->documents[window->currentDocument].filePath = GrowString("/photos/IMG_0042.CR3");
    EXPECT_EQ(window->defaultSavePath("mov"), "F/IMG_0042.mov");
    EXPECT_EQ(window->defaultSavePath(".mov"), "F/IMG_0042.mov");
    // An index outside the open documents counts as having no name, which gives the same proposal
    // as the empty tab.
    window->currentDocument = 7;  // names no document
    EXPECT_EQ(window->defaultSavePath("mov"), "F/.mov");
}

}  // namespace
