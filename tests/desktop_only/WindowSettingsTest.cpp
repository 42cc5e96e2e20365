// The stored window geometry placed on known screens, and the collapsed-section entries.

#include "desktop_only/WindowSettings.h"

#include <gtest/gtest.h>

namespace {

// The stored text holds x, y, width and height in that order, separated by spaces, and expected
// lists the same four for the given screen.
struct GeometryCase {
    const char* stored;
    int screenWidth, screenHeight;
    QRect expected;
};

class RestoredWindowGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(RestoredWindowGeometry, IsClampedToTheScreen)
{
    const GeometryCase& c = GetParam();
    // Streaming the stored text names the failing row, which the parameter's index alone would
    // not.
    EXPECT_EQ(restoredWindowGeometry(GrowString(c.stored), c.screenWidth, c.screenHeight), c.expected) << c.stored;
}

// The position is limited first, to between 0 and the screen size minus 400, and the size then to
// between 400 and what is left. So "1800 10 900 500" on 1920 x 1080 gets x = 1920 - 400 = 1520 and
// width 1920 - 1520 = 400, while y 10 and height 500 stand. Fractions are cut off, and words that
// are no number count as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoredWindowGeometry,
    testing::Values(GeometryCase{defaultWindowGeometryText, 1920, 1080, QRect(100, 100, 1200, 800)},
                    GeometryCase{defaultWindowGeometryText, 1280, 720, QRect(100, 100, 1180, 620)},
                    GeometryCase{"-50 30 300 200", 1920, 1080, QRect(0, 30, 400, 400)},
                    GeometryCase{"1800 10 900 500", 1920, 1080, QRect(1520, 10, 400, 500)},
                    GeometryCase{"10 900 500 700", 1920, 1080, QRect(10, 680, 500, 400)},
                    // Fewer numbers read the missing ones as 0.
                    GeometryCase{"200", 1920, 1080, QRect(200, 0, 400, 400)},
                    GeometryCase{"12.9 -7.9 640.5 480.99", 1920, 1080, QRect(12, 0, 640, 480)},
                    GeometryCase{"junk 1e300 nan 99999999999", 1920, 1080, QRect(0, 680, 400, 400)},
                    // An empty text is placed at the origin without clamping.
                    GeometryCase{"", 800, 600, QRect(0, 0, 900, 700)}));

TEST(WindowSettings, GeometryTextRoundTrips)
{
    const QRect rect(-5, 40, 1024, 768);
    EXPECT_STREQ(windowGeometryText(rect).c_str(), "-5 40 1024 768");
    // A rectangle that already fits is used here, since restoring the one above would move its x
    // from -5 to 0.
    EXPECT_EQ(restoredWindowGeometry(windowGeometryText(QRect(30, 40, 1024, 768)), 1920, 1080),
              QRect(30, 40, 1024, 768));
}

TEST(WindowSettings, CollapsedSectionEntries)
{
    struct Row {
        const char* entry;
        int tab;
        const char* title;
    } rows[] = {{"0 Advanced Light", 0, "Advanced Light"},
                {"1 Film Tone", 1, "Film Tone"},
                {"1 B+W Essentials", 1, "B+W Essentials"},
                {"x Basics", 0, "Basics"},
                {"1", 1, ""}};
    for (const Row& row : rows) {
        // Starting from -1 shows that the tab is really written, also for "x Basics", whose
        // unreadable number gives 0.
        int tab = -1;
        GrowString title;
        // The split is at the first space, so later spaces stay in the title; without a space the
        // title is empty.
        splitCollapsedSectionEntry(GrowString(row.entry), tab, title);
        EXPECT_EQ(tab, row.tab) << row.entry;
        EXPECT_STREQ(title.c_str(), row.title) << row.entry;
    }
    EXPECT_STREQ(collapsedSectionEntry(1, GrowString("Film Tone")).c_str(), "1 Film Tone");

    const GrowStringArray defaults = defaultCollapsedToolSections();
    const char* expected[] = {"0 Advanced Light", "0 Advanced Color", "0 Photographic", "0 Borders", "0 Utility",
                              "0 Masks"};
    // A wrong count must end the test here, because the loop indexes six entries.
    ASSERT_EQ(defaults.count, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(defaults[i].c_str(), expected[i]);
}

}  // namespace
