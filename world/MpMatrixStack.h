// Matrix stacks of 64 entries, owned by their callers: entry 0 is the base,
// and each push multiplies the top by the matrix given.
#pragma once
#include "MpMatrix33.h"
#include "MpMatrix43.h"
#include "MpMatrix44.h"

#include <cstdint>

enum : int { MP_MATRIX_STACK_SIZE = 64 };

struct MpMatrix44Stack {
  MpMatrix44 entries[MP_MATRIX_STACK_SIZE];
  int32_t top;
};

struct MpMatrix43Stack {
  MpMatrix43 entries[MP_MATRIX_STACK_SIZE];
  int32_t top;
};

struct MpMatrix33Stack {
  MpMatrix33 entries[MP_MATRIX_STACK_SIZE];
  int32_t top;
};

// Init: top 0, entry 0 the identity. Push: 1 and nothing changed when all 64
// entries are used, else entry[top + 1] = entry[top] x m. Pop: copies the
// top into out (may be null) and drops it; the base is never dropped, and
// popping it returns 1. Top: copies the top into out.
int MpMatrix44StackInit(MpMatrix44Stack* stack);
int MpMatrix44StackPush(MpMatrix44Stack* stack, const MpMatrix44* m);
int MpMatrix44StackPop(MpMatrix44Stack* stack, MpMatrix44* out);
int MpMatrix44StackTop(const MpMatrix44Stack* stack, MpMatrix44* out);
int MpMatrix43StackInit(MpMatrix43Stack* stack);
int MpMatrix43StackPush(MpMatrix43Stack* stack, const MpMatrix43* m);
int MpMatrix43StackPop(MpMatrix43Stack* stack, MpMatrix43* out);
int MpMatrix43StackTop(const MpMatrix43Stack* stack, MpMatrix43* out);
int MpMatrix33StackInit(MpMatrix33Stack* stack);
int MpMatrix33StackPush(MpMatrix33Stack* stack, const MpMatrix33* m);
int MpMatrix33StackPop(MpMatrix33Stack* stack, MpMatrix33* out);
int MpMatrix33StackTop(const MpMatrix33Stack* stack, MpMatrix33* out);
