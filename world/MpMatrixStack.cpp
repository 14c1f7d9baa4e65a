// The three matrix stacks, one template over the matrix kind.
#include "MpMatrixStack.h"

// Keeps running matrix products for nested transforms, with one set of templates serving three
// matrix kinds. The Identity and Multiply overloads pick the routine for each kind, and the
// exported functions at the end only bind the templates to a type. All state is in the caller's
// stack. Init has to come first, because the other calls index entries by top without checking
// that it was ever set.
static int Identity(MpMatrix44* m) { return MpMatrix44Identity(m); }
static int Identity(MpMatrix43* m) { return MpMatrix43Identity(m); }
static int Identity(MpMatrix33* m) { return MpMatrix33Identity(m); }
static int Multiply(const MpMatrix44* a, const MpMatrix44* b, MpMatrix44* out) { return MpMatrix44Multiply(a, b, out); }
static int Multiply(const MpMatrix43* a, const MpMatrix43* b, MpMatrix43* out) { return MpMatrix43Multiply(a, b, out); }
static int Multiply(const MpMatrix33* a, const MpMatrix33* b, MpMatrix33* out) { return MpMatrix33Multiply(a, b, out); }

template <class S>
static int Init(S* stack) {
  stack->top = 0;
  return Identity(&stack->entries[0]);
}

template <class S, class M>
static int Push(S* stack, const M* m) {
  // The base uses one entry, so 63 pushes fit after Init; at top 63 there is no slot left for the
  // product.
  if (stack->top >= MP_MATRIX_STACK_SIZE - 1) return 1;
  // The product goes into the next slot, leaving the current top intact for Pop to return to.
  Multiply(&stack->entries[stack->top], m, &stack->entries[stack->top + 1]);
  stack->top++;
  return 0;
}

// Popping the base is a caller's error; the stack keeps its base so that it
// stays usable.
template <class S, class M>
static int Pop(S* stack, M* out) {
  // Copied before the base check, so out receives the base even when 1 is returned.
  if (out) *out = stack->entries[stack->top];
  if (stack->top == 0) return 1;
  stack->top--;
  return 0;
}

// Unlike in Pop, out must not be null.
template <class S, class M>
static int Top(const S* stack, M* out) {
  *out = stack->entries[stack->top];
  return 0;
}

int MpMatrix44StackInit(MpMatrix44Stack* stack) { return Init(stack); }
int MpMatrix44StackPush(MpMatrix44Stack* stack, const MpMatrix44* m) { return Push(stack, m); }
int MpMatrix44StackPop(MpMatrix44Stack* stack, MpMatrix44* out) { return Pop(stack, out); }
int MpMatrix44StackTop(const MpMatrix44Stack* stack, MpMatrix44* out) { return Top(stack, out); }
int MpMatrix43StackInit(MpMatrix43Stack* stack) { return Init(stack); }
int MpMatrix43StackPush(MpMatrix43Stack* stack, const MpMatrix43* m) { return Push(stack, m); }
int MpMatrix43StackPop(MpMatrix43Stack* stack, MpMatrix43* out) { return Pop(stack, out); }
int MpMatrix43StackTop(const MpMatrix43Stack* stack, MpMatrix43* out) { return Top(stack, out); }
int MpMatrix33StackInit(MpMatrix33Stack* stack) { return Init(stack); }
int MpMatrix33StackPush(MpMatrix33Stack* stack, const MpMatrix33* m) { return Push(stack, m); }
int MpMatrix33StackPop(MpMatrix33Stack* stack, MpMatrix33* out) { return Pop(stack, out); }
int MpMatrix33StackTop(const MpMatrix33Stack* stack, MpMatrix33* out) { return Top(stack, out); }
