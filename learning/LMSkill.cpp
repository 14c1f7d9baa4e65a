// Skills: the skill tree's records of one skill and the user's record of
// its current level.
#include "LMSkill.h"

#include "CMRecordField.h"
#include "ContentManager.h"
#include "R0Debug.h"
#include "RKSkillLevel.h"
#include "TallyFacade.h"
#include "TallyAtoms.h"
#include "UtData.h"

// Links a lesson's skill row to its definition in the content store and to the user's record of
// it. The constructor follows four ids down the skill tree, and SetLevel then finds the containers
// of one level, which the table and parameter getters read. StartLevel opens the level record that
// answers are written to, until EndLevel deletes it. AddDrawn notes items handed out and Record
// uses them up, which decides whether an answer counts. Mastery and statistics can also be asked
// with no record open, through a temporary one.
static constexpr uint32_t ATOM_tsMCParams = TallyAtom("tsMCParams");
static constexpr uint32_t ATOM_tsSeqParams = TallyAtom("tsSeqParams");

static UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

static UtData* ContentStore(TALLY* facade) {
  ContentManager* content = facade->GetContentManager();
  return content ? content->GetContentStore() : nullptr;
}

LMSkill::LMSkill(TALLY* facade, UtData* skillInfo, long row)
    : m_facade(facade), m_level(-1), m_startSubLevel(1), m_endSubLevel(0), m_currentSubLevel(-1),
      m_skillDirectory(nullptr), m_skill(nullptr), m_levelMap(nullptr), m_groups(nullptr), m_generated(nullptr),
      m_prompts(nullptr), m_levelRecord(nullptr) {
  unsigned long ids[4];
  const uint32_t keys[4] = {ATOM_SubjectID, ATOM_TopicID, ATOM_SubTopicID, ATOM_SkillID};
  for (int i = 0; i < 4; ++i) ids[i] = CMU32FieldOrZero(skillInfo, nullptr, keys[i], row);
  m_firstHalf.AssignULong(ids[0]);
  m_firstHalf.AppendText(":");
  m_firstHalf.AppendULong(ids[1]);
  m_secondHalf.AssignULong(ids[2]);
  m_secondHalf.AppendText(":");
  m_secondHalf.AppendULong(ids[3]);

  ContentManager* content = facade->GetContentManager();
  if (content) {
    UtDict* directory = content->FindNamedContainer(nullptr, Text("SkillTree"), true);
    // Goes one container deeper per id, in the order subject, topic, subtopic, skill. The first
    // missing one ends the walk with null, and the skill then has no levels.
    for (int i = 0; i < 4 && directory; ++i) directory = content->FindNamedContainer(directory, CMDecimalName(ids[i]), true);
    m_skillDirectory = directory;
    m_skill = directory ? content->FindSkillRecord(directory) : nullptr;
  }
  // Needs m_skill and m_skillDirectory, so it comes after the walk. m_level starts at -1 so that
  // level 0 is not mistaken for the level already set.
  SetLevel(int32_t(CMU32FieldOrZero(skillInfo, nullptr, ATOM_Level, row)));
  m_startSubLevel = int32_t(CMU32FieldOrZero(skillInfo, nullptr, ATOM_StartSubLevel, row));
  if (m_startSubLevel < 1) m_startSubLevel = 1;
  m_endSubLevel = int32_t(CMU32FieldOrZero(skillInfo, nullptr, ATOM_EndSubLevel, row));
  // An end of 0 means up to the last sublevel, taken as the table's row count. The table is found
  // through m_levelMap, so SetLevel must have run.
  if (!m_endSubLevel) {
    UtData* subLevels = GetSubLevelTable();
    m_endSubLevel = subLevels ? int32_t(subLevels->GetRowCount(nullptr)) : 0;
  }
}

LMSkill::~LMSkill() { EndLevel(); }

// Halves "3:2" and "1:7" give "3:2:1:7", the form LMLesson::FindSkill compares.
void LMSkill::GetAddress(UtString* out) const {
  *out = m_firstHalf;
  out->AppendText(":");
  out->AppendRecord(m_secondHalf.GetRecord());
}

void LMSkill::GetAddressHalves(UtString* first, UtString* second) const {
  *first = m_firstHalf;
  *second = m_secondHalf;
}

UtData* LMSkill::GetSkillLevels() {
  UtData* store = ContentStore(m_facade);
  return store && m_skill ? store->GetDataRef(m_skill, ATOM_tsSkillLevels, 0) : nullptr;
}

UtString* LMSkill::GetSkillText(uint32_t keyId) {
  UtData* store = ContentStore(m_facade);
  return store && m_skill ? store->GetStringRef(m_skill, keyId, 0) : nullptr;
}

UtData* LMSkill::GetSubLevelTable() {
  UtData* store = ContentStore(m_facade);
  return store && m_levelMap ? store->GetDataRef(m_levelMap, ATOM_tsSubLevel, 0) : nullptr;
}

// The pointers are cleared before the search, so an unknown level leaves them null instead of
// pointing at the previous level. m_level is set even then, and a repeated call with the same
// number returns without searching again. Of duplicate level rows the first is used.
void LMSkill::SetLevel(int32_t level) {
  if (level == m_level) return;
  m_level = level;
  m_levelMap = m_groups = m_generated = m_prompts = nullptr;
  UtData* levels = GetSkillLevels();
  ContentManager* content = m_facade->GetContentManager();
  if (!levels || !content) return;
  long row = -1;
  for (uint32_t i = 0; i < levels->GetRowCount(nullptr) && row < 0; ++i) {
    unsigned long number;
    if (CMGetU32Field(levels, nullptr, ATOM_Level, long(i), &number) && long(number) == level) row = long(i);
  }
  if (row < 0) return;
  // The containers are named by the row's LevelID, not by the level number that was searched for.
  UtString levelId = CMDecimalName(CMU32FieldOrZero(levels, nullptr, ATOM_LevelID, row));
  UtDict* directory = m_skillDirectory ? content->FindNamedContainer(m_skillDirectory, levelId, true) : nullptr;
  if (!directory) return;
  m_groups = content->FindNamedContainer(directory, levelId, true, "Groups");
  m_generated = content->FindNamedContainer(directory, levelId, true, "Generated");
  if (UtDict* file = content->FindNamedContainer(directory, levelId, false, "tsLevel"))
    m_levelMap = content->FindChild(file, Text("LevelMap"));
  if (UtDict* file = content->FindNamedContainer(directory, levelId, false, "ContentPrompts"))
    m_prompts = content->FindChild(file, Text("tsContentPrompt"));
}

UtData* LMSkill::GetContentParams(uint32_t contentFormat) {
  UtData* store = ContentStore(m_facade);
  if (!store || !m_levelMap) return nullptr;
  if (contentFormat == ATOM_MCContent) return store->GetDataRef(m_levelMap, ATOM_tsMCParams, 0);
  if (contentFormat == ATOM_SeqContent) return store->GetDataRef(m_levelMap, ATOM_tsSeqParams, 0);
  return nullptr;
}

bool LMSkill::BuildUserRecord(UtData* out) {
  out->Reset();
  UtData* levels = GetSkillLevels();
  if (!levels) return true;
  // GetSubLevelTable serves the current level, so the loop switches this skill through its levels
  // and the saved one is set again at the end, also after a failed write. Output rows keep the
  // index of the level row; a row without a level number is skipped and leaves a gap.
  int32_t before = m_level;
  bool built = true;
  for (uint32_t i = 0; i < levels->GetRowCount(nullptr) && built; ++i) {
    unsigned long level;
    if (!CMGetU32Field(levels, nullptr, ATOM_Level, long(i), &level)) continue;
    if (out->SetValue(nullptr, ATOM_LevelNumber, UtVariant(level), long(i)) < 0) {
      built = false;
      break;
    }
    unsigned long levelMinimum = CMU32FieldOrZero(levels, nullptr, ATOM_MinSubLevelQuestions, long(i));
    SetLevel(int32_t(level));
    UtData* subLevels = GetSubLevelTable();
    uint32_t count = subLevels ? subLevels->GetRowCount(nullptr) : 0;
    for (uint32_t k = 0; k < count; ++k) {
      unsigned long minimum;
      // A sublevel without its own minimum takes its level's: with 5 on the level, such a sublevel
      // gets 5.
      if (!CMGetU32Field(subLevels, nullptr, ATOM_MinSubLevelQuestions, long(k), &minimum)) minimum = levelMinimum;
      const std::pair<uint32_t, unsigned long> values[] = {
          {ATOM_SubLevel, CMU32FieldOrZero(subLevels, nullptr, ATOM_SubLevel, long(k))},
          {ATOM_SubLevelID, CMU32FieldOrZero(subLevels, nullptr, ATOM_SubLevelID, long(k))},
          {ATOM_MinSubLevelQuestions, minimum},
          {ATOM_ItemCount, 0}};
      for (const auto& [key, value] : values) out->SetArrayElementValue(nullptr, key, UtVariant(value), long(i), k);
    }
  }
  SetLevel(before);
  return built;
}

// The caller owns the result. The record is made for the level set at this moment.
RKSkillLevel* LMSkill::MakeSkillLevel() {
  UtStrFixed<256> curriculumName, appName;
  m_facade->GetCurriculumName(&curriculumName);
  m_facade->GetAppName(&appName);
  return new RKSkillLevel(m_facade->GetCurrentUser(), this, curriculumName, appName, m_level,
                          m_facade->GetMasteryPercentage(), m_facade->GetRecordTime());
}

void LMSkill::StartLevel(bool force) {
  EndLevel();
  m_levelRecord = MakeSkillLevel();
  if (m_levelRecord) m_currentSubLevel = m_levelRecord->AdvanceCurrent(force);
}

// Can be called repeatedly; LMLesson's destructor and this class's own both do so.
void LMSkill::EndLevel() {
  delete m_levelRecord;
  m_levelRecord = nullptr;
  m_drawn.clear();
}

// Also updates m_currentSubLevel, which InterventionNeeded reads later. The record is advanced
// before it is asked whether the sublevels from start to end are mastered. A record without data
// gives false and leaves the current sublevel alone.
bool LMSkill::IsMastered(bool force) {
  RKSkillLevel* temporary = m_levelRecord ? nullptr : MakeSkillLevel();
  RKSkillLevel* record = m_levelRecord ? m_levelRecord : temporary;
  bool mastered = false;
  if (record && record->HasData()) {
    m_currentSubLevel = record->AdvanceCurrent(force);
    mastered = record->AllMastered(m_startSubLevel, m_endSubLevel, force);
  }
  delete temporary;
  return mastered;
}

// On false, out has not been filled; RangeTest leaves such a sublevel out of its sums.
bool LMSkill::GetSubLevelStats(int32_t subLevel, RKSubLevelStats* out) {
  RKSkillLevel* temporary = m_levelRecord ? nullptr : MakeSkillLevel();
  RKSkillLevel* record = m_levelRecord ? m_levelRecord : temporary;
  bool available = record && record->HasData() && out;
  if (available) record->GetStats(subLevel, out, false);
  delete temporary;
  return available;
}

// rowIndex is a zero-based row of the sublevel table, while the count is kept under that row's
// SubLevelID, the key answers arrive with.
void LMSkill::AddDrawn(int32_t count, long rowIndex) {
  UtData* subLevels = GetSubLevelTable();
  if (!subLevels || rowIndex < 0 || uint32_t(rowIndex) >= subLevels->GetRowCount(nullptr)) return;
  m_drawn[uint32_t(CMU32FieldOrZero(subLevels, nullptr, ATOM_SubLevelID, rowIndex))] += count;
}

// The success or failure is recorded whenever a level record is open, but an attempt is added only
// for an item handed out. With two items drawn for a sublevel and three answers, the first two
// return true and the third returns false, so the round log takes it as uncounted.
bool LMSkill::Record(uint32_t subLevelId, bool success) {
  if (!m_levelRecord) return false;
  if (success)
    m_levelRecord->RecordSuccess(subLevelId);
  else
    m_levelRecord->RecordFailure(subLevelId);
  auto drawn = m_drawn.find(subLevelId);
  if (drawn == m_drawn.end() || drawn->second <= 0) return false;
  m_levelRecord->RecordAttempt(subLevelId);
  --drawn->second;
  return true;
}

bool LMSkill::RecordSuccess(uint32_t subLevelId) { return Record(subLevelId, true); }
bool LMSkill::RecordFailure(uint32_t subLevelId) { return Record(subLevelId, false); }
