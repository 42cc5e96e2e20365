// Photos and filter files into the current document: extensions ignore case, a failed
// load keeps what was open and names the file, drops open the first local file, the
// folder steps wrap and skip what is not a photo, the load dialog offers photos only, and
// every photo opened starts with its whole timeline.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "desktop_only/DMShuttleControl.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;
using testsupport::whenModalShows;

namespace {

// Filled while a modal is up and read once the call that raised it has returned. Both strings stay
// empty if no dialog appears, so comparing the title also catches a dialog that never came.
struct Shown {
    QString title;
    QString text;
};

// Answers the next modal dialog with OK and records what it said.
void recordDialog(Shown& shown)
{
    // The callback keeps a reference to shown, so shown has to outlive the dialog. Arm it before
    // the call that raises the modal, because the test only gets control back after that modal has
    // closed.
    whenModalShows([&shown](QWidget* modal) {
        shown.title = modal->windowTitle();
        // Only a DialogWindow has its message read out. Any other modal still has its title
        // recorded, and text stays empty.
        if (auto* dialog = qobject_cast<DialogWindow*>(modal))
            shown.text = dialog->ui.dialogText->text();
        // Accepting ends the dialog, so the code waiting on it can go on and return to the test.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    });
}

// googletest builds a new fixture object for each test, so every test starts with its own window
// and its own folder and no photo is carried over.
class MainWindowLoadingTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }

    // Looks the document up by index on each call, so it follows a change of currentDocument in
    // the middle of a test.
    const DocumentTab& current() const { return window->documents[window->currentDocument]; }
    // Copies the path into a std::string so that EXPECT_EQ compares characters, not pointers, and
    // can print both sides.
    std::string currentPath() const { return current().filePath.c_str(); }

    // Writes a 24 by 16 picture of one colour into the test folder and returns its full path,
    // which is the form loadMedia and currentPath are compared in.
    std::string photo(const std::string& name, QColor colour = QColor(200, 40, 40))
    {
        const std::string path = folder / name;
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(colour);
        // The content decides the format, whatever the extension's case says.
        const QString lower = QString::fromStdString(name).toLower();
        // The format is passed explicitly from the lowered name: "e.PNG" is written as PNG,
        // "photo.JPG" as JPEG, and any name not ending in .png becomes JPEG too. EXPECT is used
        // because ASSERT returns without a value, which a function returning a string cannot do.
        EXPECT_TRUE(picture.save(QString::fromStdString(path), lower.endsWith(".png") ? "PNG" : "JPEG"));
        return path;
    }
    std::string textFile(const std::string& name, const std::string& contents)
    {
        const std::string path = folder / name;
        // Binary mode and a std::string keep every byte, zero bytes included. The temporary stream
        // closes at the end of the statement, so the file is complete before its path is handed
        // out.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    // As a drag does it: the drop reaches the window only when it took the drag's entry.
    // Answers whether it did.
    bool drop(const QList<QUrl>& urls, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // The events hold only a pointer to this data, so it has to live until both have been
        // delivered.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(window.get(), &enter);
        // Drop events start out ignored, so an accepted one means that a handler took it. On a
        // refusal no drop follows.
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(window.get(), &event);
        // True says only that the drag was taken. Whether the file then opened has to be checked
        // separately, as a file that fails to load also gets this far.
        return true;
    }

    // Declared before window and therefore destroyed after it, so the folder is still there while
    // the window goes down.
    TempFolder folder;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowLoadingTest, UpperCaseExtensionLoadsAndIsRemembered)
{
    const std::string path = photo("photo.JPG");
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(path)));
    EXPECT_EQ(currentPath(), path);
    EXPECT_TRUE(window->viewerHasMedia(current()));
    // The title carries the bare file name, while the document and the stored preference below
    // keep the full path.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumiyo - photo.JPG"));
    EXPECT_EQ(std::string(preferencesDocument.getString(GrowString("LastMediaLoadPath"), GrowString(""), false).c_str()),
              path);
}

TEST_F(MainWindowLoadingTest, AFileThatDoesNotLoadIsNamedAndThePhotoStays)
{
    // A photo is opened first so that each failed load has something to keep; the path, the viewer
    // and the title are all checked against it.
    const std::string good = photo("good.png");
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(good)));
    struct Case {
        const char* name;
        std::string contents;
    };
    // The explicit length of 10 keeps the two zero bytes after the 8-byte PNG signature, which a
    // plain literal would lose. The file thus begins like a PNG but stops before its first chunk.
    // The other two cases are text under a .txt name and a file of no bytes.
    for (const Case& c : {Case{"notes.txt", "just words"}, Case{"cut.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
                          Case{"empty.jpg", ""}}) {
        SCOPED_TRACE(c.name);
        const std::string bad = textFile(c.name, c.contents);
        Shown shown;
        // Armed anew for each case, as one call answers one dialog.
        recordDialog(shown);
        EXPECT_FALSE(window->loadMedia(QString::fromStdString(bad)));
        EXPECT_EQ(shown.title, QStringLiteral("Can't Load File"));
        // Only the start is compared, up to the full stop after the path, so the rest of the
        // message may vary.
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Lumiyo can't open ") + QString::fromStdString(bad) + "."))
            << shown.text.toStdString();
        EXPECT_EQ(currentPath(), good);
        EXPECT_TRUE(window->viewerHasMedia(current()));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumiyo - good.png"));
    }
}

TEST_F(MainWindowLoadingTest, EachOpenedPhotoStartsWithItsWholeTimeline)
{
    // The document and its control are fetched once and used through all three loads, so the
    // resets have to happen in place on these same objects.
    DocumentTab& document = window->documents[window->currentDocument];
    auto* control = qobject_cast<DMShuttleControl*>(document.timeline);
    ASSERT_NE(control, nullptr);
    // Moves the values away from their starting state so that a reset can be seen. Each point is
    // taken from the current position, so the position must move first: out becomes 0.7, in
    // becomes 0.3, and the position ends at 0.5. The document's own counts are set directly.
    const auto moveTimeline = [&] {
        control->followPosition(0.7f);
        control->setOutPointToPosition();
        control->followPosition(0.3f);
        control->setInPointToPosition();
        control->followPosition(0.5f);  // the handle off the marker
        // A press on the in marker leaves it the dragged one.
        const QPoint inAt = control->inMarker()->geometry().center();
        // Press and release fall on the same spot, so the marker is picked up without being moved
        // and the in point stays at 0.3.
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, inAt);
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, inAt);
        document.inPoint.count = 9000;
        document.outPoint.count = 21000;
    };

    moveTimeline();
    // Proves that the press really hit the in marker. Without this the later check for handle 0
    // could pass with nothing having been reset.
    ASSERT_EQ(control->draggedHandle(), 1);
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(photo("first.png"))));
    EXPECT_FLOAT_EQ(control->position(), 0.0f);
    EXPECT_FLOAT_EQ(control->inPoint(), 0.0f);
    EXPECT_FLOAT_EQ(control->outPoint(), 1.0f);
    EXPECT_EQ(control->draggedHandle(), 0);
    EXPECT_EQ(document.inPoint.count, 0u);
    // The whole timeline is 0 to 1 on the control, but both counts go back to 0. An out count of 0
    // therefore goes together with an out point at the very end.
    EXPECT_EQ(document.outPoint.count, 0u);

    // A file that does not open leaves the timeline of the photo still shown.
    moveTimeline();
    Shown shown;
    recordDialog(shown);
    EXPECT_FALSE(window->loadMedia(QString::fromStdString(textFile("notes.txt", "just words"))));
    EXPECT_FLOAT_EQ(control->inPoint(), 0.3f);
    EXPECT_FLOAT_EQ(control->outPoint(), 0.7f);

    // The next photo resets it again.
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(photo("second.jpg"))));
    EXPECT_FLOAT_EQ(control->inPoint(), 0.0f);
    EXPECT_FLOAT_EQ(control->outPoint(), 1.0f);
    EXPECT_EQ(document.inPoint.count, 0u);
}

TEST_F(MainWindowLoadingTest, AGivenImageIsShownUnderItsName)
{
    auto* image = new FloatImage(8, 4, 3);
    // With an image given, the first argument serves as a name and need not be a file. The test
    // hands the pointer over and does not delete the image itself.
    ASSERT_TRUE(window->loadMedia(QStringLiteral("Clipboard"), image));
    EXPECT_EQ(currentPath(), "Clipboard");
    EXPECT_TRUE(window->viewerHasMedia(current()));
}

TEST_F(MainWindowLoadingTest, DroppingTwoFilesOpensTheFirst)
{
    // Both files are valid photos, so opening the second one instead, or as well, would show up in
    // the current path.
    const std::string first = photo("first.png"), second = photo("second.png");
    EXPECT_TRUE(
        drop({QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(QString::fromStdString(second))}));
    EXPECT_EQ(currentPath(), first);
    EXPECT_TRUE(window->viewerHasMedia(current()));
}

TEST_F(MainWindowLoadingTest, DropsThatCannotOpenSayWhy)
{
    const std::string kept = photo("kept.png");
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(kept)));
    struct Case {
        QUrl url;
        const char* title;
    };
    // Both drags are taken and both files are refused, but with different titles: one for an .mp4
    // without video in it, another for the extension .xyz.
    const Case cases[] = {
        {QUrl::fromLocalFile(QString::fromStdString(textFile("clip.mp4", "not really a video"))), "Can't Load File"},
        {QUrl::fromLocalFile(QString::fromStdString(textFile("notes.xyz", "words"))), "Load Image Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        Shown shown;
        recordDialog(shown);
        EXPECT_TRUE(drop({c.url}));
        EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
        EXPECT_EQ(currentPath(), kept);
    }
    // What is not a local file is not taken at all.
    EXPECT_FALSE(drop({QUrl(QStringLiteral("sftp://host.invalid/picture.png"))}));
    EXPECT_FALSE(drop({}));
    EXPECT_EQ(currentPath(), kept);
}

TEST_F(MainWindowLoadingTest, FilterFilesThatDoNotReadWholeSayFilterLoadError)
{
    // This one is well-formed XML and is refused with version 5, while the next says version 4 but
    // breaks off inside a tag. The upper-case .LYF also shows that a filter file is recognised
    // whatever the case of its extension.
    const std::string newer = textFile("newer.lyf", "<filter version=\"5\"></filter>");
    const std::string broken = textFile("Broken.LYF", "<filter version=\"4\"><mod");
    for (const std::string& path : {newer, broken}) {
        SCOPED_TRACE(path);
        Shown shown;
        recordDialog(shown);
        EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(path))}));
        EXPECT_EQ(shown.title, QStringLiteral("Filter Load Error"));
    }
}

TEST_F(MainWindowLoadingTest, FolderStepsWrapAndSkipWhatIsNotAPhoto)
{
    // Sorted without regard to case, the folder reads a.png, b.txt, C.jpg, d.mp4, e.PNG, f.png,
    // zz, which leaves a, C and e as photos. A sort by character code would put C.jpg before
    // a.png, and the first step from a would then land on e.
    const std::string a = photo("a.png"), c = photo("C.jpg"), e = photo("e.PNG");
    textFile("b.txt", "words");
    textFile("d.mp4", "video");
    // It sorts after e.PNG, so if the extension alone decided, the backward wrap at the end would
    // stop here and not on e.
    std::filesystem::create_directory(folder / "f.png");  // a folder named like a photo
    textFile("zz", "no extension");
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(a)));
    window->stepInFolder(1);
    EXPECT_EQ(currentPath(), c);
    window->stepInFolder(1);
    EXPECT_EQ(currentPath(), e);
    window->stepInFolder(-1);
    EXPECT_EQ(currentPath(), c);
    window->stepInFolder(-1);
    // The first of these two steps goes from C to a, the second from a round to e.
    window->stepInFolder(-1);
    EXPECT_EQ(currentPath(), e);  // wrapped from the first back to the last photo
}

TEST_F(MainWindowLoadingTest, RightOnTheLastPhotoOpensTheFirst)
{
    const std::string a = photo("a.png");
    photo("b.png");
    const std::string last = photo("c.png");
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(last)));
    // The action belongs to no menu; its text alone tells menuTriggered what to do.
    QAction right(QStringLiteral("Load Next"));
    window->menuTriggered(&right);
    EXPECT_EQ(currentPath(), a);
}

TEST_F(MainWindowLoadingTest, StepsDoNothingAloneEmptyOrUnlisted)
{
    // No photo: nothing to step from.
    window->stepInFolder(1);
    EXPECT_EQ(currentPath(), "");

    const std::string only = photo("only.png");
    // A neighbour that is not a photo leaves a list of one, so a step either way comes back to the
    // same file.
    textFile("other.txt", "words");
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(only)));
    window->stepInFolder(1);
    window->stepInFolder(-1);
    EXPECT_EQ(currentPath(), only);

    // The folder has gone: it cannot be listed, so the photo stays.
    std::filesystem::remove_all(folder.path());
    window->stepInFolder(1);
    EXPECT_EQ(currentPath(), only);
    EXPECT_TRUE(window->viewerHasMedia(current()));
}

TEST_F(MainWindowLoadingTest, LoadDialogOffersPhotosOnlyAndStartsAtTheLastPhoto)
{
    const std::string first = photo("first.png"), second = photo("second.png");
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(first)));
    QStringList filters;
    QString startFolder;
    whenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Inside a lambda ASSERT leaves only the lambda, not the test. The test would go on with
        // empty filters and stop at the size check below.
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        startFolder = dialog->directory().absolutePath();
        dialog->selectFile(QString::fromStdString(second));
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QAction load(QStringLiteral("Load Photo..."));
    window->menuTriggered(&load);
    // An ASSERT, because the lines below index filters[0] and would read past the end of an empty
    // list.
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.jpg")));
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.dng")));
    EXPECT_FALSE(filters[0].contains(QStringLiteral("*.mp4"))) << filters[0].toStdString();
    EXPECT_FALSE(filters[0].contains(QStringLiteral("*.mov")));
    // The temporary folder may be reached through a symbolic link, so its canonical path is what
    // the dialog's folder is compared with.
    EXPECT_EQ(startFolder.toStdString(), std::filesystem::canonical(folder.path()).string());
    EXPECT_EQ(currentPath(), second);
    EXPECT_EQ(std::string(preferencesDocument.getString(GrowString("LastMediaLoadPath"), GrowString(""), false).c_str()),
              second);
}

TEST_F(MainWindowLoadingTest, PresetStepsWithoutPresetsDoNothing)
{
    // The Presets tab lists whatever the data folder holds; here it holds nothing.
    window->toolPanel->clearTab(1);
    // An index of 2 makes a step either way, to 1 or 3, and a reset to 0 all visible.
    window->currentPresetIndex = 2;
    for (const char* text : {"Next Preset", "Previous Preset", "Random Preset"}) {
        QAction action(QString::fromUtf8(text));
        window->menuTriggered(&action);
    }
    EXPECT_EQ(window->currentPresetIndex, 2);
}

TEST_F(MainWindowLoadingTest, InSplitViewTheDocumentUnderTheDropBecomesCurrent)
{
    // The window is not shown in this test, so it is sized and laid out by hand; otherwise the
    // viewers would have no useful geometry to aim at.
    window->resize(1200, 800);
    window->addDocumentTab();
    window->setViewportMode(1);
    window->layoutInterface();
    // The added document must be the current one, or selecting document 0 below would prove
    // nothing.
    ASSERT_EQ(window->currentDocument, 1);
    const QWidget* first = window->documents[0].viewer;
    ASSERT_FALSE(first->geometry().isEmpty());
    // selectDocumentAt is given window coordinates, so the viewer's centre is mapped from its own
    // system into the window's.
    const QPoint middle = first->mapTo(window.get(), first->rect().center());
    window->selectDocumentAt(middle.x(), middle.y());
    EXPECT_EQ(window->currentDocument, 0);

    // In single view the point does not choose.
    window->setViewportMode(0);
    const QWidget* shown = window->documents[0].viewer;
    const QPoint at = shown->mapTo(window.get(), shown->rect().center());
    // Set directly so that the current document differs from the one whose viewer supplies the
    // point. A lookup by position would turn it back to 0.
    window->currentDocument = 1;
    window->selectDocumentAt(at.x(), at.y());
    EXPECT_EQ(window->currentDocument, 1);
}
