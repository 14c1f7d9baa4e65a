// The standard containers inside dictionaries and tables when the heap has
// no room, or are asked for more elements than they can ever hold: the
// program ends through the memory error path (the "Memory manager error."
// box, exit code 1) instead of a container using a null block or throwing.
// One node container and one array container stand for all: they share the
// one allocator, and each case costs a process of its own.
#include "R0Memory.h"
#include "R0MemoryHeap.h"
#include "R0SystemError.h"
#include "UtDict.h"
#include "UtTable.h"
#include "UtTableArray.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

int stderrBox(int, const char* text, const char*) {
  fprintf(stderr, "box: %s\n", text);
  fflush(stderr);
  return 1;
}

// From here on the calling thread allocates in heap 2, which can take no
// segment of the system: every request of it fails.
void RunOutOfMemory() {
  R0SystemSetMessageBoxHook(stderrBox);
  R0MemoryResetHeap(2);
  R0HeapGet(2)->segments.count = R0_HEAP_MAX_SEGMENTS;
  R0MemorySetHeapID(2);
}

TEST(ContainerMemoryDeathTest, NoRoomForAContainerEndsTheProgramWithTheMemoryError) {
  const struct {
    const char* what;
    void (*work)();
  } cases[] = {
      {"a new dictionary entry",
       [] {
         UtDict dict;
         RunOutOfMemory();
         dict[1].SetU32(1);
       }},
      {"a new row of a table",
       [] {
         UtTable table;
         table.AddColumn<unsigned long>(0);
         RunOutOfMemory();
         table.AddRow();
       }},
      // A count past what a vector can ever hold would throw its length
      // error, which ends the program without the box.
      {"rows past a column's largest size",
       [] {
         UtTable table;
         table.AddColumn<unsigned long>(0);
         R0SystemSetMessageBoxHook(stderrBox);
         table.SetRowCount(0x40000000);
       }},
      {"room for columns past the largest size",
       [] {
         UtTable table;
         R0SystemSetMessageBoxHook(stderrBox);
         table.ReserveColumns(0x40000000);
       }},
  };
  for (const auto& c : cases)
    EXPECT_EXIT(c.work(), ::testing::ExitedWithCode(1), "box: Memory manager error\\.") << c.what;
}

// The core without the engine's hook (tools, the core alone) ends as
// quietly: exit code 1 and no box.
TEST(ContainerMemoryDeathTest, WithoutTheEngineHookTheProcessEndsWithoutABox) {
  EXPECT_EXIT(
      {
        R0MemorySetFatalHook(nullptr);
        UtDict dict;
        RunOutOfMemory();
        dict[1].SetU32(1);
      },
      ::testing::ExitedWithCode(1), "^$");
}

}  // namespace
