#include "processor/ParamTable.h"
#include "dsp/Module.h"

#include <gtest/gtest.h>

TEST (ParamTable, Has143Rows)
{
    EXPECT_EQ (veltra::getParamSpecs().size(), 143u);
}
