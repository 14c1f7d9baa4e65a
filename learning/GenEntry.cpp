// The table of generator types and their entries.
#include "GenEntry.h"

#include "TallyAtoms.h"

// Pairs generator type ids with the functions that make their items; GenFindEntry walks the fixed
// table from the top and hands back the matching row's function.
struct GenEntryRow {
  uint32_t type;
  GenEntry entry;
};

// Types may share an entry: the first two rows both lead to EquivalenceGenerate, which is not told
// which one matched.
static const GenEntryRow kEntries[] = {
    {ATOM_Whole_Number_Equation, EquivalenceGenerate},
    {ATOM_Equivalents, EquivalenceGenerate},
    {ATOM_Number_Sequencing, NumberSequenceGenerate},
    {ATOM_Letter_Sequencing, LetterSequenceGenerate},
    {ATOM_MCContent_From_List, MCContentFromListGenerate},
    {ATOM_SeqContent_From_List, ListSequenceGenerate},
    {ATOM_Math_Fact_Families, FactFamiliesGenerate},
    {ATOM_PlaceValue, PlaceValueGenerate},
    {ATOM_ExpandedForm, ExpandedFormGenerate},
    {ATOM_Rounding, RoundingGenerate},
    {ATOM_Odd_and_Even, OddEvenGenerate},
};

GenEntry GenFindEntry(uint32_t generatorType) {
  for (const GenEntryRow& row : kEntries) {
    if (row.type == generatorType) return row.entry;
  }
  return nullptr;
}
