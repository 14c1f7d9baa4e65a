// The trace sink: every layer reports progress, warnings and errors here.
// The program discards the lines; tests may capture them with a sink.
#pragma once

void R0DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

typedef void (*R0DebugSink)(const char* line);
void R0DebugSetSink(R0DebugSink sink);  // null discards (the default)
