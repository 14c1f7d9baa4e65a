// The activity message channel: requests of an activity of Platform
// "Director" decoded into dictionaries, answered by the facade's own
// operations, and the replies sent back through the connection's callback.
//
// The channel's values come from the activity, so what reaches the user's
// records is held to plain one-part names, rows near the start of a record
// and item counts a round can use.
#include "TallyFacade.h"

#include "R0Debug.h"
#include "TallyAtoms.h"
#include "TallyPacket.h"
#include "LMLesson.h"
#include "UtData.h"
#include "UtDict.h"

#include <cstring>

// Rows and items a request may ask for.
constexpr long TALLY_CHANNEL_MAX_ROW = 1023;
// A larger request is cut to this number, not refused; GetContent then reports the shortfall
// through its errorCode.
constexpr long TALLY_CHANNEL_MAX_ITEMS = 100;
// Counted in bytes; a name of exactly 64 still passes.
constexpr size_t TALLY_CHANNEL_MAX_NAME = 64;

// Accepts a null connection and a connection without a lesson, and answers false for both.
// ProcessMessage relies on that: it dereferences the connection later without a null check of its
// own.
static bool IsDirector(CMActivityConnection* connection) {
  LMLesson* lesson = connection ? connection->GetLesson() : nullptr;
  return lesson && lesson->GetActivityInfo().GetPlatform() == ATOM_Director;
}

// Sends a message that answers no request. The packet is encoded into the string's own record, not
// into m_replyBuffer, so a call does not disturb that buffer. False means nothing was sent: there
// was no connection, no callback, or a lesson of another platform.
bool TALLY::SendMsgToLA(CMActivityConnection* connection, const UtString& name, const TallyMessageDict& dict) {
  if (!connection || !connection->GetSendCallback()) return false;
  if (!IsDirector(connection)) {
    R0DebugPrintf("*TALLY: Failed to SendMsgToLA");
    return false;
  }
  UtString packet;
  EncodeMessagePacket(name, dict, packet.GetRecord());
  connection->GetSendCallback()(packet, connection->GetUserData());
  return true;
}

namespace {

// Treats a missing key and an entry of type NONE alike, as nullptr, so callers test only once. The
// pointer leads into the request and is good only while that dictionary stays unchanged.
const UtVariant* Find(const UtDict& request, uint32_t key) {
  auto entry = request.find(key);
  return entry == request.end() || entry->second.GetType() == UT_TYPE_NONE ? nullptr : &entry->second;
}

// Takes signed and unsigned long entries only; a number sent as text, such as "5", is not
// converted. On false *value is left untouched, which NumberOr needs to keep its fallback.
bool Number(const UtDict& request, uint32_t key, long* value) {
  const UtVariant* v = Find(request, key);
  if (!v || (v->GetType() != UT_TYPE_SLONG && v->GetType() != UT_TYPE_ULONG)) return false;
  *value = v->GetType() == UT_TYPE_SLONG ? v->GetS32() : long(v->GetU32());
  return true;
}

// A value of the wrong type gives the fallback just as a missing one does, so the sender gets no
// error for it.
long NumberOr(const UtDict& request, uint32_t key, long fallback) {
  long value = fallback;
  Number(request, key, &value);
  return value;
}

// Leaves *value as it was when the key is missing or holds no string, so an optional text simply
// stays empty.
bool Text(const UtDict& request, uint32_t key, UtString* value) {
  const UtVariant* v = Find(request, key);
  if (!v || v->GetType() != UT_TYPE_STRING) return false;
  *value = v->GetUtString();
  return true;
}

// A product key or record name from the channel: one part of plain
// letters, digits, "_", "-" and blanks, not one of the store's own "__"
// keys.
bool IsChannelName(const UtString& name) {
  UtString copy(name);
  const char* text = copy.GetCString();
  size_t length = strlen(text);
  // strlen stops at the first zero byte, so comparing it with the byte length refuses a name with
  // a zero inside: "abc", a zero and "def" gives 3 against 7. The empty name must be refused here,
  // before text[length - 1] is read below.
  if (length == 0 || length > TALLY_CHANNEL_MAX_NAME || length != copy.GetByteLength()) return false;
  // One leading underscore is allowed, two are not. Blanks may stand inside a name but not at
  // either end.
  if (!strncmp(text, "__", 2) || text[0] == ' ' || text[length - 1] == ' ') return false;
  for (const char* c = text; *c; ++c) {
    // The ranges are spelled out so that the answer does not depend on the locale. Path signs,
    // dots, colons and bytes outside ASCII all fail.
    bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                 *c == '_' || *c == '-' || *c == ' ';
    if (!plain) return false;
  }
  return true;
}

// -1 is what a request without RecordIdx gets, so it must pass; the highest row accepted is 1023
// itself.
bool IsChannelRow(long row) { return row >= -1 && row <= TALLY_CHANNEL_MAX_ROW; }

UtVariant Signed(long value) { return UtVariant(value); }
UtVariant Unsigned(unsigned long value) { return UtVariant(value); }
UtVariant String(const char* text) { return UtVariant(UtString(text, R0_STRING_ANSI)); }

}  // namespace

// Answers one request into reply; false for a message this channel does not
// know. Replies that carry data are marked for the reply buffer.
bool TALLY::Answer(const UtDict& request, CMActivityConnection* connection, uint32_t message, TallyMessageDict* reply,
                   const char** replyName) {
  // The message is the hash of the request's msg text, matched against the atoms. A known message
  // returns true even when its operation failed: the failure travels in errorCode, and the caller
  // still sends the reply.
  switch (message) {
  case ATOM_GetPlayerName: {
    *replyName = "PlayerName";
    UtString name;
    GetPlayerName(&name);
    reply->Set("errorCode", Signed(0));
    reply->Set("Name", UtVariant(name));
    return true;
  }
  case ATOM_GetContent: {
    *replyName = "Content";
    // Both numbers are kept: asked is what the errorCode is measured against, count is what is
    // really requested. Asking for 250 gives a count of 100, and asking for -3 gives 0.
    const long asked = NumberOr(request, ATOM_NumberOfItems, 1);
    long count = asked < 0 ? 0 : asked > TALLY_CHANNEL_MAX_ITEMS ? TALLY_CHANNEL_MAX_ITEMS : asked;
    if (count != asked) R0DebugPrintf("*TALLY: GetContent for %ld items draws %ld\n", asked, count);
    // count goes in as the number wanted and is read afterwards as the number delivered.
    RetrieveContent(connection, &count, m_contentData, NumberOr(request, ATOM_Unique, 0) != 0, false);
    // With 5 asked, 5 delivered gives 0, 3 gives -2 and none gives -1. A request cut from 250 to
    // 100 therefore reports -2 even when all 100 arrive.
    reply->Set("errorCode", Signed(count >= asked ? 0 : count > 0 ? -2 : -1));
    // The reply carries the address of the facade's own m_contentData, not the items. The next
    // GetContent works on the same object, and Shutdown deletes it.
    reply->Set("Content", UtVariant(static_cast<void*>(m_contentData)));
    reply->Set("NumberOfItems", Signed(count));
    return true;
  }
  case ATOM_GetEquation: {
    *replyName = "Equation";
    UtString op;
    // The six limits have no starting value. They are read only by GetEquation, which the && chain
    // reaches only after each Number call has filled its own.
    long aMin, aMax, bMin, bMax, cMin, cMax, a = 0, b = 0, c = 0;
    bool ok = Text(request, ATOM_OperatorType, &op) && Number(request, ATOM_AMin, &aMin) &&
              Number(request, ATOM_AMax, &aMax) && Number(request, ATOM_BMin, &bMin) &&
              Number(request, ATOM_BMax, &bMax) && Number(request, ATOM_CMin, &cMin) &&
              Number(request, ATOM_CMax, &cMax) &&
              GetEquation(op, aMin, aMax, bMin, bMax, cMin, cMax, NumberOr(request, ATOM_AStep, 1),
                          NumberOr(request, ATOM_BStep, 1), NumberOr(request, ATOM_AllowRegrouping, 1), &a, &b, &c);
    reply->Set("errorCode", Signed(ok ? 0 : -1));
    // A failed request gets the errorCode alone, so a, b and c are not sent as if they were an
    // answer.
    if (ok) {
      reply->Set("AValue", Signed(a));
      reply->Set("BValue", Signed(b));
      reply->Set("CValue", Signed(c));
      reply->Set("OperatorType", UtVariant(op));
    }
    return true;
  }
  case ATOM_GetProductValue:
  case ATOM_SetProductValue: {
    const bool set = message == ATOM_SetProductValue;
    *replyName = set ? "AckSetProductValue" : "ProductValue";
    UtString key, subPath;
    const UtVariant* value = Find(request, ATOM_Value);
    // Without a key name, or without a value to set, the reply is only errorCode -1. Later
    // failures also return the sub path, key and row, so the sender can tell which request failed.
    if (!Text(request, ATOM_KeyName, &key) || (set && !value)) {
      reply->Set("errorCode", Signed(-1));
      return true;
    }
    Text(request, ATOM_ProductSubPath, &subPath);
    const long row = NumberOr(request, ATOM_RecordIdx, -1);
    // The sub path may be empty, but when given it must meet the same name rules as the key. This
    // check has to come before the store is touched, for reading as well as writing.
    bool ok = IsChannelName(key) && (!subPath.GetByteLength() || IsChannelName(subPath)) && IsChannelRow(row);
    if (!ok)
      R0DebugPrintf("*TALLY: %s refused: a name or row outside what the channel may reach\n",
                    set ? "SetProductValue" : "GetProductValue");
    UtVariant found;
    // Runs only when the names and row passed; ok then takes over the result of the store, so a
    // refusal and a failed access both end as -1.
    if (ok) ok = set ? SetProductValue(subPath, key, *value, row, false) : GetProductValue(subPath, key, &found, row, false);
    reply->Set("errorCode", Signed(ok ? 0 : -1));
    reply->Set("ProductSubPath", UtVariant(subPath));
    reply->Set("KeyName", UtVariant(key));
    if (ok && !set) reply->Set("Value", found);
    reply->Set("RecordIdx", Signed(row));
    return true;
  }
  case ATOM_SetResultSuccess:
  case ATOM_SetResultFailure:
  case ATOM_SetResultExposed: {
    *replyName = message == ATOM_SetResultSuccess   ? "AckSetResultSuccess"
                 : message == ATOM_SetResultFailure ? "AckSetResultFailure"
                                                    : "AckSetResultExposed";
    UtString skill;
    long level, subLevel;
    // level and subLevel are set only if the whole chain holds, hence the test of ok before each
    // call below.
    bool ok = Text(request, ATOM_SkillAddress, &skill) && Number(request, ATOM_Level, &level) &&
              Number(request, ATOM_SubLevelID, &subLevel);
    if (ok && message == ATOM_SetResultSuccess) SetResultSuccess(connection, skill, level, uint32_t(subLevel));
    if (ok && message == ATOM_SetResultFailure) SetResultFailure(connection, skill, level, uint32_t(subLevel));
    if (ok && message == ATOM_SetResultExposed) SetResultExposure(connection, skill, level, uint32_t(subLevel));
    // 0 says that the three fields could be read and the call was made; nothing the call returns
    // is looked at.
    reply->Set("errorCode", Signed(ok ? 0 : -1));
    return true;
  }
  case ATOM_BeginRound:
    *replyName = "AckBeginRound";
    BeginRound(connection);
    reply->Set("errorCode", Signed(0));
    return true;
  case ATOM_EndRound: {
    *replyName = "AckEndRound";
    bool intervention = false;
    // A request without RoundCompleted counts as a completed round; only an explicit 0 ends it as
    // not completed.
    bool completed = EndRound(connection, NumberOr(request, ATOM_RoundCompleted, 1) != 0, &intervention);
    reply->Set("errorCode", Signed(0));
    reply->Set("InterventionNeeded", Signed(intervention));
    reply->Set("LessonCompleted", Signed(completed));
    return true;
  }
  case ATOM_GetLesson:
    *replyName = "AckGetLesson";
    reply->Set("errorCode", Signed(0));
    reply->Set("LessonNumber", Unsigned(GetLesson()));
    return true;
  case ATOM_GetLessonCompleted:
    *replyName = "AckGetLessonCompleted";
    reply->Set("errorCode", Signed(0));
    reply->Set("LessonCompleted", Signed(GetLessonCompleted(NumberOr(request, ATOM_WasEverCompleted, 0) != 0)));
    return true;
  case ATOM_CurrRoundAchievedMasteryPct:
    *replyName = "AckCurrRoundAchievedMasteryPct";
    reply->Set("errorCode", Signed(0));
    reply->Set("RoundAchievedMasteryPct", Signed(CurrentRoundAchievedMasteryPercentage(connection)));
    return true;
  case ATOM_GetActivityParams: {
    *replyName = "ActivityParams";
    reply->Set("errorCode", Signed(0));
    // The parameters are written into the same reply, beside the errorCode set above. On failure
    // the code is set again to -1.
    if (!GetActivityParams(connection, reply)) reply->Set("errorCode", Signed(-1));
    return true;
  }
  case ATOM_GetMinQuestionsPerRound:
    *replyName = "MinQuestionsPerRound";
    reply->Set("errorCode", Signed(0));
    reply->Set("MinQuestionsPerRound", Unsigned(GetMinQuestionsPerRound(connection)));
    return true;
  default:
    // replyName is still unset here, so the caller must not build a packet from it.
    return false;
  }
}

// Runs one request from decoding to callback. Answer acts before the callback is looked up, so
// false does not prove that the request had no effect.
bool TALLY::ProcessMessage(const UtDict& request, CMActivityConnection* connection) {
  const uint32_t working = R0StringGetWorkingEncoding();
  R0StringSetWorkingEncoding(R0_STRING_ANSI);
  // The destructor puts the caller's encoding back on each return path, including the early ones.
  struct Restore {
    uint32_t encoding;
    ~Restore() { R0StringSetWorkingEncoding(encoding); }
  } restore{working};
  if (!IsDirector(connection)) {
    R0DebugPrintf("*TALLY::ProcessMessage() - Unsupported platform");
    return false;
  }
  UtString name;
  // The result is not checked: a request without a msg text goes on to Answer with an empty name.
  Text(request, ATOM_msg, &name);
  TallyMessageDict reply;
  reply.Set("SenderID", String("TALLY"));
  const char* replyName = nullptr;
  if (!Answer(request, connection, name.GetHash(), &reply, &replyName)) {
    R0DebugPrintf("*TALLY: %s is an unsupported message\n", name.GetCString());
    return false;
  }
  CMSendCallback callback = connection->GetSendCallback();
  if (!callback) return false;
  // Every reply goes through the growable reply buffer, so that none is
  // ever cut to a fixed length.
  TallyHeapScope heap(this);
  // Declared after the heap scope, so the packet is destroyed before the scope ends.
  UtString packet;
  // m_replyBuffer is null before Initialize and after Shutdown; the packet's own record serves
  // then.
  if (m_replyBuffer) packet.AssignRecord(EncodeMessagePacket(UtString(replyName, R0_STRING_ANSI), reply, m_replyBuffer));
  else EncodeMessagePacket(UtString(replyName, R0_STRING_ANSI), reply, packet.GetRecord());
  // The caller's encoding must be back before its callback runs, which is earlier than the
  // destructor would do it. The destructor then sets it once more, after anything the callback
  // changed.
  R0StringSetWorkingEncoding(working);
  callback(packet, connection->GetUserData());
  return true;
}
