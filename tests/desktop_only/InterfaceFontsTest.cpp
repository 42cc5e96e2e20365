// The bundled fonts: the family the sheets name resolves to Vera on this platform.

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

#include "desktop_only/InterfaceFonts.h"
#include "desktop_only/StyleSheets.h"

TEST(InterfaceFonts, TheSheetsFamilyIsDrawnWithTheBundledVera)
{
    ASSERT_TRUE(loadInterfaceFonts());  // the test main has loaded them; again is harmless
    EXPECT_EQ(QFontInfo(QFont("Segoe UI", 12)).family(), QString("Bitstream Vera Sans"));
    QFont bold("Segoe UI", 12);
    bold.setBold(true);
    EXPECT_TRUE(QFontInfo(bold).bold());

    QWidget holder;
    applyStyleSheet(&holder, baseStyleSheet());
    auto* label = new QLabel("Text", &holder);
    label->ensurePolished();
    EXPECT_EQ(QFontInfo(label->font()).family(), QString("Bitstream Vera Sans"));
    EXPECT_EQ(label->font().pixelSize(), 12);
}
