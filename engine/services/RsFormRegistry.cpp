// The engine's built-in form registry, and sorting and searching of any
// registry by form type.
#include "RsFormRegistry.h"

#include "RsBlob.h"
#include "RsDictRes.h"
#include "RsInterfaceForms.h"
#include "RsMatrixList.h"
#include "RsObjectRecords.h"
#include "RsRecordForms.h"
#include "RsTableRes.h"

#include <algorithm>

// Declaration order. The conversions of table entries belong to the
// subsystems that own each form's layout; a row whose conversion is not
// written yet carries none, and its owner puts the function in here.
static RsFormRegRow s_builtIn[] = {
    {RsMakeFormType("DtFm"), 1, 0, RS_FORM_KIND_TABLE, RsDictResSwap},  // dictionary blocks
    {RsMakeFormType("TbFm"), 1, 0, RS_FORM_KIND_TABLE, RsTableResSwap},  // table blocks
    {RsMakeFormType("DaFm"), 1, 0, RS_FORM_KIND_TABLE, RsDictResSwap},  // data stores, as "DtFm"
    {RsMakeFormType("LvFm"), 2, 0, RS_FORM_KIND_TABLE, RsLvFmSwap},  // level descriptions
    {RsMakeFormType("IdFm"), 0, 0, RS_FORM_KIND_BLOCK, nullptr},
    {RsMakeFormType("ObFm"), 2, 0, RS_FORM_KIND_TABLE, RsObFmSwap},  // world-object records
    {RsMakeFormType("InFm"), 1, 0, RS_FORM_KIND_BLOCK, nullptr},
    {RsMakeFormType("GrFm"), 2, 0, RS_FORM_KIND_TABLE, RsGrFmSwap},  // group member lists
    {RsMakeFormType("PhFm"), 1, 0, RS_FORM_KIND_TABLE, RsPhFmSwap},  // physics settings
    {RsMakeFormType("IfFm"), 2, 0, RS_FORM_KIND_TABLE, RsIfFmSwap},  // interfaces
    {RsMakeFormType("SnFm"), 2, 0, RS_FORM_KIND_TABLE, RsSnFmSwap},  // sound descriptions
    {RsMakeFormType("SsFm"), 2, 0, RS_FORM_KIND_TABLE, RsSsFmSwap},  // sound settings
    {RsMakeFormType("ScFm"), 1, 0, RS_FORM_KIND_BLOCK, nullptr},
    {RsMakeFormType("MlFm"), 1, 0, RS_FORM_KIND_TABLE, RsMlFmSwap},  // matrix lists
    {RsMakeFormType("PtFm"), 9, 0, RS_FORM_KIND_TABLE, nullptr},  // accepted, never read
    {RsMakeFormType("StFm"), 0, 0, RS_FORM_KIND_BLOCK, nullptr},
    {RsMakeFormType("TxFm"), 0, 0, RS_FORM_KIND_BLOCK, nullptr},
    {RsMakeFormType("MtFm"), 0, 0, RS_FORM_KIND_BLOCK, nullptr},
    // Resource blobs: nothing to convert, but a blob claiming more than its
    // entry holds, or stored as prepared, is refused before anyone uses it.
    {RsMakeFormType("TrFm"), 1, 0, RS_FORM_KIND_TABLE, RsResourceBlobFixup},
    {RsMakeFormType("MkFm"), 1, 0, RS_FORM_KIND_TABLE, RsResourceBlobFixup},
    {RsMakeFormType("FtFm"), 1, 0, RS_FORM_KIND_TABLE, RsResourceBlobFixup},
};
static constexpr uint32_t kBuiltInCount = sizeof(s_builtIn) / sizeof(s_builtIn[0]);
static_assert(kBuiltInCount == 21);

static bool s_builtInSorted = false;

uint32_t RsFormRegistryGetCount() { return kBuiltInCount; }

RsFormRegRow* RsFormRegistryGetTable() {
  if (!s_builtInSorted) {
    RsFormRegistrySort(s_builtIn, kBuiltInCount);
    s_builtInSorted = true;
  }
  return s_builtIn;
}

int RsFormRegistrySort(RsFormRegRow* rows, uint32_t count) {
  if (!rows || count < 2) return 0;
  std::sort(rows, rows + count,
            [](const RsFormRegRow& a, const RsFormRegRow& b) { return a.formType < b.formType; });
  return 0;
}

int RsFormRegistryFind(RsFormRegRow* rows, uint32_t count, RsFormType type, RsFormRegRow** row) {
  RsFormRegRow* found = nullptr;
  if (rows && count > 0) {
    RsFormRegRow* end = rows + count;
    RsFormRegRow* at = std::lower_bound(
        rows, end, type, [](const RsFormRegRow& r, RsFormType t) { return r.formType < t; });
    if (at != end && at->formType == type) found = at;
  }
  if (row) *row = found;
  return found ? 0 : -5;
}

uint32_t RsGetFormVersion(RsFormType type) {
  RsFormRegRow* row;
  if (RsFormRegistryFind(RsFormRegistryGetTable(), kBuiltInCount, type, &row) < 0) return 0;
  return row->GetVersion();
}
