// The command palette: ranking by prefix, substring and edit distance, the callback's
// index, Up and Down at the ends, Return on an empty list, and deletion on closing.

#include <ostream>
#include <string>
#include <vector>

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/qt/qtCommandPopup.h"

namespace {

// Types into the palette's search field, reads the list as strings in row order and sends it the
// navigation keys. Tests that finish with Return hold the popup in a QPointer, deliver the pending
// deferred deletion themselves and then expect null; the others delete the popup directly. Typing
// refilters the list at once, so the rows can be compared straight after setText.
std::vector<std::string> listed(const qtCommandPopup& popup)
{
    std::vector<std::string> out;
    for (int i = 0; i < popup.commandList()->count(); ++i)
        out.push_back(popup.commandList()->item(i)->text().toStdString());
    return out;
}

struct DistanceCase {
    const char* a;
    const char* b;
    int distance;
};

std::ostream& operator<<(std::ostream& os, const DistanceCase& c)
{
    return os << c.a << "/" << c.b;
}

class EditDistanceTest : public testing::TestWithParam<DistanceCase> {};

// Each pair is measured in both directions, because the distance must not depend on which text
// comes first.
TEST_P(EditDistanceTest, LevenshteinOverBytes)
{
    EXPECT_EQ(qtCommandPopup::editDistance(GetParam().a, GetParam().b), GetParam().distance);
    EXPECT_EQ(qtCommandPopup::editDistance(GetParam().b, GetParam().a), GetParam().distance);
}

// From sat to sharpen, s and a stay, t is replaced and four letters are inserted, which makes 5.
// Abc and abc differ by 1, so editDistance itself tells upper from lower case.
const DistanceCase kDistanceCases[] = {
    {"sat", "sharpen", 5}, {"", "abc", 3}, {"kitten", "sitting", 3}, {"abc", "abc", 0}, {"Abc", "abc", 1},
};

INSTANTIATE_TEST_SUITE_P(Pairs, EditDistanceTest, testing::ValuesIn(kDistanceCases));

TEST(CommandPopup, PrefixThenSubstringThenNearMisses)
{
    auto* popup = new qtCommandPopup({"Sharpen", "Desaturate", "Saturation"}, nullptr, nullptr);
    popup->searchField()->setText("sat");
    // Case is ignored here: Saturation starts with sat, Desaturate contains it, and Sharpen, with
    // neither, follows as a near miss.
    EXPECT_EQ(listed(*popup), (std::vector<std::string>{"Saturation", "Desaturate", "Sharpen"}));
    // The best match is selected without an arrow key, so Return can take it straight away.
    EXPECT_EQ(popup->commandList()->currentRow(), 0);
    EXPECT_DOUBLE_EQ(popup->opacityEffect()->opacity(), 1.0);
    popup->searchField()->clear();
    EXPECT_EQ(listed(*popup), (std::vector<std::string>{"Sharpen", "Desaturate", "Saturation"}));
    // An empty query shows the commands in their given order and dims the popup to 0.35, while the
    // query above made it opaque.
    EXPECT_NEAR(popup->opacityEffect()->opacity(), 0.35, 1e-6);
    delete popup;
}

TEST(CommandPopup, NearMissesOfEqualDistanceKeepTheirOrder)
{
    auto* popup = new qtCommandPopup({"Grain", "Gamma", "Blur", "Grail"}, nullptr, nullptr);
    popup->searchField()->setText("grai");
    // Grain and Grail both start with grai. With case ignored, Gamma and Blur are both 4 edits
    // away, so they keep the order in which they were given.
    EXPECT_EQ(listed(*popup), (std::vector<std::string>{"Grain", "Grail", "Gamma", "Blur"}));
    popup->searchField()->setText("gxmmx");
    // Gamma at 2; Grain, Grail at 4 in their order; Blur at 5.
    EXPECT_EQ(listed(*popup), (std::vector<std::string>{"Gamma", "Grain", "Grail", "Blur"}));
    delete popup;
}

TEST(CommandPopup, CallbackGetsTheCommandsOwnIndex)
{
    DMString got;
    int index = -1;
    QPointer<qtCommandPopup> popup = new qtCommandPopup(
        {"Exposure", "Contrast", "Vignette"}, [&](DMString command, int i) { got = command; index = i; }, nullptr);
    popup->show();
    popup->searchField()->setText("vig");
    QTest::keyClick(popup->searchField(), Qt::Key_Return);
    EXPECT_EQ(got, "Vignette");
    // The index counts in the list given to the constructor. Vignette is the selected first row
    // after filtering, yet the callback gets 2.
    EXPECT_EQ(index, 2);
    // The popup is deleted through a posted event, and no event loop runs in the test, so the
    // event has to be delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST(CommandPopup, FarQueryEmptiesTheListAndReturnOnlyCloses)
{
    int calls = 0;
    QPointer<qtCommandPopup> popup =
        new qtCommandPopup({"Sharpen", "Blur"}, [&](DMString, int) { ++calls; }, nullptr);
    popup->show();
    // Twenty letters that neither command contains put both beyond what still counts as a near
    // miss.
    popup->searchField()->setText("zzzzzzzzzzzzzzzzzzzz");
    EXPECT_TRUE(listed(*popup).empty());
    QTest::keyClick(popup->searchField(), Qt::Key_Down);
    // Row -1 is Qt's value for no current row, and Down must leave it so when there is nothing to
    // select.
    EXPECT_EQ(popup->commandList()->currentRow(), -1);
    QTest::keyClick(popup->searchField(), Qt::Key_Return);
    EXPECT_EQ(calls, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST(CommandPopup, UpAndDownStopAtTheEnds)
{
    auto* popup = new qtCommandPopup({"A", "B", "C"}, nullptr, nullptr);
    // The first row is current from the start, so Up has nowhere to go; wrapping round would show
    // as row 2.
    QTest::keyClick(popup->searchField(), Qt::Key_Up);
    EXPECT_EQ(popup->commandList()->currentRow(), 0);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(popup->searchField(), Qt::Key_Down);
    EXPECT_EQ(popup->commandList()->currentRow(), 2);
    // The keys stay with the field's text untouched.
    EXPECT_EQ(popup->searchField()->text(), "");
    delete popup;
}

TEST(CommandPopup, EmptyCommandListAndLongQueries)
{
    // The callback must not run at all, since an empty list has no command to hand over.
    QPointer<qtCommandPopup> popup = new qtCommandPopup({}, [](DMString, int) { FAIL(); }, nullptr);
    popup->show();
    EXPECT_TRUE(listed(*popup).empty());
    popup->searchField()->setText(QString(5000, QChar('q')));
    EXPECT_TRUE(listed(*popup).empty());
    QTest::keyClick(popup->searchField(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST(CommandPopup, OpensCentredOnItsParentsWindow)
{
    QWidget window;
    window.setGeometry(100, 100, 1000, 700);
    window.show();
    auto* popup = new qtCommandPopup({"A"}, nullptr, &window);
    // The popup has not been shown yet, so its size and place must already be set by the
    // constructor.
    EXPECT_EQ(popup->frameGeometry().center(), window.frameGeometry().center());
    EXPECT_EQ(popup->size(), QSize(500, 300));
    delete popup;
}

}  // namespace
