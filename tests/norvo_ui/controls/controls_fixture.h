#pragma once

#include <gtest/gtest.h>

#include "controls_support.h"
#include "norvo_ui/controls/norvo_motion.h"

namespace norvo::test {

/** Controls that stand at once in their final look (no motion), with the symbol font loaded. */
class StillControlsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        NorvoMotion::setEnabledForTesting(false);
        ASSERT_TRUE(loadSymbolFont());
    }
    void TearDown() override { NorvoMotion::setEnabledForTesting(true); }
};

} // namespace norvo::test
