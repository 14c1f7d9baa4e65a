// The message-box hook every test program starts with.
#include "SqQuietBoxes.h"

#include "PR_Error.h"
#include "R0Memory.h"
#include "R0SystemError.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int SqUnexpectedBox(int, const char* text, const char* caption) {
  fprintf(stderr, "unexpected message box: %s: %s\n", caption ? caption : "", text ? text : "");
  fflush(stderr);
  if (::testing::UnitTest::GetInstance()->current_test_info())
    ADD_FAILURE() << "unexpected message box: " << (text ? text : "");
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
