// The table of generator types and their entries.
#include "GenEntry.h"

#include "TallyAtoms.h"

struct GenEntryRow {
  uint32_t type;
  GenEntry entry;
};

static const GenEntryRow kEntries[] = {
    {ATOM_Whole_Number_Equation, EquivalenceGenerate},
    {ATOM_Equivalents, EquivalenceGenerate},
    {ATOM_Math_Fact_Families, FactFamiliesGenerate},
};

GenEntry GenFindEntry(uint32_t generatorType) {
  for (const GenEntryRow& row : kEntries) {
    if (row.type == generatorType) return row.entry;
  }
  return nullptr;
}
