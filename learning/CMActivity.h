// Activities: the program part that shows the content. An activity row of
// the product pack's activity table becomes a CMActivityInfo (name,
// platform, formats, launch data, typed parameters and, for multiple-choice
// content, the answer counts); connecting it gives the activity a
// CMActivityConnection for its rounds and messages.
#pragma once
#include "UtList.h"
#include "UtStrFixed.h"
#include "UtString.h"
#include "UtVariant.h"

#include <cstdint>

class LMLesson;
class UtData;
class UtDict;

typedef void (*CMSendCallback)(const UtString& packet, void* userData);

class CMActivityConnection {
public:
  CMActivityConnection(LMLesson* lesson, CMSendCallback callback, void* userData);
  virtual ~CMActivityConnection() {}

  CMSendCallback GetSendCallback() const { return m_callback; }
  void* GetUserData() const { return m_userData; }
  LMLesson* GetLesson() const { return m_lesson; }
  bool IsInRound() const { return m_inRound != 0; }
  void SetInRound(bool inRound) { m_inRound = inRound; }

private:
  CMSendCallback m_callback;
  void* m_userData;
  uint32_t m_reserved;
  LMLesson* m_lesson;
  uint8_t m_inRound;
};

// One typed parameter: a string, a signed number, a float, or the id of a
// content item or of a content-item list (told apart by the CI kind).
class CMParam {
public:
  CMParam();
  CMParam(UtData* table, long row);
  CMParam(const CMParam& other);
  CMParam& operator=(const CMParam& other) = delete;
  virtual ~CMParam() {}

  // False for a type this library does not know; a known type whose value
  // field is missing keeps an empty value and still gives true.
  bool Load(UtData* table, long row);

  const UtString& GetName() const { return m_name; }
  const UtVariant& GetValue() const { return m_value; }
  uint32_t GetCIKind() const { return m_ciKind; }

private:
  UtString m_name;
  UtVariant m_value;
  uint32_t m_ciKind;  // ATOM_CI, ATOM_CI_List or 0
};

struct CMMCParams {
  uint32_t minCorrectAns;
  uint32_t minDistractors;
  uint32_t preferredCorrectAns;
  uint32_t minTotalAns;
  uint32_t preferredTotalAns;
};

class CMActivityInfo {
public:
  CMActivityInfo();
  CMActivityInfo(const CMActivityInfo& other);
  CMActivityInfo& operator=(const CMActivityInfo& other) = delete;
  virtual ~CMActivityInfo();

  void CopyFrom(const CMActivityInfo& other);
  void Load(UtData* table, UtDict* record, long row);

  // The name, from the activity's content item when the row gave no text.
  void GetActivityName(UtString* out) const;
  void GetActivityNameContent(UtData* out) const;
  // Every parameter's value under the key id of its name.
  void GetParams(UtDict* out) const;

  bool GetTwoPlayer() const { return m_twoPlayer != 0; }
  uint32_t GetPlatform() const { return m_platform; }
  uint32_t GetContentFormat() const { return m_contentFormat; }
  uint32_t GetGameType() const { return m_gameType; }
  uint32_t GetPromptType() const { return m_promptType; }
  void GetLaunchData(UtString* out) const { *out = m_launchData; }
  const CMMCParams* GetMCParams() const { return m_mcParams; }
  const UtList<CMParam*>& GetParamList() const { return m_params; }

private:
  void Clear();
  bool AddParam(CMParam* param);

  uint8_t m_twoPlayer;
  UtStrFixed<256> m_launchData;
  uint32_t m_platform;
  uint32_t m_contentFormat;
  uint32_t m_gameType;
  uint32_t m_promptType;
  UtStrFixed<256> m_activityName;
  int32_t m_activityNameItem;  // content item id, -1 for none
  CMMCParams* m_mcParams;      // owned; only for "MCContent"
  UtList<CMParam*> m_params;   // owned
};
