// FlDirIterator: the entries of one directory at a location, "." and ".."
// left out, in the order the system gives them.
#pragma once
#include <cstdint>

#include "R0Loc.h"
#include "UtString.h"

class FlDirIterator {
public:
  // Without a directory the location's folder is listed; without a pattern
  // every entry ("*.*"). A directory that does not exist lists nothing.
  FlDirIterator(uint32_t id, const UtString* directory = nullptr, const UtString* pattern = nullptr);
  virtual ~FlDirIterator();
  FlDirIterator(const FlDirIterator&) = delete;
  FlDirIterator& operator=(const FlDirIterator&) = delete;

  virtual void     First();
  virtual void     Next();
  virtual bool     IsDone();
  virtual void     GetName(UtString* out);  // ANSI; empty when done
  virtual uint32_t GetSize();
  virtual bool     IsFile();
  virtual bool     IsDirectory();

private:
  R0LocFind* m_find;  // null when the iterator could not start
  uint8_t m_done;
};
