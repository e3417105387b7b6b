// The keyword forms of the elevation and gas-oil contact commands in the workspace's table.
#include <gtest/gtest.h>

#include "workspace/EOSLab.h"

TEST(ElevationCommands, KeywordForms) {
  EOSLab lab;
  CmdKey* elevate = lab.findKeyword("ELEV");
  ASSERT_NE(elevate, nullptr);
  EXPECT_EQ(lab.findKeyword("ELEVATION"), elevate);
  EXPECT_EQ(lab.findKeyword("ascend"), lab.findKeyword("ASCENT"));
  EXPECT_EQ(lab.findKeyword("ASCEN"), elevate);
  EXPECT_EQ(lab.findKeyword("DESCENDING"), elevate);
  EXPECT_NE(lab.findKeyword("GOC"), nullptr);
  EXPECT_EQ(lab.findKeyword("GOCS"), nullptr);
  EXPECT_EQ(lab.findKeyword("ELE"), nullptr);
}
