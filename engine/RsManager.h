// RsManager, the resource manager that reads archives: here, the list of
// form registries it consults when it meets a form.
#pragma once
#include "RsFormRegistry.h"
#include "UtArray.h"

class RsManager {
public:
  RsManager();
  virtual ~RsManager();

  // Appends a registry (sorted first when asked); a fifth replaces the
  // fourth. Null rows or no rows add nothing. Returns 0.
  int AddFormRegistry(RsFormRegRow* rows, uint32_t count, bool sort);
  // Searches the registries from the last added to the first: 0 and the
  // row, or -5 and null.
  int FindForm(RsFormType type, RsFormRegRow** row);

private:
  UtArray<RsFormRegListEntry, 4, 1> m_registries;
};
