// The trace sink. Formatting happens only when someone listens.
#include "R0Debug.h"

#include <cstdarg>
#include <cstdio>

static R0DebugSink s_sink = nullptr;

void R0DebugSetSink(R0DebugSink sink) { s_sink = sink; }

void R0DebugPrintf(const char* format, ...) {
  if (!s_sink) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  s_sink(line);
}
