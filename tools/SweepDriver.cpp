// The sweep's driver: seeded mutations of each row's valid inputs, the
// guard page behind every input, fault, abort and hang catching, and the
// heaps' checks after each input.
#include "SweepDriver.h"

#include "R0Memory.h"

#include <windows.h>

#include <malloc.h>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// A 64-bit linear congruential generator: the same seed gives the same sweep.
struct SweepRng {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  }
  uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

constexpr uint32_t kRegionSize = 4u << 20;  // the largest input, with room for grown copies
constexpr uint32_t kMaxInput = kRegionSize - 4096;
constexpr DWORD kHangMs = 30000;            // one input, in the emulated machine

uint8_t* g_guardPage;  // the first byte that cannot be read
DWORD g_mainThread;
HANDLE g_mainHandle;
volatile LONG g_stopped;
jmp_buf g_recover;
volatile LONG g_armed;
char g_faultText[160];

// What is being run, for the hang guard and the reports.
const SweepFormat* g_format;
const SweepBytes* g_input;
std::string g_what;
std::string g_saveFolder = "sweep-failures";
volatile DWORD g_inputStart;
volatile LONG g_running;  // an input is being run since g_inputStart

std::string SaveInput(const SweepFormat& format, const std::string& tag, const SweepBytes& bytes) {
  CreateDirectoryA(g_saveFolder.c_str(), nullptr);
  std::string path = g_saveFolder + "\\" + format.name + "-" + tag + ".bin";
  if (FILE* file = fopen(path.c_str(), "wb")) {
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  return path;
}

void Recover(const char* text) {
  snprintf(g_faultText, sizeof g_faultText, "%s", text);
  g_armed = 0;
  longjmp(g_recover, 1);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  if (!g_armed || GetCurrentThreadId() != g_mainThread) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  char text[160];
  switch (record->ExceptionCode) {
  case EXCEPTION_ACCESS_VIOLATION:
    snprintf(text, sizeof text, "access fault (%s 0x%08lx at code 0x%08lx, guard page at 0x%08lx)",
             record->ExceptionInformation[0] ? "write" : "read", (unsigned long)record->ExceptionInformation[1],
             (unsigned long)(uintptr_t)record->ExceptionAddress, (unsigned long)(uintptr_t)g_guardPage);
    break;
  case EXCEPTION_INT_DIVIDE_BY_ZERO: snprintf(text, sizeof text, "integer division by zero"); break;
  case EXCEPTION_INT_OVERFLOW: snprintf(text, sizeof text, "integer overflow trap"); break;
  case EXCEPTION_ILLEGAL_INSTRUCTION:
  case EXCEPTION_PRIV_INSTRUCTION: snprintf(text, sizeof text, "illegal instruction"); break;
  case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: snprintf(text, sizeof text, "bounds exceeded"); break;
  case EXCEPTION_STACK_OVERFLOW:
    // No stack is left to go on with: report and end.
    fprintf(stdout, "FAILED %s %s: stack overflow; input saved as %s\n", g_format->name, g_what.c_str(),
            SaveInput(*g_format, "stack", *g_input).c_str());
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_CONTINUE_SEARCH;
  default: return EXCEPTION_CONTINUE_SEARCH;
  }
  Recover(text);
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
  signal(SIGABRT, OnAbort);
  if (g_armed) Recover("abort (a failed assertion)");
}

void OnMemoryFatal() {
  if (g_armed) Recover("the heap's fatal error (a bad or twice-freed block, or a request no heap serves)");
}

// Where a run that used up its budget is sent: back to the sweep, as
// after a fault, but counted as accepted.
void BudgetStop() {
  g_armed = 0;
  longjmp(g_recover, 2);
}

// Sends the main thread to BudgetStop, as if it had called it.
void StopMainThread() {
  if (SuspendThread(g_mainHandle) == DWORD(-1)) return;
  CONTEXT context;
  context.ContextFlags = CONTEXT_CONTROL;
  if (g_armed && GetThreadContext(g_mainHandle, &context)) {
    context.Esp = ((context.Esp - 256) & ~DWORD(15)) - 4;
    context.Eip = DWORD(uintptr_t(&BudgetStop));
    g_stopped = 1;
    SetThreadContext(g_mainHandle, &context);
  }
  ResumeThread(g_mainHandle);
}

// Ends the process when one input runs too long: a thread cannot be taken
// back from a reader that loops, so the input is saved and the sweep stops.
DWORD WINAPI HangGuard(void*) {
  for (;;) {
    Sleep(50);
    if (!g_running) continue;
    DWORD elapsed = GetTickCount() - g_inputStart;
    if (elapsed > 0x80000000u) continue;  // read while the start was being set
    if (g_format->budgetMs && !g_stopped && elapsed > g_format->budgetMs) StopMainThread();
    if (elapsed > kHangMs) {
      fprintf(stdout, "FAILED %s %s: no end after %lu ms; input saved as %s\n", g_format->name, g_what.c_str(),
              (unsigned long)kHangMs, SaveInput(*g_format, "hang", *g_input).c_str());
      fflush(stdout);
      TerminateProcess(GetCurrentProcess(), 4);
    }
  }
}

void PutBytes(SweepBytes& bytes, uint32_t at, uint32_t value, int width, bool big) {
  for (int i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * (big ? width - 1 - i : i)));
}

// One mutation of the kinds the sweep applies; a description is appended.
void Mutate(SweepBytes& bytes, SweepRng& rng, std::string* what) {
  char text[96];
  uint32_t n = uint32_t(bytes.size());
  uint32_t kind = rng.Below(8);
  if (n == 0) kind = 5;
  switch (kind) {
  case 0: {
    uint32_t at = rng.Below(n), bit = rng.Below(8);
    bytes[at] ^= uint8_t(1u << bit);
    snprintf(text, sizeof text, "flip @%u bit %u", at, bit);
    break;
  }
  case 1: {
    static const uint8_t values[] = {0x00, 0x7F, 0x80, 0xFF};
    uint32_t at = rng.Below(n);
    bytes[at] = values[rng.Below(4)];
    snprintf(text, sizeof text, "byte @%u = 0x%02X", at, bytes[at]);
    break;
  }
  case 2:
  case 3: {
    int width = kind == 2 ? 2 : 4;
    if (n < uint32_t(width)) {
      snprintf(text, sizeof text, "nothing");
      break;
    }
    const uint32_t values[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, n};
    uint32_t at = rng.Below(n / width) * width;
    uint32_t value = values[rng.Below(6)];
    if (width == 2 && (value == 0x7FFFFFFFu || value == 0x80000000u)) value >>= 16;
    bool big = rng.Below(2);
    PutBytes(bytes, at, value, width, big);
    snprintf(text, sizeof text, "u%d @%u = 0x%X %s", width * 8, at, value, big ? "BE" : "LE");
    break;
  }
  case 4: {
    uint32_t length = rng.Below(n);
    bytes.resize(length);
    snprintf(text, sizeof text, "cut to %u", length);
    break;
  }
  case 5: {
    uint32_t at = rng.Below(n + 1), length = 1 + rng.Below(64);
    if (at + length > n) length = n - at;
    if (n + length > kMaxInput / 2) length = 0;
    bytes.insert(bytes.begin() + at, bytes.begin() + at, bytes.begin() + at + length);
    snprintf(text, sizeof text, "repeat %u @%u", length, at);
    break;
  }
  case 6: {
    uint32_t at = rng.Below(n), length = 1 + rng.Below(64);
    if (at + length > n) length = n - at;
    bytes.erase(bytes.begin() + at, bytes.begin() + at + length);
    snprintf(text, sizeof text, "drop %u @%u", length, at);
    break;
  }
  default: {
    int width = rng.Below(2) ? 4 : 2;
    if (n < uint32_t(width)) {
      snprintf(text, sizeof text, "nothing");
      break;
    }
    uint32_t at = rng.Below(n / width) * width;
    std::swap(bytes[at], bytes[at + width - 1]);
    if (width == 4) std::swap(bytes[at + 1], bytes[at + 2]);
    snprintf(text, sizeof text, "swap u%d @%u", width * 8, at);
    break;
  }
  }
  if (!what->empty()) *what += ", ";
  *what += text;
}

struct Tally {
  uint32_t tried = 0, refused = 0, accepted = 0, failed = 0;
};

uint32_t BlocksIn(R0HeapID heap) {
  R0HeapStats stats;
  R0MemoryGetHeapStats(heap, &stats);
  return stats.blocksInUse;
}

// Runs one input through a row with every check; the failure text, or empty.
SweepResult RunOne(const SweepFormat& format, const SweepBytes& input) {
  uint8_t* data = g_guardPage - input.size();
  if (format.aligned) data = reinterpret_cast<uint8_t*>(uintptr_t(data) & ~uintptr_t(3));
  if (!input.empty()) memcpy(data, input.data(), input.size());
  uint32_t globalBefore = BlocksIn(R0_HEAP_GLOBAL);
  R0MemoryResetHeap(R0_HEAP_LEVEL2);
  R0HeapID savedHeap = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_LEVEL2);
  g_input = &input;
  g_stopped = 0;
  g_inputStart = GetTickCount();
  g_running = 1;
  SweepResult result;
  int jumped = setjmp(g_recover);
  if (jumped == 0) {
    g_armed = 1;
    result = format.run(data, uint32_t(input.size()));
    g_armed = 0;
  } else if (jumped == 2) {
    // Stopped at the end of its budget: what it held goes with the level heap.
    g_running = 0;
    R0MemorySetHeapID(savedHeap);
    R0MemoryResetHeap(R0_HEAP_LEVEL2);
    return SweepAccepted();
  } else {
    result = SweepFailed(g_faultText);
  }
  g_running = 0;
  R0MemorySetHeapID(savedHeap);
  if (result.outcome == SWEEP_FAILED) {
    R0MemoryResetHeap(R0_HEAP_LEVEL2);
    return result;
  }
  if (format.inPlace && result.outcome == SWEEP_REFUSED && !input.empty() &&
      memcmp(data, input.data(), input.size()) != 0)
    return SweepFailed("refused, but the input was changed");
  if (uint32_t left = format.levelHeap ? 0 : BlocksIn(R0_HEAP_LEVEL2))
    result = SweepFailed(std::to_string(left) + " blocks left in the level heap");
  else if (BlocksIn(R0_HEAP_GLOBAL) != globalBefore)
    result = SweepFailed("the global heap holds " + std::to_string(int(BlocksIn(R0_HEAP_GLOBAL) - globalBefore)) +
                         " blocks more");
  else if (_heapchk() != _HEAPOK)
    result = SweepFailed("the C library's heap check fails");
  R0MemoryResetHeap(R0_HEAP_LEVEL2);
  return result;
}

void Setup() {
  static bool done;
  if (done) return;
  done = true;
  R0SystemMemoryInit();
  // Named now, in the global heap: first named by a reader of files in a
  // replay, its text would go with the level heap.
  SweepScratchFolder();
  uint8_t* region = static_cast<uint8_t*>(VirtualAlloc(nullptr, kRegionSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  DWORD old;
  g_guardPage = region + kRegionSize - 4096;
  VirtualProtect(g_guardPage, 4096, PAGE_NOACCESS, &old);
  g_mainThread = GetCurrentThreadId();
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_mainHandle, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  AddVectoredExceptionHandler(1, OnException);
  signal(SIGABRT, OnAbort);
  R0MemorySetFatalHook(OnMemoryFatal);
  CreateThread(nullptr, 0, HangGuard, nullptr, 0, nullptr);
}

std::vector<SweepFormat> AllRows() {
  std::vector<SweepFormat> rows;
  SweepAddCoreFormats(&rows);
  SweepAddBlobFormats(&rows);
  SweepAddRenderFormats(&rows);
  SweepAddEngineFormats(&rows);
  SweepAddScriptFormats(&rows);
  SweepAddLearningFormats(&rows);
  SweepAddSoundFormats(&rows);
  SweepAddGraphicsFormats(&rows);
  SweepAddDeviceFormats(&rows);
  return rows;
}

bool Wanted(const SweepFormat& format, const std::vector<std::string>& only) {
  if (only.empty()) return true;
  for (const std::string& name : only)
    if (name == format.name) return true;
  return false;
}

}  // namespace

const std::string& SweepScratchFolder() {
  static std::string folder = [] {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + "sqfuzz-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
  }();
  return folder;
}

SweepBytes SweepReadFile(const std::string& path) {
  SweepBytes bytes;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    int c;
    while ((c = fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
    fclose(file);
  }
  return bytes;
}

std::string SweepWriteScratch(const char* name, const uint8_t* data, uint32_t size) {
  std::string path = SweepScratchFolder() + "\\" + name;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  if (file != INVALID_HANDLE_VALUE) {
    if (size) WriteFile(file, data, size, &written, nullptr);
    CloseHandle(file);
  }
  return path;
}

void SweepSetSaveFolder(const std::string& folder) { g_saveFolder = folder; }

std::vector<std::string> SweepFormatNames() {
  std::vector<std::string> names;
  for (const SweepFormat& format : AllRows()) names.push_back(format.name);
  return names;
}

// Sweeps count inputs per row (all rows, or those only names); the number
// of failures.
int SweepRun(uint32_t count, uint32_t seed, const std::vector<std::string>& only) {
  Setup();
  std::vector<SweepFormat> rows = AllRows();
  Tally total;
  std::string summary;
  for (const SweepFormat& format : rows) {
    if (!Wanted(format, only)) continue;
    g_format = &format;
    if (format.prepare) format.prepare();
    std::vector<SweepBytes> seeds;
    format.seeds(&seeds);
    Tally tally;
    DWORD began = GetTickCount();
    // The valid inputs first, once in the global heap: their first use may
    // fill caches (paths, tables) that must outlive the level heap's resets.
    for (const SweepBytes& warm : seeds) {
      SweepBytes copy = warm;
      R0MemorySetHeapID(R0_HEAP_GLOBAL);
      format.run(copy.data(), uint32_t(copy.size()));
    }
    // Then each must be accepted with every check.
    for (size_t i = 0; i < seeds.size(); ++i) {
      g_what = "valid input " + std::to_string(i);
      SweepResult result = RunOne(format, seeds[i]);
      if (result.outcome != SWEEP_ACCEPTED) {
        printf("FAILED %s %s (%u bytes): %s\n", format.name, g_what.c_str(), unsigned(seeds[i].size()),
               result.outcome == SWEEP_REFUSED ? "refused" : result.why);
        ++tally.failed;
      }
    }
    SweepRng rng{(uint64_t(seed) << 32) ^ uint64_t(std::hash<std::string>()(format.name))};
    uint32_t inputs = format.fromFile ? (count + 19) / 20 : count;
    for (uint32_t i = 0; i < inputs && !tally.failed && !seeds.empty(); ++i) {
      uint32_t pick = rng.Below(uint32_t(seeds.size()));
      SweepBytes input = seeds[pick];
      g_what = "seed " + std::to_string(seed) + " input " + std::to_string(i) + " (valid input " +
               std::to_string(pick) + ": ";
      std::string mutations;
      uint32_t times = rng.Below(4) == 0 ? 2 + rng.Below(3) : 1;
      for (uint32_t m = 0; m < times; ++m) Mutate(input, rng, &mutations);
      g_what += mutations + ")";
      ++tally.tried;
      SweepResult result = RunOne(format, input);
      if (result.outcome == SWEEP_ACCEPTED) ++tally.accepted;
      if (result.outcome == SWEEP_REFUSED) ++tally.refused;
      if (result.outcome == SWEEP_FAILED) {
        ++tally.failed;
        std::string path = SaveInput(format, std::to_string(seed) + "-" + std::to_string(i), input);
        printf("FAILED %s %s: %s; input saved as %s\n", format.name, g_what.c_str(), result.why,
               path.c_str());
      }
    }
    char line[200];
    snprintf(line, sizeof line, "%-18s %8u tried %8u refused %8u accepted %4u failed  %.1f s\n", format.name,
             tally.tried, tally.refused, tally.accepted, tally.failed, (GetTickCount() - began) / 1000.0);
    fputs(line, stdout);
    fflush(stdout);
    summary += line;
    total.tried += tally.tried;
    total.refused += tally.refused;
    total.accepted += tally.accepted;
    total.failed += tally.failed;
  }
  printf("summary:\n%s%-18s %8u tried %8u refused %8u accepted %4u failed\n", summary.c_str(), "all", total.tried,
         total.refused, total.accepted, total.failed);
  return int(total.failed);
}

// Puts one file through a row, as the sweep does; true when nothing failed.
static bool ReplayOne(const SweepFormat& format, const std::string& path) {
  g_format = &format;
  if (format.prepare) format.prepare();
  SweepBytes bytes = SweepReadFile(path);
  g_what = path;
  SweepResult result = RunOne(format, bytes);
  const char* outcome = result.outcome == SWEEP_ACCEPTED ? "accepted" : result.outcome == SWEEP_REFUSED ? "refused" : "FAILED";
  printf("%s %s: %s%s%s\n", format.name, path.c_str(), outcome, !result.why[0] ? "" : ": ", result.why);
  return result.outcome != SWEEP_FAILED;
}

// Puts files through one row; the number of failures.
int SweepReplay(const std::string& formatName, const std::vector<std::string>& files) {
  Setup();
  for (const SweepFormat& format : AllRows()) {
    if (formatName != format.name) continue;
    int failed = 0;
    for (const std::string& path : files) failed += !ReplayOne(format, path);
    return failed;
  }
  printf("no format %s\n", formatName.c_str());
  return 1;
}

// Puts every FOLDER\<reader>\*.bin through its reader; the number of failures.
int SweepReplayFolder(const std::string& folder) {
  Setup();
  int failed = 0;
  for (const SweepFormat& format : AllRows()) {
    std::string inputs = folder + "\\" + format.name;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((inputs + "\\*.bin").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do failed += !ReplayOne(format, inputs + "\\" + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  return failed;
}
