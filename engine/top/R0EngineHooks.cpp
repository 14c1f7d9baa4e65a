// The test hooks of the program: the trace file, the scripted input, and the
// box and beep hooks that report to the trace and answer boxes by the
// script's standing rules.
#include "R0EngineHooks.h"

#include "R0Debug.h"
#include "R0ScriptInput.h"
#include "R0System.h"
#include "R0SystemError.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static FILE* s_traceFile = nullptr;
static bool s_started = false;

static void traceLine(const char* line) {
  if (s_traceFile) {
    fputs(line, s_traceFile);
    if (!*line || line[strlen(line) - 1] != '\n') fputc('\n', s_traceFile);
    fflush(s_traceFile);  // readable while the program runs, and kept if it dies
  }
  R0ScriptInputNoteTrace(line);
}

// A box the script's rules answer is never shown; any other is, as usual.
static int boxHook(int kind, const char* text, const char* caption) {
  R0DebugPrintf("Box -- %s\n", text);
  if (int button = R0ScriptInputAnswerBox(text)) {
    R0DebugPrintf("Box -- answered %d\n", button);
    return button;
  }
  R0SystemSetMessageBoxHook(nullptr);
  const int button = R0SystemMessageBoxA(kind, text, caption);
  R0SystemSetMessageBoxHook(boxHook);
  return button;
}

static void beepHook() {
  R0DebugPrintf("System -- Beep\n");
  R0SystemSetBeepHook(nullptr);
  R0SystemBeep();
  R0SystemSetBeepHook(beepHook);
}

static const char* variable(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}

void R0EngineHooksStart() {
  const char* trace = variable("SQ_TRACE_FILE");
  const char* script = variable("SQ_INPUT_SCRIPT");
  if (!trace && !script) return;
  s_started = true;
  if (trace) s_traceFile = fopen(trace, "wb");  // lines end with '\n' alone
  R0DebugSetSink(traceLine);
  R0SystemSetMessageBoxHook(boxHook);
  R0SystemSetBeepHook(beepHook);
  if (trace && !s_traceFile) R0DebugPrintf("WARNING - R0EngineHooksStart --> cannot open the trace file %s\n", trace);
  if (script && R0ScriptInputLoad(script) == 0) R0DebugPrintf("Progress -- Scripted input from %s\n", script);
}

void R0EngineHooksStop(int exitCode) {
  if (!s_started) return;
  s_started = false;
  R0DebugPrintf("ShutDown -- Exit code %d\n", exitCode);
  R0ScriptInputReset();
  R0SystemSetMessageBoxHook(nullptr);
  R0SystemSetBeepHook(nullptr);
  R0DebugSetSink(nullptr);
  if (s_traceFile) fclose(s_traceFile);
  s_traceFile = nullptr;
}
