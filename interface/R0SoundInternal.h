// What the sound layer's files share: the kit system and the named groups.
#pragma once
#include "SkKit.h"

SkSystem* R0SoundKit();  // null while the system is not started

// A named group, kept in the global heap: groups live until the system stops.
struct R0SoundGroupNode {
  R0SoundGroupNode* next;
  SkChannelGroup* group;
  char name[1];  // the rest follows the node
};
R0SoundGroupNode* R0SoundGroupList();
void              R0SoundGroupsRelease();
