// Channel groups by name: the master group for no name, a listed group, or
// a new one made on first use. Nodes live in the global heap, since a group
// made during a level outlives that level's heap.
#include "R0Memory.h"
#include "R0Sound.h"
#include "R0SoundInternal.h"

#include <cstring>

static R0SoundGroupNode* s_groups = nullptr;

R0SoundGroupNode* R0SoundGroupList() { return s_groups; }

void R0SoundGroupsRelease() {
  while (R0SoundGroupNode* node = s_groups) {
    s_groups = node->next;
    SkChannelGroupRelease(node->group);
    R0MemoryFreeToHeap(node, R0_HEAP_GLOBAL);
  }
}

static R0SoundGroupNode* findGroup(const char* name) {
  for (R0SoundGroupNode* node = s_groups; node; node = node->next)
    if (std::strcmp(node->name, name) == 0) return node;
  return nullptr;
}

SkChannelGroup* R0SoundGetGroup(const char* name) {
  SkSystem* kit = R0SoundKit();
  if (!kit) return nullptr;
  SkChannelGroup* group = nullptr;
  if (!name) return SkSystemGetMasterChannelGroup(kit, &group) == SK_OK ? group : nullptr;
  if (R0SoundGroupNode* node = findGroup(name)) return node->group;
  uint32_t length = uint32_t(std::strlen(name));
  auto* node = static_cast<R0SoundGroupNode*>(R0MemoryAllocFromHeap(sizeof(R0SoundGroupNode) + length, R0_HEAP_GLOBAL));
  if (!node) return nullptr;
  if (SkSystemCreateChannelGroup(kit, name, &group) != SK_OK) {
    R0MemoryFreeToHeap(node, R0_HEAP_GLOBAL);
    return nullptr;
  }
  std::memcpy(node->name, name, length + 1);
  node->group = group;
  node->next = nullptr;
  // Appended, so that the pause walks the groups in the order they came.
  R0SoundGroupNode** link = &s_groups;
  while (*link) link = &(*link)->next;
  *link = node;
  return group;
}

void R0SoundSetGroup(R0Sound* sound, const char* name) {
  if (!sound || !sound->kitChannel) return;
  if (SkChannelGroup* group = R0SoundGetGroup(name)) SkChannelSetChannelGroup(sound->kitChannel, group);
}

float R0SoundGetGroupVolume(const char* name) {
  float volume = 0.0f;
  SkChannelGroup* group = R0SoundGetGroup(name);
  if (group) SkChannelGroupGetVolume(group, &volume);
  return volume;
}

bool R0SoundSetGroupVolume(const char* name, float volume) {
  SkChannelGroup* group = R0SoundGetGroup(name);
  return group && SkChannelGroupSetVolume(group, volume) == SK_OK;
}

bool R0SoundOverrideGroupVolume(const char* name, float volume) {
  SkChannelGroup* group = R0SoundGetGroup(name);
  return group && SkChannelGroupOverrideVolume(group, volume) == SK_OK;
}
