// The help box sizes itself to its texts: 350 wide, the title over the body with the
// margins between them, the frame behind both as tall as the box.

#include <QLabel>

#include <gtest/gtest.h>

#include "desktop_only/DMToolTipBox.h"

TEST(DMToolTipBox, PlacesItsTextsInsideTheMarginsAndSizesTheFrame)
{
    const struct {
        const char* title;
        const char* body;
    } rows[] = {{"", "Only a body"}, {"Title", "And a body under it"}, {"Only a title", ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.title) + "|" + row.body);
        QWidget owner;
        auto* box = new DMToolTipBox(&owner);
        EXPECT_TRUE(box->isHidden()) << "the owner shows it";
        box->setText(GrowString(row.title), GrowString(row.body));
        owner.show();
        box->show();

        const bool hasTitle = *row.title != 0, hasBody = *row.body != 0;
        EXPECT_EQ(box->width(), 350);
        EXPECT_EQ(box->titleLabel()->isVisible(), hasTitle);
        EXPECT_EQ(box->bodyLabel()->isVisible(), hasBody);
        int y = 10;
        if (hasTitle) {
            y += 10;
            EXPECT_EQ(box->titleLabel()->pos(), QPoint(10, y));
            EXPECT_EQ(box->titleLabel()->width(), 330);
            y += box->titleLabel()->height();
        }
        if (hasBody) {
            y += 10;  // a margin after a title; without one, the padding (20) less the margin
            EXPECT_EQ(box->bodyLabel()->pos(), QPoint(10, y));
            EXPECT_EQ(box->bodyLabel()->width(), 330);
            EXPECT_EQ(box->bodyLabel()->text().toStdString(), row.body);
            y += box->bodyLabel()->height();
        }
        y += 20;
        EXPECT_EQ(box->height(), y);
        EXPECT_EQ(box->backgroundLabel()->geometry(), QRect(0, 0, 350, y));

        box->hide();
        EXPECT_FALSE(box->titleLabel()->isVisibleTo(box));
        EXPECT_FALSE(box->bodyLabel()->isVisibleTo(box));
    }
}
