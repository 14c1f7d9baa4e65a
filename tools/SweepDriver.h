// The sweep of mutated inputs: each reader of outside input is one row, a
// name, a few valid inputs made by the project's own writers and a function
// that puts one input through the reader and what the program does next
// with it. The driver mutates the valid inputs with a seeded generator,
// places each copy so that its last byte touches a page that cannot be
// read, catches access faults and hangs, and checks the heaps after each.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

typedef std::vector<uint8_t> SweepBytes;

enum SweepOutcome { SWEEP_ACCEPTED, SWEEP_REFUSED, SWEEP_FAILED };

// What a row's run function reports beyond its outcome: why it failed. The
// text is held in place: whatever a run allocates goes with the level heap.
struct SweepResult {
  SweepOutcome outcome;
  char why[160];
};
inline SweepResult SweepAccepted() { return {SWEEP_ACCEPTED, {}}; }
inline SweepResult SweepRefused() { return {SWEEP_REFUSED, {}}; }
inline SweepResult SweepFailed(const std::string& why) {
  SweepResult result = {SWEEP_FAILED, {}};
  snprintf(result.why, sizeof result.why, "%s", why.c_str());
  return result;
}

struct SweepFormat {
  const char* name;
  // The valid inputs every mutation starts from (called once).
  void (*seeds)(std::vector<SweepBytes>* out);
  // One input of size bytes; the bytes lie before a no-access page and may
  // be changed by a reader that converts in place.
  SweepResult (*run)(uint8_t* data, uint32_t size);
  // Readers that convert in place: a refused input must be left as it was.
  bool inPlace;
  // Readers whose blocks belong to the level heap and go with it at a level
  // change: the heap is reset after each input instead of counted.
  bool levelHeap = false;
  // Inputs that may run for ever (scripts) are stopped after this many
  // milliseconds and counted as accepted; 0 for none.
  uint32_t budgetMs = 0;
  // Readers of files: each input is written to a file first, which costs
  // far more than the reading, so these run a twentieth of the count.
  bool fromFile = false;
  // Blobs are loaded at 4-byte boundaries and their readers refuse others:
  // such inputs start at one, ending up to 3 bytes before the guard page.
  bool aligned = false;
  // Called once before the row's first input (its seeds, a sweep or a
  // replay): rows that need the device start it here, outside any input's
  // heap checks.
  void (*prepare)() = nullptr;
};

// The rows, one per reader; each group of rows lives in a file of its own.
void SweepAddCoreFormats(std::vector<SweepFormat>* rows);
void SweepAddBlobFormats(std::vector<SweepFormat>* rows);
void SweepAddRenderFormats(std::vector<SweepFormat>* rows);
void SweepAddEngineFormats(std::vector<SweepFormat>* rows);
void SweepAddScriptFormats(std::vector<SweepFormat>* rows);
void SweepAddLearningFormats(std::vector<SweepFormat>* rows);
void SweepAddSoundFormats(std::vector<SweepFormat>* rows);
void SweepAddGraphicsFormats(std::vector<SweepFormat>* rows);
void SweepAddDeviceFormats(std::vector<SweepFormat>* rows);

// The sweep's Direct3D device, in a hidden window of its own, started once
// in the global heap by the first row that needs it; the texture table
// starts with it. SweepHasDevice is false when none could be made.
void SweepStartDevice();
bool SweepHasDevice();
// A prepared texture block loaded into the texture table as a level loads
// it, every level of every texture read back whole, then unloaded and the
// level's rows freed: the table must hold what it held before.
SweepResult SweepRunTexturesOnDevice(uint8_t* block);

struct RsFormRegRow;
struct RsResourceHandle;
class RsManager;
// How a row of archives reads one: the forms it knows beyond the built-in
// registry, the form types looked up once it is read, and what is done with
// each entry found (none: its bytes are read).
struct SweepArchiveReading {
  std::vector<const char*> types;
  RsFormRegRow* moreRows = nullptr;
  uint32_t moreCount = 0;
  void (*use)(RsResourceHandle* handle) = nullptr;
  // What a level's activation does with the archive once it is read.
  void (*activate)(RsManager* manager) = nullptr;
};
// An archive read by a resource manager whose pools lie in the level heap,
// every entry of the types looked up and given back, the manager let go.
SweepResult SweepRunArchive(uint8_t* data, uint32_t size, const SweepArchiveReading& reading);

// A folder of the sweep's own for readers that read files (made at start,
// emptied at the end).
const std::string& SweepScratchFolder();
// A whole file's bytes; none when it cannot be read.
SweepBytes SweepReadFile(const std::string& path);
// Writes bytes to a file in the scratch folder; its full path.
std::string SweepWriteScratch(const char* name, const uint8_t* data, uint32_t size);
