// The message-box hook every test program starts with.
#include "SqQuietBoxes.h"

#include "PR_Error.h"
#include "R0Memory.h"
#include "R0SystemError.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

// A fatal box ends the process without flushing the test's own output, so
// the box names the running test and the calls that led to it (addresses to
// resolve against the test program with addr2line).
int SqUnexpectedBox(int, const char* text, const char* caption) {
  fflush(stdout);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  fprintf(stderr, "unexpected message box: %s: %s\n", caption ? caption : "", text ? text : "");
  if (test) fprintf(stderr, "  in test %s.%s\n", test->test_suite_name(), test->name());
  void* calls[24];
  const USHORT count = CaptureStackBackTrace(1, 24, calls, nullptr);
  fprintf(stderr, "  calls:");
  for (USHORT i = 0; i < count; ++i) fprintf(stderr, " %p", calls[i]);
  fprintf(stderr, "\n");
  fflush(stderr);
  if (test) ADD_FAILURE() << "unexpected message box: " << (text ? text : "");
  return IDOK;
}

namespace {
struct InstallQuietBoxes {
  InstallQuietBoxes() {
    R0SystemSetMessageBoxHook(SqUnexpectedBox);
    // The fatal paths below the engine show its boxes, as after its start-up.
    R0MemorySetFatalHook(R0SystemMemoryFatal);
    PR_SetMessageBoxHook(R0SystemMessageBoxA);
  }
} s_quietBoxes;
}  // namespace
