// Activity rows, their typed parameters and the connection record.
#include "CMActivity.h"

#include "CMContentItem.h"
#include "R0Debug.h"
#include "TallyAtoms.h"
#include "UtData.h"

// 0x80000000 + 1000: a name that is text of the row, not a stored item.
static constexpr unsigned long kActivityNameTextId = 0x800003E8;

CMActivityConnection::CMActivityConnection(LMLesson* lesson, CMSendCallback callback, void* userData)
    : m_callback(callback), m_userData(userData), m_reserved(0), m_lesson(lesson), m_inRound(0) {}

// A field's value when it holds the given kind; an empty variant otherwise.
static UtVariant Field(UtData* data, UtDict* record, uint32_t keyId, long row, uint32_t type) {
  // The type test is exact: a signed number read as UT_TYPE_ULONG comes back empty, so callers
  // that accept both kinds must ask twice.
  UtVariant value;
  data->GetValue(record, keyId, value, row);
  if (value.GetType() != type) value.Reset();
  return value;
}

CMParam::CMParam() : m_ciKind(0) {}

// The result of Load is dropped here, so a row of an unsupported type still makes a parameter,
// with its name, an empty value and kind 0.
CMParam::CMParam(UtData* table, long row) : m_ciKind(0) { Load(table, row); }

CMParam::CMParam(const CMParam& other) : m_name(other.m_name), m_value(other.m_value), m_ciKind(other.m_ciKind) {}

// Returns false only for a type it cannot read. A value that does not fit its type is logged and
// still returns true, with the value left empty.
bool CMParam::Load(UtData* table, long row) {
  m_name = Field(table, nullptr, ATOM_Parameter, row, UT_TYPE_STRING).GetUtString();
  m_value.Reset();
  m_ciKind = 0;
  UtString type = Field(table, nullptr, ATOM_ValueType, row, UT_TYPE_STRING).GetUtString();
  const char* text = type.GetCString();
  uint32_t valueKey = 0, valueType = UT_TYPE_NONE;
  // Only the first letter of the type text decides, and its case matters.
  switch (text[0]) {
    case 'S': valueKey = ATOM_ValueString, valueType = UT_TYPE_STRING; break;
    case 'N': valueKey = ATOM_ValueNumber, valueType = UT_TYPE_SLONG; break;
    case 'D': valueKey = ATOM_ValueDecimal, valueType = UT_TYPE_FLOAT; break;
    case 'C':
      // The type of the column, not of this row, picks between list and single item, and the list
      // is tried first. A row with no value in the chosen column therefore gives an empty value
      // with the kind set.
      if (table->GetValueType(nullptr, ATOM_ValueCIList) == UT_TYPE_ULONG) {
        m_value = Field(table, nullptr, ATOM_ValueCIList, row, UT_TYPE_ULONG);
        m_ciKind = ATOM_CI_List;
        return true;
      }
      if (table->GetValueType(nullptr, ATOM_ValueCI) == UT_TYPE_ULONG) {
        m_value = Field(table, nullptr, ATOM_ValueCI, row, UT_TYPE_ULONG);
        m_ciKind = ATOM_CI;
        return true;
      }
      // A 'C' row in a table with neither column of unsigned type ends as unsupported.
      [[fallthrough]];
    default:
      R0DebugPrintf("*TALLY: CMParam - unsupported parameter type %s\n", text);
      return false;
  }
  UtVariant value = Field(table, nullptr, valueKey, row, valueType);
  // A number may be stored unsigned; it is read as the signed number.
  if (valueType == UT_TYPE_SLONG && value.GetType() == UT_TYPE_NONE) {
    UtVariant stored = Field(table, nullptr, valueKey, row, UT_TYPE_ULONG);
    // Where long has 32 bits, a stored 4294967295 becomes -1.
    if (stored.GetType() == UT_TYPE_ULONG) value = UtVariant(long(stored.GetU32()));
  }
  if (value.GetType() == UT_TYPE_NONE) {
    R0DebugPrintf("%sCMParam - parameter type mismatch --> Type: %s, Index: %d\n", valueType == UT_TYPE_FLOAT ? "" : "*TALLY: ",
                  text, int(row));
    return true;
  }
  m_value = value;
  return true;
}

CMActivityInfo::CMActivityInfo()
    : m_twoPlayer(0), m_platform(ATOM_Any), m_contentFormat(0), m_gameType(0), m_promptType(0),
      m_activityNameItem(-1), m_mcParams(nullptr) {}

// The default constructor runs first because CopyFrom begins with Clear, which deletes m_mcParams
// and so needs it to be null or valid.
CMActivityInfo::CMActivityInfo(const CMActivityInfo& other) : CMActivityInfo() { CopyFrom(other); }

CMActivityInfo::~CMActivityInfo() { Clear(); }

// Frees what the object owns, the parameters and the answer counts. The plain fields keep their
// values.
void CMActivityInfo::Clear() {
  for (auto at = m_params.begin(); !(at == m_params.end()); at++) delete *at;
  m_params.Clear();
  delete m_mcParams;
  m_mcParams = nullptr;
}

// Takes the parameter over; false (and the parameter deleted) without memory.
bool CMActivityInfo::AddParam(CMParam* param) {
  // No slot is asked for when the parameter is null, so the list never gains an empty entry that
  // Clear, CopyFrom or GetParams would then follow.
  CMParam** slot = param ? m_params.AddNew() : nullptr;
  if (!slot) {
    delete param;
    return false;
  }
  *slot = param;
  return true;
}

void CMActivityInfo::CopyFrom(const CMActivityInfo& other) {
  // Without this test a self-copy would delete the parameters it is about to read.
  if (this == &other) return;
  Clear();
  UtString name;
  // The name is taken resolved, so a source that has only an item number gives the copy its text.
  // GetActivityNameContent on the copy then answers from that text and not from the item.
  other.GetActivityName(&name);
  m_activityName = name;
  m_launchData = other.m_launchData;
  m_twoPlayer = other.m_twoPlayer;
  m_platform = other.m_platform;
  m_contentFormat = other.m_contentFormat;
  m_gameType = other.m_gameType;
  m_promptType = other.m_promptType;
  m_activityNameItem = other.m_activityNameItem;
  if (m_contentFormat == ATOM_MCContent && other.m_mcParams) {
    // Each object deletes its own counts, so they are duplicated and never shared.
    m_mcParams = new CMMCParams(*other.m_mcParams);
  }
  for (auto at = other.m_params.begin(); !(at == other.m_params.end()); at++) {
    if (!AddParam(new CMParam(**at))) break;
  }
}

// The answer counts of a multiple-choice activity row; a count the row
// gives is never below what the smaller counts add up to.
static CMMCParams* ReadMCParams(UtData* table, UtDict* record, long row) {
  CMMCParams* counts = new CMMCParams();
  if (!counts) return nullptr;
  // Gives the larger of the row's count and the fallback, or the fallback when the row has no
  // unsigned value.
  auto read = [&](uint32_t keyId, uint32_t fallback) {
    UtVariant value = Field(table, record, keyId, row, UT_TYPE_ULONG);
    uint32_t given = value.GetType() == UT_TYPE_ULONG ? uint32_t(value.GetU32()) : 0;
    return value.GetType() == UT_TYPE_ULONG && given > fallback ? given : fallback;
  };
  // This count has no lower bound: 1 stands only when the column is not unsigned.
  counts->minCorrectAns = 1;
  if (table->GetValueType(record, ATOM_MinCorrectAns) == UT_TYPE_ULONG)
    counts->minCorrectAns = uint32_t(Field(table, record, ATOM_MinCorrectAns, row, UT_TYPE_ULONG).GetU32());
  // The order matters, since each fallback uses counts set above it. With 2 correct and 3
  // distractors as minimums, a preferred correct count of 1 is raised to 2, a minimum total of 4
  // to 5, and a missing preferred total becomes 2 + 3 = 5.
  counts->minDistractors = read(ATOM_MinDistractors, 0);
  counts->preferredCorrectAns = read(ATOM_PreferredCorrectAns, counts->minCorrectAns);
  counts->minTotalAns = read(ATOM_MinTotalAns, counts->minCorrectAns + counts->minDistractors);
  counts->preferredTotalAns = read(ATOM_PreferredTotalAns, counts->preferredCorrectAns + counts->minDistractors);
  return counts;
}

void CMActivityInfo::Load(UtData* table, UtDict* record, long row) {
  Clear();
  m_activityName = Field(table, record, ATOM_ActivityName, row, UT_TYPE_STRING).GetUtString();
  // Read without Field because the flag may be stored signed or unsigned; any nonzero number
  // counts as set.
  UtVariant twoPlayer;
  table->GetValue(record, ATOM_TwoPlayer, twoPlayer, row);
  m_twoPlayer = (twoPlayer.GetType() == UT_TYPE_ULONG && twoPlayer.GetU32()) ||
                (twoPlayer.GetType() == UT_TYPE_SLONG && twoPlayer.GetS32());
  m_platform = uint32_t(Field(table, record, ATOM_Platform, row, UT_TYPE_ULONG).GetU32Value());
  m_gameType = uint32_t(Field(table, record, ATOM_GameType, row, UT_TYPE_ULONG).GetU32Value());
  m_promptType = uint32_t(Field(table, record, ATOM_PromptType, row, UT_TYPE_ULONG).GetU32Value());
  UtVariant launch = Field(table, record, ATOM_LaunchData, row, UT_TYPE_STRING);
  // A row without launch data leaves the earlier text in place, as Clear does not touch it.
  if (launch.GetType() == UT_TYPE_STRING) m_launchData = launch.GetUtString();
  m_contentFormat = uint32_t(Field(table, record, ATOM_ContentFormat, row, UT_TYPE_ULONG).GetU32Value());
  if (m_contentFormat == ATOM_MCContent) m_mcParams = ReadMCParams(table, record, row);

  if (UtData* params = table->GetDataRef(record, ATOM_tsActivityInfo, row)) {
    uint16_t count = uint16_t(params->GetRowCount(nullptr));  // rows are counted in 16 bits
    for (uint16_t i = 0; i < count; ++i) {
      // Parameters that fail to load are kept too, so list positions match the rows of the nested
      // table.
      if (!AddParam(new CMParam(params, long(i)))) break;
    }
  }
  if (UtData* name = table->GetDataRef(record, ATOM_tsActivityName, row)) {
    UtVariant id;
    name->GetValue(nullptr, ATOM_ContentItemID, id, 0);
    // Only row 0 names the item. An id with its top bit set turns negative here and is treated
    // like -1, as no item.
    if (id.GetType() == UT_TYPE_ULONG) m_activityNameItem = int32_t(id.GetU32());
  }
}

void CMActivityInfo::GetActivityName(UtString* out) const {
  *out = m_activityName;
  // Text from the row wins over the item. The item is looked up again at each call, and the name
  // stays empty when that fails.
  if (m_activityName.GetByteLength() || m_activityNameItem < 0) return;
  UtData item;
  if (!CMResolveContentItem(uint32_t(m_activityNameItem), &item, nullptr, 0, false)) return;
  if (UtString* text = item.GetStringRef(nullptr, ATOM_Text, 0)) *out = *text;
}

void CMActivityInfo::GetActivityNameContent(UtData* out) const {
  out->Reset();
  if (m_activityName.GetByteLength()) {
    // The row's text is given the same shape as a stored item, text and id in row 0, so callers
    // can read both alike.
    out->SetValue(nullptr, ATOM_Text, UtVariant(m_activityName), 0);
    out->SetValue(nullptr, ATOM_ContentItemID, UtVariant(kActivityNameTextId), 0);
    return;
  }
  if (m_activityNameItem >= 0) CMResolveContentItem(uint32_t(m_activityNameItem), out, nullptr, 0, true);
}

// Entries are keyed by the hash of the name: of two parameters with the same name the later one
// stays. Nothing clears the dictionary first.
void CMActivityInfo::GetParams(UtDict* out) const {
  for (auto at = m_params.begin(); !(at == m_params.end()); at++) {
    UtString name((*at)->GetName());
    (*out)[name.GetHash()] = (*at)->GetValue();
  }
}
