/*
 * Checks a time held as a count over a scale: its default, its conversion to seconds, and its
 * copying through Qt's meta type system.
 */
#include "media/VideoLoaderSaverTime.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

TEST(VideoLoaderSaverTimeTest, NewTimeIsZeroAtThirtyThousand)
{
    const VideoLoaderSaverTime t;
    EXPECT_EQ(t.count, 0u);
    EXPECT_EQ(t.scale, 30000);
    EXPECT_EQ(t.seconds(), 0.0);
    EXPECT_DOUBLE_EQ((VideoLoaderSaverTime{30030, 30000}).seconds(), 1.001);
    // A zero scale gives 0 seconds instead of a division by zero.
    EXPECT_EQ((VideoLoaderSaverTime{5, 0}).seconds(), 0.0);
}

TEST(VideoLoaderSaverTimeTest, RegistersAsAQueueableMetaTypeByName)
{
    const int id = registerVideoLoaderSaverTimeType();
    // Registering twice is harmless: the second call returns the same id.
    EXPECT_EQ(registerVideoLoaderSaverTimeType(), id);
    EXPECT_EQ(QMetaType::type("VideoLoaderSaverTime"), id);
    const QVariant value = QVariant::fromValue(VideoLoaderSaverTime{1000003, 299999});
    // A QVariant made from the type carries that id too.
    EXPECT_EQ(value.userType(), id);
    // Queued signals copy the value through the meta type's constructor.
    void* copy = QMetaType::create(id, value.constData());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<VideoLoaderSaverTime*>(copy)->count, 1000003u);
    EXPECT_EQ(static_cast<VideoLoaderSaverTime*>(copy)->scale, 299999);
    QMetaType::destroy(id, copy);
}

} // namespace
