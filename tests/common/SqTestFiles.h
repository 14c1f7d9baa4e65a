// Test helpers on real files: the temporary folder and a folder of a test's
// own below it, the program's folder and INI file, whole-file writes and
// reads, tree removal that never follows a directory link, and read-only
// engine strings over a copy of a test's text.
#pragma once
#include "R0String.h"
#include "UtString.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>

// The system's temporary folder, without a closing separator.
inline std::string SqTempFolder() {
  char temp[MAX_PATH];
  std::string path(temp, GetTempPathA(MAX_PATH, temp));
  return path.substr(0, path.size() - 1);
}

// A folder named for the test and this process below the temporary folder,
// so that test programs running side by side do not meet. Not made here.
inline std::string SqTestFolder(const char* name) {
  return SqTempFolder() + "\\" + name + std::to_string(GetCurrentProcessId());
}

inline std::string SqProgramPath() {
  char module[MAX_PATH];
  return std::string(module, GetModuleFileNameA(nullptr, module, MAX_PATH));
}

inline std::string SqProgramFolder() {
  std::string path = SqProgramPath();
  return path.substr(0, path.rfind('\\'));
}

// The INI file named for the program, next to it: the one R0Loc and the
// system configuration read.
inline std::string SqProgramIni() {
  std::string path = SqProgramPath();
  return path.substr(0, path.rfind('.')) + ".ini";
}

inline bool SqExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline bool SqIsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes or replaces the file; a file that cannot be made fails the test.
inline void SqWriteFile(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD written;
  WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

// The first 256 bytes of a file, or "<missing>" when it cannot be opened.
inline std::string SqReadFile(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[256];
  DWORD n = 0;
  ReadFile(h, buffer, sizeof buffer, &n, nullptr);
  CloseHandle(h);
  return std::string(buffer, n);
}

// Removes a test folder with plain system calls, never following a link: a
// directory link is removed as an entry, what it leads to is not entered.
inline void SqRemoveTree(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName, child = path + "\\" + name;
      if (name == "." || name == "..") continue;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        SqRemoveTree(child);
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryA(child.c_str());
      else
        DeleteFileA(child.c_str());
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

// A read-only engine string over a copy of the text: get() is an ANSI view
// for the R0 calls, str() the same text as a UtString for the calls that
// take one. The view is made at each get(), so that copies stay sound.
class SqText {
public:
  explicit SqText(std::string text) : m_text(std::move(text)), m_string(m_text.c_str(), R0_STRING_ANSI) {}
  const R0String* get() const { return R0StringViewCString(&m_view, m_text.c_str()); }
  const UtString* str() const { return &m_string; }

private:
  std::string m_text;
  UtString m_string;
  mutable R0String m_view;
};

// The text of an engine string in the working encoding; the string itself
// is left as it is.
inline std::string SqTextOf(const R0String* record) {
  UtString copy(record);
  return copy.GetCString();
}

inline std::string SqTextOf(const UtString& s) { return SqTextOf(s.GetRecord()); }
