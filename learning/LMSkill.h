// LMSkill: one skill of a lesson. It ties the lesson's skill row to the
// skill's definition in the content store's skill tree (levels, the
// sublevels of its current level, content groups, parameters and prompts)
// and to the current user's record of the skill (RKSkillLevel), and counts
// the items handed out per sublevel until they are answered.
#pragma once
#include "UtStrFixed.h"

#include <cstdint>
#include <map>

class RKSkillLevel;
class TALLY;
class UtData;
class UtDict;
struct RKSubLevelStats;

class LMSkill {
public:
  LMSkill(TALLY* facade, UtData* skillInfo, long row);
  virtual ~LMSkill();
  LMSkill(const LMSkill&) = delete;
  LMSkill& operator=(const LMSkill&) = delete;

  void GetAddress(UtString* out) const;
  void GetAddressHalves(UtString* first, UtString* second) const;
  void SetLevel(int32_t level);
  UtData* GetContentParams(uint32_t contentFormat);
  UtData* GetSkillLevels();
  // A text of the skill's "tsSkill" record (row 0); null when absent.
  UtString* GetSkillText(uint32_t keyId);
  bool BuildUserRecord(UtData* out);
  RKSkillLevel* MakeSkillLevel();
  void StartLevel(bool force);
  void EndLevel();
  bool IsMastered(bool force);
  bool GetSubLevelStats(int32_t subLevel, RKSubLevelStats* out);
  bool RecordSuccess(uint32_t subLevelId);
  bool RecordFailure(uint32_t subLevelId);
  void AddDrawn(int32_t count, long rowIndex);

  int32_t GetLevel() const { return m_level; }
  int32_t GetStartSubLevel() const { return m_startSubLevel; }
  int32_t GetEndSubLevel() const { return m_endSubLevel; }
  int32_t GetCurrentSubLevel() const { return m_currentSubLevel; }
  UtData* GetSubLevelTable();
  UtDict* GetGroupsDirectory() const { return m_groups; }
  UtDict* GetGeneratedDirectory() const { return m_generated; }
  UtDict* GetContentPrompts() const { return m_prompts; }
  RKSkillLevel* GetLevelRecord() const { return m_levelRecord; }

private:
  bool Record(uint32_t subLevelId, bool success);

  TALLY* m_facade;
  UtStrFixed<32> m_firstHalf;
  UtStrFixed<32> m_secondHalf;
  int32_t m_level;
  int32_t m_startSubLevel;
  int32_t m_endSubLevel;
  int32_t m_currentSubLevel;
  UtDict* m_skillDirectory;
  UtDict* m_skill;  // "tsSkill"
  UtDict* m_levelMap;
  UtDict* m_groups;
  UtDict* m_generated;
  UtDict* m_prompts;  // "tsContentPrompt"
  RKSkillLevel* m_levelRecord;
  std::map<uint32_t, int32_t> m_drawn;  // SubLevelID -> items handed out, not yet answered
};
