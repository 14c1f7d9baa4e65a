// Threads and thread-local slots over Win32.
#include "R0Thread.h"

#include "R0Debug.h"

#include <windows.h>

uint32_t R0ThreadTlsAlloc() { return TlsAlloc(); }
int      R0ThreadTlsFree(uint32_t index) { return TlsFree(index) ? 0 : -1; }
void*    R0ThreadTlsGetValue(uint32_t index) { return TlsGetValue(index); }
int      R0ThreadTlsSetValue(uint32_t index, void* value) { return TlsSetValue(index, value) ? 0 : -1; }

R0Thread R0ThreadCreate(R0ThreadEntry entry, void* parameter, int priority, uint32_t staySuspended) {
  DWORD id;
  HANDLE thread = CreateThread(nullptr, 0, entry, parameter, CREATE_SUSPENDED, &id);
  if (!thread) return nullptr;
  if (priority) SetThreadPriority(thread, priority);
  if (!(staySuspended & 0xFF)) ResumeThread(thread);
  return thread;
}

R0Thread R0ThreadCreateNormal(R0ThreadEntry entry, void* parameter) {
  return R0ThreadCreate(entry, parameter, THREAD_PRIORITY_NORMAL, 0);
}

int R0ThreadIsRunning(R0Thread thread) {
  DWORD code;
  if (!GetExitCodeThread(thread, &code)) return -1;
  return code == STILL_ACTIVE ? 1 : 0;
}

// A thread whose exit code cannot be read may still be running: it gets the
// warning and the termination too, and its handle is closed either way.
int R0ThreadDelete(R0Thread thread) {
  if (R0ThreadIsRunning(thread) != 0) {
    R0DebugPrintf("WARNING: R0ThreadDelete forcing thread termination!!\n");
    TerminateThread(thread, 0);
  }
  CloseHandle(thread);
  return 0;
}

int  R0ThreadSuspend(R0Thread thread) { return SuspendThread(thread) == DWORD(-1) ? -1 : 0; }
int  R0ThreadResume(R0Thread thread) { return ResumeThread(thread) == DWORD(-1) ? -1 : 0; }
void R0ThreadSleep(uint32_t milliseconds) { Sleep(milliseconds); }
