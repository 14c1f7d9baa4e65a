// Running programs: control flow, calls, the memory and stack checks, the
// checks on code addresses, natives (patching, errors, sleep, nested runs)
// and the debug hook.
#include "AmxTestScript.h"
#include "AmxOpcode.h"

namespace {

// Assembles small programs, runs them on the abstract machine and checks the result, the error
// code and the state left in the instance. A test builds a Script, binds any natives with
// amx_Register, pushes arguments with amx_Push and calls Run with a public's name, or an empty
// name for main. Natives receive the argument size in bytes in params[0] and the first argument in
// params[1], and report errors or sleep through amx_RaiseError. Several tests run one instance
// repeatedly, because a first run can patch native calls and a failed run must not spoil the next.
TEST(AmxExec, LoopsCallsRecursionAndSwitch) {
  // After proc, the first argument lies at frame offset 12, above the saved frame, the return
  // address and the argument size in bytes; later ones follow at 16 and 20. So add3 with 1, 2, 3
  // gives (1 * 10 + 2) * 10 + 3 = 123. In fact, the argument is read again after the recursive
  // call because the call has overwritten alt. The retn also drops the arguments, which is why no
  // stack instruction follows call.
  Script s(R"(
.main main
.public add3
.public fact
.public classify
.data
sum:  .cell 0
i:    .cell 0
.code
main: proc          ; the sum of 1 to 10
      const.pri 1
      stor.pri i
loop: load.pri i
      const.alt 10
      jsgrtr done
      load.pri sum
      load.alt i
      add
      stor.pri sum
      inc i
      jump loop
done: load.pri sum
      retn

add3: proc          ; a * 100 + b * 10 + c
      load.s.pri 12
      smul.c 10
      load.s.alt 16
      add
      smul.c 10
      load.s.alt 20
      add
      retn

fact: proc
      load.s.pri 12
      const.alt 1
      jsgrtr deeper
      const.pri 1
      retn
deeper:
      add.c -1
      push.pri
      push.c 4
      call fact
      load.s.alt 12
      smul
      retn

classify:
      proc
      load.s.pri 12
      switch table
c1:   const.pri 100
      retn
c5:   const.pri 500
      retn
none: const.pri -1
      retn
table: casetbl none 1 c1 5 c5
)");
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  const cell entryStk = s.amx.stk, entryHea = s.amx.hea;
  cell result = 0;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 55);

  // The host pushes the last argument first.
  for (cell v : {3, 2, 1})
    ASSERT_EQ(amx_Push(&s.amx, v), AMX_ERR_NONE);
  EXPECT_EQ(s.Run("add3", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 123);

  amx_Push(&s.amx, 10);
  EXPECT_EQ(s.Run("fact", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 3628800);

  // 3 falls between the two case values and -5 below both, so each must take the default, -1.
  const cell cases[][2] = {{1, 100}, {5, 500}, {3, -1}, {-5, -1}};
  for (const auto& c : cases) {
    amx_Push(&s.amx, c[0]);
    EXPECT_EQ(s.Run("classify", &result), AMX_ERR_NONE);
    EXPECT_EQ(result, c[1]) << c[0];
  }
  // Every run leaves the stack and heap as it found them.
  EXPECT_EQ(s.amx.stk, entryStk);
  EXPECT_EQ(s.amx.hea, entryHea);
}

TEST(AmxExec, ArithmeticEdges) {
  struct Case {
    const char* body;
    cell expected;
  } cases[] = {
      {"const.pri -7\nconst.alt 2\nsdiv", -3},  // truncates toward zero
      {"const.pri -7\nconst.alt 2\nsdiv\nmove.pri", -1},  // remainder in alt
      {"const.pri 2\nconst.alt 7\nsdiv.alt", 3},
      {"const.pri 0x80000000\nconst.alt -1\nsdiv", INT32_MIN},
      {"const.pri -1\nconst.alt 2\nudiv", 0x7FFFFFFF},
      {"const.pri -1\nconst.alt 1\njless no\nconst.pri 1\nretn\nno: const.pri 0", 1},
      {"const.pri -1\nconst.alt 1\nsless", 1},
      {"const.pri -16\nconst.alt 2\nsshr", -4},
      {"const.pri -16\nshr.c.pri 28", 15},
      {"const.pri 0x1FF\nsign.pri", -1},
      {"const.pri 5\nneg\ninvert", 4},
      {"const.pri 1\nalign.pri 1", 2},  // byte 1 of a packed cell is byte 2 here
      {"const.pri 6\njrel two\nconst.pri 0\ntwo: add.c 1", 7},
      {"lctrl 2\nmove.alt\nheap 12\nlctrl 2\nsub", 12},
      {"lctrl 2\npush.pri\nadd.c 20\nsctrl 2\nlctrl 2\npop.alt\nsub", 20},
  };
  for (const Case& c : cases) {
    Script s(std::string(".main main\n.code\nmain: proc\n") + c.body + "\nretn\n");
    ASSERT_EQ(s.loaded, AMX_ERR_NONE) << c.body;
    cell result = 0;
    EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE) << c.body;
    EXPECT_EQ(result, c.expected) << c.body;
  }
}

TEST(AmxExec, StringsAndBlocksInScriptMemory) {
  // Static, because a native is a plain function pointer and its lambda can capture nothing.
  static std::string seen[2];
  auto length = [](AMX* amx, const cell* params) -> cell {
    cell* text;
    int n;
    // Both calls return 0 on success, so a nonzero value from either ends the native with -1.
    if (amx_GetAddr(amx, params[1], &text) || amx_StrLen(text, &n))
      return -1;
    char copy[32];
    amx_GetString(copy, text, 0, sizeof copy);
    // The length picks the slot: "hello" with 5 goes to 0, "hi there" with 8 goes to 1.
    seen[n > 5] = copy;
    return n;
  };
  // Three partial results are added up on the stack. The lengths give 5 * 100 + 8 = 508, the
  // comparison of the copied cell adds 0 when equal, and the fill writes 8 bytes from buf+4, so
  // the last cell of buf, at buf+8, holds 'x'.
  Script s(R"(
.main main
.native length
.data
hello: .string "hello"
hi:    .packed "hi there"
buf:   .zero 3
.code
main: proc
      push.c hello
      push.c 4
      sysreq.c length
      stack 8
      smul.c 100
      push.pri
      push.c hi
      push.c 4
      sysreq.c length
      stack 8
      pop.alt
      add
      push.pri          ; copy the packed text's first cell, compare, fill
      const.pri hi
      const.alt buf
      movs 4
      const.pri hi
      const.alt buf
      cmps 4
      move.alt
      pop.pri
      add
      push.pri
      const.pri 'x'
      const.alt buf+4
      fill 8
      load.pri buf+8
      pop.alt
      add
      retn
)");
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  const AMX_NATIVE_INFO natives[] = {{"length", length}, {nullptr, nullptr}};
  ASSERT_EQ(amx_Register(&s.amx, natives, -1), AMX_ERR_NONE);
  cell result = 0;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 508 + 0 + 'x');
  EXPECT_EQ(seen[0], "hello");
  EXPECT_EQ(seen[1], "hi there");
}

// Each body ends a run with a machine error; the instance stays usable.
TEST(AmxExec, MemoryStackAndCodeChecks) {
  // Some bodies depend on the layout. A run of main without arguments has three cells on the stack
  // after proc, so the fourth pop is the one that goes past the top. Code address 4 is the operand
  // of the halt at address 0, which makes it a target inside an instruction for sctrl 6 and ret.
  // The ret body pushes 4 twice because ret takes the saved frame first and the return address
  // second.
  struct Case {
    const char* what;
    const char* body;
    int expected;
  } cases[] = {
      {"stack into the heap", "push.r 100", AMX_ERR_STACKERR},
      {"heap into the stack", "heap 4000", AMX_ERR_STACKERR},
      {"recursion", "deep: push.c 0\ncall deep", AMX_ERR_STACKERR},
      {"bounds", "const.pri 11\nbounds 10", AMX_ERR_BOUNDS},
      {"bounds are unsigned", "const.pri -1\nbounds 10", AMX_ERR_BOUNDS},
      {"past the data", "const.pri 0x10000\nload.i", AMX_ERR_MEMACCESS},
      {"negative address", "const.pri -4\nload.i", AMX_ERR_MEMACCESS},
      {"between heap and stack", "lctrl 2\nmove.alt\nstor.i", AMX_ERR_MEMACCESS},
      {"the zero cell at the stack top", "lctrl 3\nload.i", AMX_ERR_MEMACCESS},
      {"straddling the heap top", "lctrl 2\nadd.c -2\nload.i", AMX_ERR_MEMACCESS},
      {"byte load past the data", "const.pri 0x10000\nlodb.i 1", AMX_ERR_MEMACCESS},
      {"block copy out of memory", "zero.pri\nconst.alt 0x10000\nmovs 8", AMX_ERR_MEMACCESS},
      {"stack underflow", "stack 64", AMX_ERR_STACKLOW},
      {"pop past the top", "pop.pri\npop.pri\npop.pri\npop.pri", AMX_ERR_STACKLOW},
      {"heap underflow", "heap -4", AMX_ERR_HEAPLOW},
      {"heap set below its bottom", "zero.pri\nsctrl 2", AMX_ERR_HEAPLOW},
      {"stack set past its top", "lctrl 3\nadd.c 4\nsctrl 4", AMX_ERR_STACKLOW},
      {"stack set into the heap", "lctrl 2\nsctrl 4", AMX_ERR_STACKERR},
      {"division by zero", "const.pri 5\nzero.alt\nsdiv", AMX_ERR_DIVIDE},
      {"unsigned division by zero", "zero.pri\nconst.alt 5\nudiv.alt", AMX_ERR_DIVIDE},
      {"jump into an instruction", "jump here+4\nhere: const.pri 1", AMX_ERR_MEMACCESS},
      {"jump out of the code", "jump 0x10000", AMX_ERR_MEMACCESS},
      {"relative jump out", "jrel 0x10000", AMX_ERR_MEMACCESS},
      {"call into an instruction", "push.c 0\ncall here+4\nhere: const.pri 1", AMX_ERR_MEMACCESS},
      {"jump.pri off a start", "const.pri 6\njump.pri", AMX_ERR_MEMACCESS},
      {"call.pri out", "const.pri -8\ncall.pri", AMX_ERR_MEMACCESS},
      {"sctrl 6 into an operand", "const.pri 4\nsctrl 6", AMX_ERR_MEMACCESS},
      {"return into an operand", "const.pri 4\npush.pri\npush.pri\nret", AMX_ERR_MEMACCESS},
      {"switch to a non-table", "switch here\nhere: const.pri 1", AMX_ERR_MEMACCESS},
      {"executed case table", "jump t\nt: casetbl t", AMX_ERR_INVINSTR},
      {"unknown control register", "lctrl 9", AMX_ERR_INVINSTR},
      {"native index below zero", "push.c 0\nsysreq.c -65535\nstack 4", AMX_ERR_INDEX},
      {"native index from pri below zero", "push.c 0\nconst.pri -1\nsysreq.pri\nstack 4", AMX_ERR_INDEX},
      {"halt with a code", "halt 1", AMX_ERR_EXIT},
  };
  for (const Case& c : cases) {
    // The extra public ok gives every image something harmless to run after the error, and .stack
    // 64 keeps the stack small enough for push.r 100 and the recursion to exhaust it.
    Script s(std::string(".main main\n.public ok\n.stack 64\n.data\n.cell 1\n.code\nok: proc\nconst.pri 7\nretn\n"
                         "main: proc\n") + c.body + "\nretn\n");
    ASSERT_EQ(s.loaded, AMX_ERR_NONE) << c.what;
    const cell stk = s.amx.stk, hea = s.amx.hea;
    cell result = 0;
    EXPECT_EQ(s.Run("", &result), c.expected) << c.what;
    // Checked before ok runs: the failed run must itself put back the stack and heap, whatever the
    // body had pushed or reserved.
    EXPECT_EQ(s.amx.stk, stk) << c.what;
    EXPECT_EQ(s.amx.hea, hea) << c.what;
    EXPECT_EQ(s.Run("ok", &result), AMX_ERR_NONE) << c.what;
    EXPECT_EQ(result, 7) << c.what;
  }
}

TEST(AmxExec, EntryErrors) {
  Script s(".public f\n.native n\n.code\nf: proc\nretn\n");
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  cell result;
  // Unbound natives refuse the run before any code executes, even though f never calls n.
  EXPECT_EQ(amx_Exec(&s.amx, &result, 0), AMX_ERR_NOTFOUND);  // native not bound
  // The count of 1 passed to amx_Register stands in for the null row that ends the tables
  // registered with -1.
  const AMX_NATIVE_INFO natives[] = {{"n", [](AMX*, const cell*) -> cell { return 0; }}};
  ASSERT_EQ(amx_Register(&s.amx, natives, 1), AMX_ERR_NONE);
  EXPECT_EQ(amx_Exec(&s.amx, &result, AMX_EXEC_MAIN), AMX_ERR_INDEX);  // no main
  EXPECT_EQ(amx_Exec(&s.amx, &result, 1), AMX_ERR_INDEX);
  EXPECT_EQ(amx_Exec(&s.amx, &result, 0), AMX_ERR_NONE);
  // A zeroed instance was never initialised and has no callback, which is what the error reports.
  AMX empty{};
  EXPECT_EQ(amx_Exec(&empty, &result, 0), AMX_ERR_CALLBACK);
}

int gDispatched, gCalled;

// Counts only the calls that go through the instance's callback, then lets amx_Callback do the
// work. Count tallies every call that reaches the native, so the gap between the two counters is
// the number of direct, patched calls.
int CountingDispatcher(AMX* amx, cell index, cell* result, const cell* params) {
  gDispatched++;
  return amx_Callback(amx, index, result, params);
}

cell Count(AMX*, const cell* params) {
  gCalled++;
  return params[1];
}

// The natives return their argument, so jzer does not branch after count(2), and the last call
// passes 0 to give main the result 0. sysreq.pri takes the native's index from pri at run time, so
// that site keeps going through the dispatcher.
const char* kTwoCalls = R"(
.main main
.public bypri
.native count
.code
main: proc
      push.c 1
      push.c 4
      sysreq.c count
      stack 8
      push.c 2
      push.c 4
      sysreq.c count
      stack 8
      jzer main
      push.c 0
      push.c 4
      const.pri 0
      sysreq.pri
      stack 8
      retn
bypri:
      proc
      push.c 5
      push.c 4
      const.pri 0
      sysreq.pri
      stack 8
      retn
)";

TEST(AmxExec, NativeCallsArePatchedAfterTheFirstOnly) {
  Script s(kTwoCalls);
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  const AMX_NATIVE_INFO natives[] = {{"count", Count}, {nullptr, nullptr}};
  ASSERT_EQ(amx_Register(&s.amx, natives, -1), AMX_ERR_NONE);
  amx_SetCallback(&s.amx, CountingDispatcher);
  // The counters are globals, so they are cleared here before the first run.
  gDispatched = gCalled = 0;
  cell result = -1;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gCalled, 3);
  EXPECT_EQ(gDispatched, 3);  // two SYSREQ.C sites, one SYSREQ.pri
  EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);
  EXPECT_EQ(gCalled, 6);
  EXPECT_EQ(gDispatched, 4);  // only the SYSREQ.pri again
  // main: proc at 8, push.c 1 at 12, push.c 4 at 20, sysreq.c at 28.
  EXPECT_EQ(s.CodeCell(28), OP_SYSREQ_D);
  // The operand after the patched opcode now holds the function's address in place of the table
  // index, so a native's address has to fit in one cell.
  EXPECT_EQ(s.CodeCell(32), (cell)(uintptr_t)&Count);
  EXPECT_EQ(s.Run("bypri", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 5);
  EXPECT_EQ(gDispatched, 5);
}

TEST(AmxExec, NativeErrorsEndTheRun) {
  Script s(R"(
.main main
.native fail
.data
after: .cell 0
.code
main: proc
      push.c 0
      sysreq.c fail
      stack 4
      const.pri 1
      stor.pri after
      retn
)");
  // Raising the error does not leave the native; the run ends once it has returned, and its return
  // value of 0 is not used.
  const AMX_NATIVE_INFO natives[] = {{"fail", [](AMX* amx, const cell*) -> cell {
                                        amx_RaiseError(amx, AMX_ERR_NATIVE);
                                        return 0;
                                      }},
                                     {nullptr, nullptr}};
  ASSERT_EQ(amx_Register(&s.amx, natives, -1), AMX_ERR_NONE);
  // The first run goes through the callback and patches the site, the second calls the native
  // directly.
  for (int run = 0; run < 2; run++) {  // the patched call reports it as well
    cell result;
    EXPECT_EQ(s.Run("", &result), AMX_ERR_NATIVE);
    cell* after;
    // Script address 0 is the start of the data, where after lies. It stays 0 because the run
    // stops before stor.pri.
    ASSERT_EQ(amx_GetAddr(&s.amx, 0, &after), AMX_ERR_NONE);
    EXPECT_EQ(*after, 0);
  }
}

TEST(AmxExec, SleepSavesTheStateAndContinues) {
  Script s(R"(
.main main
.native wait
.code
main: proc
      push.c 0
      sysreq.c wait
      stack 4
      add.c 2
      retn
)");
  // The 7 returned here is left in pri when the run goes to sleep, where the host can read or
  // replace it.
  const AMX_NATIVE_INFO natives[] = {{"wait", [](AMX* amx, const cell*) -> cell {
                                        amx_RaiseError(amx, AMX_ERR_SLEEP);
                                        return 7;
                                      }},
                                     {nullptr, nullptr}};
  ASSERT_EQ(amx_Register(&s.amx, natives, -1), AMX_ERR_NONE);
  const cell stk = s.amx.stk;
  cell result = 0;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_SLEEP);
  EXPECT_EQ(s.amx.pri, 7);
  EXPECT_LT(s.amx.stk, stk);  // the sleeping frame stays on the stack
  s.amx.pri = 40;             // the host gives the native's result
  // Continuing resumes after the sysreq.c with the pri set by the host: stack 4 drops the argument
  // size, and 40 + 2 gives 42.
  EXPECT_EQ(amx_Exec(&s.amx, &result, AMX_EXEC_CONT), AMX_ERR_NONE);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(s.amx.stk, stk);
}

TEST(AmxExec, NativeRunsAnotherPublicOfTheSameInstance) {
  Script s(R"(
.main main
.public twice
.native again
.code
main: proc
      push.c 20
      push.c 4
      sysreq.c again
      stack 8
      add.c 1
      retn
twice:
      proc
      load.s.pri 12
      smul.c 2
      retn
)");
  // The native is entered while main is still running and starts a second run on the same stack.
  // The nested run must leave main's frame intact: twice(20) gives 40, and main then adds 1 for
  // 41. A failure inside is raised again so that the outer run ends too.
  const AMX_NATIVE_INFO natives[] = {{"again", [](AMX* amx, const cell* params) -> cell {
                                        int index;
                                        cell result = -1;
                                        amx_FindPublic(amx, "twice", &index);
                                        amx_Push(amx, params[1]);
                                        if (amx_Exec(amx, &result, index) != AMX_ERR_NONE)
                                          amx_RaiseError(amx, AMX_ERR_NATIVE);
                                        return result;
                                      }},
                                     {nullptr, nullptr}};
  ASSERT_EQ(amx_Register(&s.amx, natives, -1), AMX_ERR_NONE);
  const cell stk = s.amx.stk;
  cell result = 0;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 41);
  EXPECT_EQ(s.amx.stk, stk);
}

TEST(AmxExec, DebugHookSeesBreaksAndMayEndTheRun) {
  // Both are static so that the hook, a lambda without captures, can reach them; answer lets the
  // test change what the hook returns between runs.
  static cell seenCip;
  static int answer;
  Script s(".main main\n.code\nmain: proc\nbreak\nconst.pri 3\nretn\n");
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  cell result = 0;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);  // no hook: BREAK does nothing
  amx_SetDebugHook(&s.amx, [](AMX* amx) {
    seenCip = amx->cip;
    return answer;
  });
  answer = 0;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(seenCip, 16);  // after the BREAK at 12
  // A nonzero return from the hook ends the run with that value as its error code.
  answer = AMX_ERR_EXIT;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_EXIT);
}

}  // namespace

namespace {

// The native table is sorted by name; each call reaches the native it
// names, whatever the order the source declares them in.
TEST(AmxExec, NativesDeclaredOutOfOrderAreCalledByName) {
  // Sorted by name, alpha comes before zeta although zeta is declared first. The program computes
  // zeta * 10 + alpha = 2 * 10 + 1 = 21; if the indices followed the declarations, the calls would
  // be swapped and give 12.
  Script s(".main main\n.native zeta\n.native alpha\n.code\nmain: proc\n"
           "push.c 0\nsysreq.c zeta\nstack 4\nsmul.c 10\npush.pri\n"
           "push.c 0\nsysreq.c alpha\nstack 4\npop.alt\nadd\nretn\n");
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  const AMX_NATIVE_INFO natives[] = {{"alpha", [](AMX*, const cell*) -> cell { return 1; }},
                                     {"zeta", [](AMX*, const cell*) -> cell { return 2; }},
                                     {nullptr, nullptr}};
  ASSERT_EQ(amx_Register(&s.amx, natives, -1), AMX_ERR_NONE);
  cell result = 0;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 21);
}

}  // namespace
