// Level changes: a level of 5,000 object instances loaded from its archive
// and activated ten times, the slots and heaps alternating; against making
// the same 5,000 objects by hand (the same classes from the same records)
// and queueing them, so that the figure shows what loading, conversion and
// the resource manager's bookkeeping cost. Each side drops the objects of
// its previous round as a level change drops the previous level. The
// figures are the medians of the changes and of the rounds.
#include "ArcForms.h"
#include "EvEventManager.h"
#include "ObBase.h"
#include "ObPosition.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0MultiByte.h"
#include "R0Time.h"
#include "RsEngineManager.h"
#include "RsObjectRecords.h"
#include "RsResourceManager.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kInstances = 5000;
constexpr int kChanges = 10;

RsLevelRecord g_registry[] = {
    {0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {1, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {2, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

std::string programPath(const char* extension) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path, n);
  return full.substr(0, full.rfind('.')) + extension;
}

bool writeFile(const std::string& path, const ArcChunk& top) {
  ArcBytes bytes;
  std::string error;
  if (!ArcBuild(top, &bytes, nullptr, &error)) return false;
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

// Every tenth instance hangs under the one before it; the rest are queued.
bool writeArchives(const std::string& folder) {
  std::vector<ArcInstance> instances;
  for (uint32_t i = 0; i < kInstances; ++i) {
    ArcInstance instance{0x40000000 + (i % 2), 1000 + i};
    if (i % 10 == 9) {
      instance.flags = 1;
      instance.parentId = 1000 + i - 1;
    }
    instances.push_back(instance);
  }
  ArcChunk block = ArcMakeBlock("InFm", false, 8, ArcInstanceBlock(instances));
  block.version = ArcVersion(1, 0);
  ArcChunk levels = ArcLevelTable({ArcLevelEntry(2), ArcLevelEntry(1, {"Bench.bfr"}), ArcLevelEntry(0, {"Bench.bfr"})});
  return writeFile(folder + "\\Bench.bfr", ArcMakeCat({block})) &&
         writeFile(folder + "\\BFResource.bfr", ArcMakeCat({levels}));
}

double msSince(uint64_t start) { return double(R0TimeGetMicroseconds() - start) / 1000.0; }

// Sorts the figures in place: fixed arrays, for the heap id changes with
// every level and the level heaps are reset under the program's feet.
double median(double* values, int count) {
  std::sort(values, values + count);
  return values[count / 2];
}

}  // namespace

int main() {
  R0SystemMemoryInit();
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "sqlevelbench";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string ini = programPath(".ini");
  WritePrivateProfileStringA("R0Loc", "ResourcePath", folder.c_str(), ini.c_str());
  if (!R0InitMultiByte() || !R0LocationsStaticInit() || !writeArchives(folder)) {
    printf("LevelBench: cannot set up the resource folder %s\n", folder.c_str());
    return 1;
  }
  if (RsResourceManager::Init(g_registry, 3, 0) != 0 || RsResourceManager::LoadGlobalResourceFile("BFResource.bfr") != 0) {
    printf("LevelBench: the global archive does not load\n");
    return 1;
  }

  double changes[kChanges];
  uint32_t objects = 0;
  for (int i = 0; i < kChanges; ++i) {
    uint16_t level = uint16_t(1 + i % 2);
    uint64_t start = R0TimeGetMicroseconds();
    int result = RsResourceManager::LoadLevel(level, nullptr);
    if (result >= 0) result = RsResourceManager::ReinitializeManagers(level);
    changes[i] = msSince(start);
    if (result < 0) {
      printf("LevelBench: level %u failed (%d)\n", unsigned(level), result);
      return 1;
    }
    objects = uint32_t(RsLevelGetActiveSlot()->objects.Count());
  }

  // The level goes before its heap does.
  RsResourceManager::UnloadActiveLevel();
  EvEventManager::ResetLevel();
  R0HeapID previous = RsLevelGetActiveHeap();

  // By hand: the same objects made, numbered in a map and queued, each
  // round in the other level heap after the previous round's objects, map,
  // queue and heap went.
  RsObjectRecord* records[2] = {RsGetBuiltInObject(0), RsGetBuiltInObject(1)};
  std::map<uint32_t, ObBase*> map;
  double byHand[kChanges];
  for (int i = 0; i < kChanges; ++i) {
    R0HeapID heap = i % 2 ? R0_HEAP_LEVEL1 : R0_HEAP_LEVEL2;
    uint64_t start = R0TimeGetMicroseconds();
    map.clear();
    EvEventManager::ResetLevel();
    R0MemoryResetHeap(previous);
    R0MemorySetHeapID(heap);
    EvEventManager::SetupLevel();
    for (uint32_t n = 0; n < kInstances; ++n) {
      RsObjectRecord* record = records[n % 2];
      ObBase* object = n % 2 ? new ObPosition(0x40000001, record, record + 1, nullptr, nullptr)
                             : new ObBase(0x40000000, record, record + 1, nullptr, nullptr);
      if (!object) return 1;
      map.emplace(1000 + n, object);
      if (n % 10 == 9) map[1000 + n - 1]->AddChild(object);
      else EvEventManager::ActivateObject(object);
    }
    byHand[i] = msSince(start);
    previous = heap;
  }
  map.clear();

  printf("LevelBench: a level of %u instances (%u objects made), %d changes\n", kInstances, objects, kChanges);
  printf("  load and activate (RsResourceManager):   %8.3f ms a change\n", median(changes, kChanges));
  printf("  the objects made and queued by hand:    %8.3f ms a round\n", median(byHand, kChanges));
  printf("  ratio: %.2f\n", median(changes, kChanges) / median(byHand, kChanges));
  DeleteFileA((folder + "\\Bench.bfr").c_str());
  DeleteFileA((folder + "\\BFResource.bfr").c_str());
  RemoveDirectoryA(folder.c_str());
  DeleteFileA(ini.c_str());
  return 0;
}
