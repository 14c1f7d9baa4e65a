// FlDirIterator over the location service's find records.
#include "FlDirIterator.h"

#include "FlFile.h"

// Wraps a find record in a First, IsDone, Next loop: construction only prepares the search, First
// must run before an entry can be read, and the queries check m_done first, so they do not ask the
// record about an entry when none is current.
static const R0String* recordOf(const UtString* s) { return s ? s->GetRecord() : nullptr; }

FlDirIterator::FlDirIterator(uint32_t id, const UtString* directory, const UtString* pattern)
    : m_find(nullptr), m_done(1) {
  // m_done is already 1 here, so an early return leaves a finished iterator with a null m_find.
  if (directory && directory->GetByteLength() && !FlDirectoryExists(id, directory)) return;
  m_find = R0LocFindBegin(id, recordOf(directory), recordOf(pattern));
}

FlDirIterator::~FlDirIterator() { R0LocFindEnd(m_find); }

// Testing m_find first makes a search that could not start count as done.
void FlDirIterator::First() { m_done = !m_find || R0LocFindFirst(m_find); }

void FlDirIterator::Next() {
  if (!m_done) m_done = R0LocFindNext(m_find);
}

bool FlDirIterator::IsDone() { return m_done != 0; }

void FlDirIterator::GetName(UtString* out) {
  if (m_done) R0StringClear(out->GetRecord());
  else R0LocFindGetName(m_find, out->GetRecord());
}

uint32_t FlDirIterator::GetSize() { return m_done ? 0 : R0LocFindGetSize(m_find); }

bool FlDirIterator::IsFile() { return !m_done && R0LocFindIsFile(m_find); }

bool FlDirIterator::IsDirectory() { return !m_done && R0LocFindIsDirectory(m_find); }
