// The learning-library link: the facade's start, the connection it keeps,
// and the round calls of a mission's restart, completion and close.
#include "ZorbitTALLY.h"

#include "GameGlobals.h"
#include "QuestionSet.h"
#include "R0Window.h"
#include "TallyFacade.h"
#include "UtDict.h"

// Keeps one facade and at most one activity connection, and sends a mission's round calls through
// them. Connect returns null until Start has succeeded, and the round functions skip their library
// calls while the link has no facade. They pass the connection held in g_QuestionSet rather than
// the member, so Disconnect has to clear both copies.
AppTALLY::~AppTALLY() { delete m_tally; }

CMActivityConnection* AppTALLY::Connect(const CMActivityInfo& info) {
  // The old connection goes before the new one is tried, so a failed connect does not fall back to
  // it.
  if (m_connection) Disconnect();
  if (!m_tally) return nullptr;
  m_connection = m_tally->ConnectActivity(info, nullptr, nullptr);
  return m_connection;
}

bool AppTALLY::Disconnect() {
  if (m_connection && m_tally) m_tally->DisconnectActivity(m_connection);
  // The question set's copy would dangle otherwise.
  if (g_QuestionSet.Connection == m_connection) g_QuestionSet.Connection = nullptr;
  m_connection = nullptr;
  return true;
}

bool AppTALLY::FindLessonByActivityName(const UtString& name, CMActivityInfo* info) {
  if (!m_tally || !info || !m_tally->GetActivityInfo(info)) return false;
  UtString activity;
  info->GetActivityName(&activity);
  UtString wanted(name);
  return R0StringCompare(activity.GetRecord(), wanted.GetRecord(), 0) == 0;
}

bool ZorbitTALLY::Start() {
  m_tally = new TALLY();
  if (!m_tally) return false;
  if (!m_tally->Initialize(UtDict(), false, false)) {
    delete m_tally;
    // The null keeps the destructor from deleting the facade twice and makes Connect and GameTALLY
    // report none.
    m_tally = nullptr;
    return false;
  }
  UtString user("TALLYDEFAULT", R0_STRING_ANSI);
  if (g_GameGlobals.PlayerName.GetByteLength()) user = g_GameGlobals.PlayerName;
  m_tally->SetCurrentUser(user, 0, true, 0);
  return true;
}

TALLY* GameTALLY() { return ZorbitTALLYPointer ? ZorbitTALLYPointer->GetTALLY() : nullptr; }

void RestartMissionRound() {
  TALLY* tally = GameTALLY();
  if (!tally) return;
  // RoundOpen stays as it was, so if it was set, CloseRound still ends the new round.
  tally->EndRoundWithResult(g_QuestionSet.Connection, false);
  tally->SaveUsers();
  tally->BeginRound(g_QuestionSet.Connection);
}

void CompleteMissionRound() {
  TALLY* tally = GameTALLY();
  if (!tally) return;
  tally->EndRoundWithResult(g_QuestionSet.Connection, true);
  // Keeps a later CloseRound from ending the same round again as not completed.
  g_QuestionSet.RoundOpen = false;
}

void CloseRound() {
  R0SystemShowCursor();
  TALLY* tally = GameTALLY();
  if (!tally) return;
  if (g_QuestionSet.RoundOpen) {
    tally->EndRoundWithResult(g_QuestionSet.Connection, false);
    g_QuestionSet.RoundOpen = false;
  }
  // Comes last because Disconnect may null the connection that the round's end needs.
  ZorbitTALLYPointer->Disconnect();
}
