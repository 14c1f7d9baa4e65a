// Resolution of the references in a request's items.
#include "CMContentRecord.h"

#include "CMContentItem.h"
#include "CMRecordField.h"
#include "TallyAtoms.h"
#include "UtData.h"

// Resolves row i of a sub-record when its ContentItemID names a stored item.
static bool ResolveRow(UtData* rows, long i) {
  unsigned long id;
  // A row without an id or with a generated one has nothing to resolve and counts as done:
  // 0x80000005 is left alone, 0x7FFFFFFF is looked up.
  if (!CMGetU32Field(rows, nullptr, ATOM_ContentItemID, i, &id) || id >= CM_GENERATED_ID) return true;
  return CMResolveContentItem(uint32_t(id), rows, nullptr, i, true);
}

static bool ResolveAllRows(UtData* rows) {
  bool resolved = true;
  uint32_t count = rows->GetRowCount(nullptr);
  // Goes on after a failure, so one bad reference does not leave the later rows unfilled.
  for (uint32_t i = 0; i < count; ++i)
    if (!ResolveRow(rows, long(i))) resolved = false;
  return resolved;
}

bool ResolveMCContent(UtData* result, UtDict* container, long row) {
  UtData* base = result->GetDataRef(container, ATOM_tsBase, row);
  if (!base) return false;
  // A base store must exist but may be empty; if its row fails, the answers are not touched.
  if (base->GetRowCount(nullptr) > 0 && !ResolveRow(base, 0)) return false;
  UtData* answers = result->GetDataRef(container, ATOM_tsAnswers, row);
  return answers ? ResolveAllRows(answers) : true;
}

bool ResolveSeqContent(UtData* result, UtDict* container, long row) {
  UtData* items = result->GetDataRef(container, ATOM_tsSeqItems, row);
  return items ? ResolveAllRows(items) : true;
}

bool ResolveBasicContent(UtData* result, UtDict* container, long row) {
  // Which field holds a reference depends on the row's ValueType here, so ResolveRow does not fit.
  UtData* params = result->GetDataRef(container, ATOM_tsBasicParams, row);
  return params ? CMResolveParameterRows(params) : true;
}
