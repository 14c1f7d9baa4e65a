// The library's memory hooks and its tracked allocator. A tracked block is
// laid out as [pad 4][guard 4][user size][guard 4], so that the user block
// keeps malloc's 8-byte alignment.
#include "PR_Memory.h"

#include "PR_Error.h"
#include "PR_Hardware.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Two separate allocators live here. The PR_MemAlloc family goes through replaceable hooks and
// keeps no records, while PR_malloc and PR_free use the runtime directly and, with tracking on,
// maintain a list of records and running totals in s_mem. PR_InitializeMemory must run before the
// first tracked allocation, and PR_ReportMemoryLeaks closes the session by freeing what is left. A
// block must be freed under the same tracking setting it was made with, since a tracked user
// address isn't the one calloc returned.
static void* DefaultAlloc(uint32_t size) { return malloc(size); }
static void  DefaultFree(void* block) { free(block); }

static PR_AllocProc s_alloc = DefaultAlloc;
static PR_FreeProc  s_free = DefaultFree;

void PR_SetMemoryFunctions(PR_AllocProc alloc, PR_FreeProc free) {
  // A null argument restores the default for that hook alone. A block is released by whichever
  // free hook is set at that moment, so the pair should change only while no hooked block is live.
  s_alloc = alloc ? alloc : DefaultAlloc;
  s_free = free ? free : DefaultFree;
}

void* PR_MemAlloc(uint32_t size) { return s_alloc(size); }

void* PR_MemAllocZeroed(uint32_t size) {
  void* block = s_alloc(size);
  if (block) memset(block, 0, size);
  return block;
}

void PR_MemFree(void* block) {
  // Null is stopped here, so a custom free hook doesn't have to handle it.
  if (block) s_free(block);
}

// Tracked allocator ------------------------------------------------------

static const uint32_t kGuard = 0xEEEEEEEEu;
// The front guard fills the last 4 of these bytes, directly below the user address.
static const uint32_t kFront = 8;  // bytes before the user block

struct PR_MemoryRecord {
  char owner[256];
  uint8_t* block;  // the user address
  uint32_t size;
  PR_MemoryRecord* next;
};

static struct {
  int initialised;
  PR_MemoryRecord* head;
  PR_MemoryRecord* tail;
  int blocks;
  int bytes;
  int peak;
} s_mem;

static bool Tracking() { return PR_GetSettings()->memoryTracking != 0; }

int PR_InitializeMemory() {
  // A repeated call first reports and frees the blocks of the running session, so tracked pointers
  // from before it are no longer valid.
  if (s_mem.initialised) PR_ReportMemoryLeaks();
  s_mem.initialised = 1;
  s_mem.head = s_mem.tail = nullptr;
  // The peak isn't cleared, so it carries over from one session to the next.
  s_mem.blocks = s_mem.bytes = 0;
  if (Tracking()) PR_LogMessage(PR_LOG_INFO, "Memory Log file initialized.....");
  return 1;
}

static void AddMemoryRecord(PR_MemoryRecord* record) {
  record->next = nullptr;
  if (s_mem.tail) s_mem.tail->next = record;
  else s_mem.head = record;
  s_mem.tail = record;
  s_mem.blocks += 1;
  // The 8 covers the two guards but not the pad: a request for 100 bytes takes 112 and counts as
  // 108. PR_free and PR_DumpMemoryLog use the same sum and must change together with this one.
  s_mem.bytes += int(record->size) + 8;
  if (s_mem.bytes > s_mem.peak) s_mem.peak = s_mem.bytes;
}

void* PR_malloc(uint32_t size, const char* file, int line) {
  // A request for 0 bytes still gets a real block, of 16 bytes.
  if (!Tracking()) return calloc(1, size ? size : 16);
  if (!s_mem.initialised) return nullptr;
  uint8_t* raw = static_cast<uint8_t*>(calloc(1, size + kFront + 4));
  if (!raw) {
    PR_LogMessage(PR_LOG_ERROR, "%s (L%d) failed to allocate RAM for %d bytes", file, line, int(size));
    return nullptr;
  }
  uint8_t* user = raw + kFront;
  memcpy(user - 4, &kGuard, 4);
  // The rear guard can fall on an unaligned address, for example with a size of 5, so it is copied
  // as bytes.
  memcpy(user + size, &kGuard, 4);
  PR_MemoryRecord* record = static_cast<PR_MemoryRecord*>(malloc(sizeof(PR_MemoryRecord)));
  if (!record) {
    PR_LogMessage(PR_LOG_ERROR, "Unable to add member to mem list");
    // Without a record PR_free couldn't find the block, so it is given up and the caller gets
    // null.
    free(raw);
    return nullptr;
  }
  snprintf(record->owner, sizeof record->owner, "%s (L%d)", file, line);
  record->block = user;
  record->size = size;
  AddMemoryRecord(record);
  return user;
}

static int CheckMemoryOverrun(const PR_MemoryRecord* record) {
  const uint8_t* front = record->block - 4;
  const uint8_t* rear = record->block + record->size;
  // The check stops at the first damaged byte, so a block with both guards hit counts once. Both
  // messages give the address of the front guard, which is the user address minus 4.
  for (int i = 0; i < 4; ++i) {
    if (front[i] != 0xEE) {
      PR_LogMessage(PR_LOG_ERROR, "Memory Overrun (< 0) at address 0x%08X, Owner is %s",
                    unsigned(uintptr_t(front)), record->owner);
      return 1;
    }
    if (rear[i] != 0xEE) {
      PR_LogMessage(PR_LOG_ERROR, "Memory Overrun (> Size) at address 0x%08X, Owner is %s",
                    unsigned(uintptr_t(front)), record->owner);
      return 1;
    }
  }
  return 0;
}

int PR_CheckAllMemory() {
  int damaged = 0;
  for (const PR_MemoryRecord* r = s_mem.head; r; r = r->next) damaged += CheckMemoryOverrun(r);
  return damaged;
}

void PR_free(void* block, const char* file, int line) {
  if (!block) return;
  // An untracked block is the runtime's own; it is freed whenever asked.
  if (!Tracking()) {
    free(block);
    return;
  }
  // After the leak report freed every tracked block, a late free must not
  // free it a second time.
  if (!s_mem.initialised) return;
  PR_MemoryRecord* previous = nullptr;
  PR_MemoryRecord* record = s_mem.head;
  // The search runs from the oldest block and keeps the predecessor, which the singly linked list
  // needs for unlinking.
  while (record && record->block != block) {
    previous = record;
    record = record->next;
  }
  if (!record) {
    PR_LogMessage(PR_LOG_INFO, "%s (L%d) Unable to find free address in mem list at 0x%08X", file, line,
                  unsigned(uintptr_t(block)));
    return;
  }
  // Damage is logged but doesn't stop the block from being freed.
  CheckMemoryOverrun(record);
  free(record->block - kFront);
  s_mem.blocks -= 1;
  s_mem.bytes -= int(record->size) + 8;
  if (previous) previous->next = record->next;
  else s_mem.head = record->next;
  // Without this step, AddMemoryRecord would later write through a freed record. When the last
  // remaining block goes, previous is null and so both ends become null.
  if (s_mem.tail == record) s_mem.tail = previous;
  free(record);
}

int PR_ReportMemoryLeaks() {
  if (!s_mem.initialised) return 0;
  // The count is saved now because the totals are cleared before the return.
  const int leaks = s_mem.blocks;
  if (s_mem.blocks || s_mem.bytes) {
    // Tracking may have been switched off since the blocks were made; they are then freed without
    // any log lines.
    if (Tracking())
      PR_LogMessage(PR_LOG_ERROR, "%d memory leak(s) detected using %d bytes", s_mem.blocks, s_mem.bytes);
    for (const PR_MemoryRecord* r = s_mem.head; r; r = r->next)
      if (Tracking())
        PR_LogMessage(PR_LOG_ERROR, "Memory leak At:0x%08X Size:%d Owner:%s", unsigned(uintptr_t(r->block)),
                      int(r->size), r->owner);
  }
  while (s_mem.head) {
    // The link is read before its record is freed.
    PR_MemoryRecord* next = s_mem.head->next;
    free(s_mem.head->block - kFront);
    free(s_mem.head);
    s_mem.head = next;
  }
  s_mem.tail = nullptr;
  // From here until the next PR_InitializeMemory, PR_malloc under tracking returns null and
  // PR_free ignores tracked blocks.
  s_mem.initialised = 0;
  s_mem.blocks = s_mem.bytes = 0;
  return leaks;
}

int PR_DumpMemoryLog() {
  FILE* log = fopen("mem.log", "at");
  if (!log) return 0;
  fprintf(log, "\n\nMemory Dump Follows:-\n");
  // The totals are counted afresh from the list, so that a mismatch with the running ones in s_mem
  // shows up in the log.
  int count = 0, bytes = 0;
  for (const PR_MemoryRecord* r = s_mem.head; r; r = r->next) {
    fprintf(log, "----------------------------------\n");
    fprintf(log, "     Owner:  %s\n", r->owner);
    fprintf(log, "   Address:  0x%08X\n", unsigned(uintptr_t(r->block)));
    fprintf(log, "    Length:  %d\n", int(r->size));
    count += 1;
    bytes += int(r->size) + 8;
  }
  fprintf(log, "--------------------------------------------------------\n");
  fprintf(log, "     Total memory in use:  %d\n", bytes);
  fprintf(log, "Total pointers allocated:  %d\n", count);
  if (count != s_mem.blocks) fprintf(log, "COUNTS ARE OUT OF SYNC!\n (%d & %d)", count, s_mem.blocks);
  if (bytes != s_mem.bytes) fprintf(log, "USES ARE OUT OF SYNC! (%d & %d)\n", bytes, s_mem.bytes);
  fprintf(log, "Most memory used by this program:  %d\n\n", s_mem.peak);
  fclose(log);
  return 1;
}

PR_MemoryUsage PR_GetMemoryUsage() {
  return {s_mem.initialised, s_mem.blocks, s_mem.bytes, s_mem.peak};
}
