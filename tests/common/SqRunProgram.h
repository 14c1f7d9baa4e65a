// Runs one of the build's programs from beside the test program, for the
// tests of the command-line tools.
#pragma once
#include "SqTestFiles.h"

#include <windows.h>

#include <string>

// Runs the program with the arguments in the folder (this process's own when
// empty), its output and errors going to the file output names (inherited
// when empty); its exit code, or -1 when it cannot start or does not end.
inline int SqRunProgram(const std::string& program, const std::string& arguments, const std::string& folder,
                        const std::string& output, DWORD timeoutMs = 120000) {
  std::string tool = SqProgramFolder() + "\\" + program, command = "\"" + tool + "\" " + arguments;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = INVALID_HANDLE_VALUE;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (!output.empty()) {
    out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return -1;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = out;
  }
  PROCESS_INFORMATION process;
  DWORD code = DWORD(-1);
  if (CreateProcessA(tool.c_str(), &command[0], nullptr, nullptr, out != INVALID_HANDLE_VALUE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  return int(code);
}
