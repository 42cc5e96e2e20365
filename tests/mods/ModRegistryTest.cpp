/*
 * Checks the registry that keeps one prototype of each effect and hands out working copies by
 * name. Prototypes go in through addPrototype, findPrototype returns the registered object itself,
 * and createInstance returns a new one that the caller owns. Lookup by name favours the latest
 * registration, so the order of adding matters. The second test runs real effects, masks and a
 * nested compound through clone and equals, on which such copies depend.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ModTestFakes.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModColorSelector.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/ImageModHueSelector.h"
#include "mods/ModRegistry.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace modfakes;

TEST(ModRegistryTest, HoldsPrototypesInOrderAndFindsTheLastOfAName)
{
    ModRegistry registry;
    auto* first = new TaggedMod("Exposure");
    auto* mask = new ConstMask(0.5f);
    auto* second = new TaggedMod("Exposure");
    // The version tells the two mods of the same name apart, so the instance made below shows
    // which prototype it came from.
    second->setVersion(2);
    registry.addPrototype(first);
    registry.addPrototype(mask);
    registry.addPrototype(new ImageModCompound("Tile"));
    registry.addPrototype(second);
    // A null prototype is ignored, which is why the count stays at 4 after five calls.
    registry.addPrototype(nullptr);

    ASSERT_EQ(registry.count(), 4);
    EXPECT_EQ(registry.prototypes().items[0], first);
    EXPECT_EQ(registry.prototypes().items[3], second);
    // addPrototype sets this mark; the mods were not created with it.
    for (int32_t i = 0; i < registry.count(); ++i)
        EXPECT_TRUE(registry.prototypes().items[i]->isPrototype);

    EXPECT_EQ(registry.findPrototype("Exposure"), second);
    EXPECT_EQ(registry.findPrototype("Fake Mask"), mask);
    EXPECT_EQ(registry.findPrototype("Unknown"), nullptr);
    EXPECT_EQ(registry.createInstance("Unknown"), nullptr);

    // The new mod belongs to the caller, so the unique_ptr frees it. It has version 2 because
    // TaggedMod's createInstance passes its version on.
    std::unique_ptr<ImageMod> instance(registry.createInstance("Exposure"));
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance.get(), second);
    EXPECT_EQ(instance->version, 2);
    EXPECT_FALSE(instance->isPrototype); // working instances are not prototypes

    // A copy of the pointer list, as the filter reader gets it, does not own anything.
    GrowArray<ImageMod*> handedOut = registry.prototypes();
    EXPECT_EQ(handedOut.count, 4);
}

TEST(ModRegistryTest, EveryRegisteredEffectClonesIntoAnEqualCopy)
{
    ModRegistry registry;
    registry.addPrototype(new ImageModExposure(1.0f));
    registry.addPrototype(new ImageModContrast(1.2f, 90.0f, 1));
    registry.addPrototype(new ImageModSaturation(1.0f, 1));
    registry.addPrototype(new ImageModBlur());
    registry.addPrototype(new ImageModColorSelector());
    registry.addPrototype(new ImageModGradientSelector());
    registry.addPrototype(new ImageModHueSelector());
    // The compound is given children so that cloning has to deal with nested mods as well as
    // parameters.
    auto* tile = new ImageModCompound("Tile");
    tile->children.push(new ImageModColorSelector());
    tile->children.push(new ImageModExposure(1.5f));
    registry.addPrototype(tile);

    for (int32_t i = 0; i < registry.count(); ++i) {
        const ImageMod* prototype = registry.prototypes().items[i];
        SCOPED_TRACE(prototype->name.c_str());
        // This holds only while the registered names are distinct, since a later entry of the same
        // name would be found instead.
        EXPECT_EQ(registry.findPrototype(prototype->name), prototype);
        std::unique_ptr<ImageMod> copy(prototype->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->name.c_str(), prototype->name.c_str());
        EXPECT_EQ(copy->version, prototype->version);
        EXPECT_EQ(copy->kind(), prototype->kind());
        EXPECT_EQ(copy->stage(), prototype->stage());
        EXPECT_EQ(copy->parameters.count, prototype->parameters.count);
        // Equality is checked from both sides, as each call runs on a different object and could
        // miss what only the other one has.
        EXPECT_TRUE(copy->equals(*prototype));
        EXPECT_TRUE(prototype->equals(*copy));
        // One changed flag must break equality; otherwise an equals that accepted everything would
        // pass the checks above.
        copy->enabled = false;
        EXPECT_FALSE(copy->equals(*prototype));
    }
    EXPECT_EQ(registry.findPrototype("Contrast")->version, 1);
}
