// The smallest global archive a run of the program starts from: one level,
// both the start and the global level, with no files.
#pragma once
#include "ArcForms.h"
#include "RsLevelForms.h"

#include <gtest/gtest.h>

#include <string>

inline std::string SqStartArchive() {
  ArcBytes archive;
  std::string error;
  EXPECT_TRUE(ArcBuild(ArcMakeCat({ArcLevelTable({ArcLevelEntry(RS_LEVEL_START | RS_LEVEL_GLOBAL)})}), &archive,
                       nullptr, &error))
      << error;
  return std::string(archive.begin(), archive.end());
}
