// ZorbitTALLY: the game's link to the learning library. It owns the
// program's only facade and keeps the running mission's activity
// connection; the round calls of a mission's restart, completion and close
// go through here in the order the library expects them.
#pragma once

class CMActivityConnection;
class CMActivityInfo;
class TALLY;
class UtString;

class AppTALLY {
public:
  AppTALLY() = default;
  // Deletes the facade; a kept connection is not disconnected first
  // (the stop callback closes the round before it gets here).
  virtual ~AppTALLY();
  virtual bool Start() { return false; }
  AppTALLY(const AppTALLY&) = delete;
  AppTALLY& operator=(const AppTALLY&) = delete;

  TALLY* GetTALLY() { return m_tally; }
  // Disconnects a kept connection first; the new one is kept.
  CMActivityConnection* Connect(const CMActivityInfo& info);
  bool Disconnect();  // always true
  bool FindLessonByActivityName(const UtString& name, CMActivityInfo* info);

protected:
  TALLY* m_tally = nullptr;
  CMActivityConnection* m_connection = nullptr;
};

class ZorbitTALLY : public AppTALLY {
public:
  // The facade initialised from its INI section and the library's
  // defaults, with the kept player (or "TALLYDEFAULT") signed in; false,
  // with no facade, when initialisation fails.
  bool Start() override;
};

// The facade of the one link, or null.
TALLY* GameTALLY();

// A failed attempt: the round ends not completed, users are saved, a new
// round begins on the same connection (which records nothing itself).
void RestartMissionRound();
// The mission reached its exit: the round ends completed.
void CompleteMissionRound();
// The link's close, run whenever a mission is left: the cursor comes back;
// an open round ends not completed; the activity disconnects (which saves
// the users).
void CloseRound();
