// Wires parts that a test made itself into a facade that was never
// initialised, the way Initialize and SetCurrentUser would, and takes them
// out again before the facade ends (the test owns them).
#pragma once
#include "TallyFacade.h"

class TallyTestAccess {
public:
  static void SetNames(TALLY& tally, const UtString& appName, const UtString& curriculumName) {
    tally.m_appName = appName;
    tally.m_curriculumName = curriculumName;
  }
  static void SetContentManager(TALLY& tally, ContentManager* manager) { tally.m_contentManager = manager; }
  static void SetCurrentUser(TALLY& tally, BFUser* user) { tally.m_currentUser = user; }
  static void Detach(TALLY& tally) {
    tally.m_contentManager = nullptr;
    tally.m_currentUser = nullptr;
  }
};
