// Every header of the engine in one translation unit (the list is made at configure time
// from the engine's folders): two headers that declare one name as different things, as a
// global list in the start-up globals and the media code's function once did, stop this
// file from building.

#include "AllEngineHeaders.h"

#include <gtest/gtest.h>

TEST(AllEngineHeaders, TheStartUpGlobalsAndTheOnePhotoPropertyListMeet)
{
    // The function is the one list; the globals of the same header set stay reachable.
    EXPECT_EQ(photoPropertyNames().count, 85);
    EXPECT_EQ(&photoPropertyNames(), &photoPropertyNames());
    EXPECT_STREQ(variationParameterName.c_str(), "Variation");
}
