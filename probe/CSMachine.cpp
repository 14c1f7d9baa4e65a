// The processor as a source for the record: CPUID and the time-stamp counter
// executed under an exception handler (a processor without the instruction
// faults instead of answering), and the clock timed by the performance
// counter.
#include "CSCPUInfo.h"

#include <windows.h>

// The two instructions, each in a stub of its own whose address the handler
// knows: a fault there resumes at the stub's failure exit, which returns 0.
extern "C" {
int CSRawCpuid(uint32_t leaf, uint32_t regs[4]) __asm__("cs_raw_cpuid");
int CSRawTimeStamp(uint64_t* counter) __asm__("cs_raw_time_stamp");
extern char s_cpuidAt[] __asm__("cs_cpuid_at");
extern char s_cpuidFault[] __asm__("cs_cpuid_fault");
extern char s_timeStampAt[] __asm__("cs_time_stamp_at");
extern char s_timeStampFault[] __asm__("cs_time_stamp_fault");
}

__asm__(R"(
  .text
  .p2align 4
cs_raw_cpuid:
  pushl %ebx
  pushl %esi
  movl 12(%esp), %eax
  movl 16(%esp), %esi
  xorl %ecx, %ecx
cs_cpuid_at:
  cpuid
  movl %eax, 0(%esi)
  movl %ebx, 4(%esi)
  movl %ecx, 8(%esi)
  movl %edx, 12(%esi)
  movl $1, %eax
  popl %esi
  popl %ebx
  ret
cs_cpuid_fault:
  xorl %eax, %eax
  popl %esi
  popl %ebx
  ret

  .p2align 4
cs_raw_time_stamp:
  movl 4(%esp), %ecx
cs_time_stamp_at:
  rdtsc
  movl %eax, 0(%ecx)
  movl %edx, 4(%ecx)
  movl $1, %eax
  ret
cs_time_stamp_fault:
  xorl %eax, %eax
  ret
)");

namespace {

LONG CALLBACK ResumeAfterFault(EXCEPTION_POINTERS* info) {
  const void* at = info->ExceptionRecord->ExceptionAddress;
  const char* resume = at == s_cpuidAt ? s_cpuidFault : at == s_timeStampAt ? s_timeStampFault : nullptr;
  if (!resume) return EXCEPTION_CONTINUE_SEARCH;
  info->ContextRecord->Eip = DWORD(uintptr_t(resume));
  return EXCEPTION_CONTINUE_EXECUTION;
}

// Runs one stub with the handler in place; the stub's result.
template <typename Stub>
int Guarded(Stub stub) {
  PVOID handler = AddVectoredExceptionHandler(1, ResumeAfterFault);
  int result = stub();
  if (handler) RemoveVectoredExceptionHandler(handler);
  return result;
}

bool ReadTimeStamp(uint64_t* counter) {
  return Guarded([counter] { return CSRawTimeStamp(counter); }) != 0;
}

// Busy-waits by the performance counter. The overhead form returns after
// its first two counter readings, so that what the timing itself costs can
// be taken off the measured cycles.
void Wait(int32_t milliseconds, bool overheadOnly) {
  LARGE_INTEGER frequency, start, now;
  if (!QueryPerformanceFrequency(&frequency)) return;
  QueryPerformanceCounter(&start);
  const LONGLONG counts = frequency.QuadPart / 1000 * milliseconds;
  do {
    QueryPerformanceCounter(&now);
  } while (!overheadOnly && now.QuadPart - start.QuadPart < counts);
}

// Time-stamp cycles across one wait, or -1 when reading the counter faults.
int64_t TimedCycles(bool overheadOnly) {
  uint64_t before, after;
  if (!ReadTimeStamp(&before)) return -1;
  Wait(50, overheadOnly);
  if (!ReadTimeStamp(&after)) return -1;
  return int64_t(after - before);
}

class MachineSource final : public CSCPUSource {
public:
  bool Cpuid(uint32_t leaf, uint32_t regs[4]) const override {
    return Guarded([leaf, regs] { return CSRawCpuid(leaf, regs); }) != 0;
  }

  // A counter that faults gives no clock at all rather than a figure made
  // from the failure value.
  int32_t MeasureClock() const override {
    int64_t cycles = TimedCycles(false);
    int64_t overhead = TimedCycles(true);
    if (cycles < 0 || overhead < 0) return -1;
    return int32_t((cycles - overhead) / 50 / 1000);
  }
};

}  // namespace

const CSCPUSource& CSMachineSource() {
  static const MachineSource s_machine;
  return s_machine;
}
