// The engine's thin thread API: thread-local slots and threads with
// priorities, suspension and forced deletion.
#pragma once
#include <cstdint>

typedef void* R0Thread;
typedef unsigned long (__stdcall* R0ThreadEntry)(void* parameter);

uint32_t R0ThreadTlsAlloc();
int      R0ThreadTlsFree(uint32_t index);
void*    R0ThreadTlsGetValue(uint32_t index);
int      R0ThreadTlsSetValue(uint32_t index, void* value);

R0Thread R0ThreadCreate(R0ThreadEntry entry, void* parameter, int priority, uint32_t staySuspended);
R0Thread R0ThreadCreateNormal(R0ThreadEntry entry, void* parameter);
int      R0ThreadIsRunning(R0Thread thread);
int      R0ThreadDelete(R0Thread thread);
int      R0ThreadSuspend(R0Thread thread);
int      R0ThreadResume(R0Thread thread);
void     R0ThreadSleep(uint32_t milliseconds);
