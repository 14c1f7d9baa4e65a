// A run the machine refuses at its entry leaves the machine as the host
// found it before pushing: the arguments are gone with the refused call,
// and the next run sees only its own.
#include "AmxTestScript.h"

namespace {

// args answers the byte count of the arguments it was given.
const char* const kArgs = R"(
.public args
.stack 64
.code
args: proc
      load.s.pri 8
      retn
)";

TEST(AmxRefusedRun, TheRefusedCallsArgumentsDoNotReachTheNextRun) {
  struct Case {
    const char* what;
    int pushes;  // -1: until the stack is full
    int index;
    int refusal;
  } cases[] = {
      {"a stack too full for the call's own two cells", -1, 0, AMX_ERR_STACKERR},
      {"a public that is not there", 3, 1, AMX_ERR_INDEX},
      {"a program without main", 2, AMX_EXEC_MAIN, AMX_ERR_INDEX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script s(kArgs);
    ASSERT_EQ(s.loaded, AMX_ERR_NONE);
    const cell stk = s.amx.stk, hea = s.amx.hea;
    int pushed = 0;
    while ((c.pushes < 0 || pushed < c.pushes) && amx_Push(&s.amx, 5) == AMX_ERR_NONE)
      pushed++;
    ASSERT_GT(pushed, 0);
    cell result = -1;
    EXPECT_EQ(amx_Exec(&s.amx, &result, c.index), c.refusal);
    EXPECT_EQ(s.amx.stk, stk);
    EXPECT_EQ(s.amx.hea, hea);
    EXPECT_EQ(s.amx.paramcount, 0);
    EXPECT_EQ(s.Run("args", &result), AMX_ERR_NONE);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(amx_Push(&s.amx, 1), AMX_ERR_NONE);
    EXPECT_EQ(s.Run("args", &result), AMX_ERR_NONE);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(s.amx.stk, stk);
  }
}

}  // namespace
