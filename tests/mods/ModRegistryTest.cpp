#include <gtest/gtest.h>

#include <memory>

#include "ModTestFakes.h"
#include "mods/ImageModCompound.h"
#include "mods/ModRegistry.h"

using namespace modfakes;

TEST(ModRegistryTest, HoldsPrototypesInOrderAndFindsTheLastOfAName)
{
    ModRegistry registry;
    auto* first = new TaggedMod("Exposure");
    auto* mask = new ConstMask(0.5f);
    auto* second = new TaggedMod("Exposure");
    second->setVersion(2);
    registry.addPrototype(first);
    registry.addPrototype(mask);
    registry.addPrototype(new ImageModCompound("Tile"));
    registry.addPrototype(second);
    registry.addPrototype(nullptr);

    ASSERT_EQ(registry.count(), 4);
    EXPECT_EQ(registry.prototypes().items[0], first);
    EXPECT_EQ(registry.prototypes().items[3], second);
    for (int32_t i = 0; i < registry.count(); ++i)
        EXPECT_TRUE(registry.prototypes().items[i]->isPrototype);

    EXPECT_EQ(registry.findPrototype("Exposure"), second);
    EXPECT_EQ(registry.findPrototype("Fake Mask"), mask);
    EXPECT_EQ(registry.findPrototype("Unknown"), nullptr);
    EXPECT_EQ(registry.createInstance("Unknown"), nullptr);

    std::unique_ptr<ImageMod> instance(registry.createInstance("Exposure"));
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance.get(), second);
    EXPECT_EQ(instance->version, 2);
    EXPECT_FALSE(instance->isPrototype); // working instances are not prototypes

    // A copy of the pointer list, as the filter reader gets it, does not own anything.
    GrowArray<ImageMod*> handedOut = registry.prototypes();
    EXPECT_EQ(handedOut.count, 4);
}
