// The message system: copy-on-write parameters, queue order, dispatch to
// handlers, notification of the sender, the manager's results, and that a
// level's queues go away whole.
#include "MgMessage.h"
#include "MgMessageDestination.h"
#include "MgMessageHandler.h"
#include "MgMessageManager.h"
#include "R0Debug.h"
#include "R0Hash.h"
#include "R0Time.h"
#include "SqHeapCheck.h"
#include "UtDict.h"
#include "UtString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The recorders read their value from kKey, so a tag must be stored under it to show up in a log.
// kOther is for keys a message lacks or for a second entry.
constexpr uint32_t kKey = 0x1234;
constexpr uint32_t kOther = 0x5678;

// Filled by CaptureTrace while it is installed as the debug sink. A test clears it first, because
// lines are only ever appended.
std::string g_trace;
void CaptureTrace(const char* line) { g_trace += line; }

// Moves the clock that stamps and delivers messages forward.
void AdvanceClock(uint32_t milliseconds) { R0TimeAddPausedTime(0u - milliseconds); }

// Notes every call it gets and answers with the result it was given.
struct Call {
  char what;  // 'H'andle, 'O'bserve, 'N'otify
  // The number the Recorder was built with, which tells several recorders writing to one log
  // apart.
  int handler;
  uint32_t destination;
  uint32_t state;
  long value;
};

// All three callbacks go through Note, which logs the call and returns m_result. The log belongs
// to the test and must outlive the calls. m_result is public so that a test can change the answer
// between two dispatches.
class Recorder : public MgMessageHandler {
public:
  // The default result of 0 counts as handled and lets the round go on. MG_RESULT_DECLINED and
  // MG_RESULT_STOP change the one or the other.
  Recorder(std::vector<Call>* log, int name, uint32_t result = 0)
      : m_result(result), m_log(log), m_name(name) {}
  uint32_t Handle(uint32_t id, MgMessage* m) override { return Note('H', id, m); }
  uint32_t Observe(uint32_t id, MgMessage* m) override { return Note('O', id, m); }
  uint32_t Notify(uint32_t id, MgMessage* m) override { return Note('N', id, m); }
  uint32_t m_result;

private:
  // The state is copied at the moment of the call, since the same message moves on to other states
  // afterwards. Reading kKey is a typed read: it would add the key to a message that has
  // parameters but not this one.
  uint32_t Note(char what, uint32_t id, MgMessage* m) {
    m_log->push_back({what, m_name, id, m->GetState(), m->GetParamS32(kKey)});
    return m_result;
  }
  std::vector<Call>* m_log;
  int m_name;
};

// Gives one letter and number per call in order, such as "H4 O3 ". The space after the last entry
// is part of the result, so expected strings end with one too.
std::string Trail(const std::vector<Call>& log) {
  std::string s;
  for (const Call& c : log) s += c.what + std::to_string(c.handler) + " ";
  return s;
}

std::vector<long> Values(const std::vector<Call>& log) {
  std::vector<long> v;
  for (const Call& c : log) v.push_back(c.value);
  return v;
}

// ---------------------------------------------------------------- messages

TEST(MessageParams, CopiesShareOneDictionaryUntilOneWrites) {
  MgMessage first;
  first.SetPriority(2.0f);
  first.SetFlags(MG_FLAG_STAY_QUEUED);
  first.SetState(MG_STATE_QUEUED);
  ASSERT_EQ(first.SetParamS32(kKey, 5), 0);

  // Copying takes over priority, flags and the dictionary pointer but not the state: the copy
  // starts idle although the source is marked queued.
  MgMessage copy(first);
  EXPECT_EQ(copy.GetParams(), first.GetParams());
  EXPECT_EQ(copy.GetState(), MG_STATE_IDLE);
  EXPECT_EQ(copy.GetPriority(), 2.0f);
  EXPECT_EQ(copy.GetFlags(), MG_FLAG_STAY_QUEUED);

  // The write must give the copy a dictionary of its own before it stores 9, otherwise first would
  // read 9 as well.
  ASSERT_EQ(copy.SetParamS32(kKey, 9), 0);
  EXPECT_NE(copy.GetParams(), first.GetParams());
  EXPECT_EQ(first.GetParamS32(kKey), 5);
  EXPECT_EQ(copy.GetParamS32(kKey), 9);

  MgMessage assigned;
  assigned.SetParamS32(kOther, 1);  // its own dictionary goes
  assigned = first;
  EXPECT_EQ(assigned.GetParams(), first.GetParams());
  EXPECT_FALSE(assigned.HasParam(kOther));
  assigned.SetParamS32(kKey, 7);
  EXPECT_EQ(first.GetParamS32(kKey), 5);
}

TEST(MessageParams, ReadingAMissingKeyNeverShowsInAnotherCopy) {
  MgMessage first;
  first.SetParamS32(kKey, 5);
  MgMessage copy(first);

  // A missing key makes a read change the dictionary, so a shared one has to be split first. The 5
  // under kKey is carried over into the reader's new dictionary, as the last check shows.
  EXPECT_EQ(copy.GetParamF32(kOther), 0.0f);
  EXPECT_TRUE(copy.HasParam(kOther));  // added to the reader, as typed reads do
  EXPECT_FALSE(first.HasParam(kOther));
  EXPECT_EQ(copy.GetParamS32(kKey), 5);

  // A read of a key both hold changes nothing, so they stay shared.
  MgMessage third(first);
  EXPECT_EQ(third.GetParamS32(kKey), 5);
  EXPECT_EQ(third.GetParams(), first.GetParams());

  // Unshared, the read adds the key in place.
  const UtDict* own = first.GetParams();
  third.SetParamS32(kKey, 6);  // leaves first alone with its dictionary
  // Both earlier sharers have split off by now, so no new dictionary is needed and the pointer
  // stays the same. Were third still sharing, this read would move first to another dictionary.
  EXPECT_EQ(first.GetParamU32(kOther), 0u);
  EXPECT_EQ(first.GetParams(), own);
  EXPECT_TRUE(first.HasParam(kOther));
}

TEST(MessageParams, TypedValuesRoundTripAndMismatchesYieldDefaults) {
  int target = 0;
  MgMessage m;
  m.SetParamS32(1, -7);
  m.SetParamU32(2, 0xFFFFFFFFul);
  m.SetParamF32(3, 2.5f);
  m.SetParamVoidPtr(4, &target);
  m.SetParamString(5, UtString("abc", R0_STRING_ANSI));
  EXPECT_EQ(m.GetParamS32(1), -7);
  EXPECT_EQ(m.GetParamU32(2), 0xFFFFFFFFul);
  EXPECT_EQ(m.GetParamF32(3), 2.5f);
  EXPECT_EQ(m.GetParamVoidPtr(4), &target);
  EXPECT_STREQ(UtString(m.GetParamString(5)).GetCString(), "abc");

  g_trace.clear();
  R0DebugSetSink(CaptureTrace);
  // Key 1 holds a signed integer, so the float read gives 0 and writes a trace line naming GetF32.
  // The float write after it is dropped, and -7 is still there at the end.
  EXPECT_EQ(m.GetParamF32(1), 0.0f);
  m.SetParamF32(1, 9.0f);  // the stored type stays
  R0DebugSetSink(nullptr);
  EXPECT_NE(g_trace.find("GetF32"), std::string::npos);
  EXPECT_EQ(m.GetParamS32(1), -7);
}

// Unlike a dictionary that lacks the key, a message with no dictionary at all is left as it is by
// typed reads.
TEST(MessageParams, WithoutParametersReadsGiveZeroAndMakeNoDictionary) {
  MgMessage m;
  EXPECT_FALSE(m.HasParam(kKey));
  EXPECT_EQ(m.GetParamS32(kKey), 0);
  EXPECT_EQ(m.GetParamVoidPtr(kKey), nullptr);
  EXPECT_EQ(m.GetParamString(kKey).GetByteLength(), 0u);
  EXPECT_EQ(m.GetParams(), nullptr);
}

TEST(MessageParams, SharedDictionariesAreFreedWithTheLastCopy) {
  EXPECT_EQ(SqBlocksLeftBy([] {
              MgMessage* first = new MgMessage;
              // A failed ASSERT inside the lambda leaves only the lambda, not the test around it.
              ASSERT_NE(first, nullptr);
              first->SetParamString(kKey, UtString("a string of some length to be stored", R0_STRING_ANSI));
              // Three messages hold one dictionary here. The write splits third off, the
              // assignment moves second over to third's dictionary, and deleting first then
              // releases the original one. The other goes when second and third leave the scope.
              MgMessage second(*first), third(*first);
              third.SetParamS32(kOther, 1);
              second = third;
              delete first;
            }),
            0u);
}

// ---------------------------------------------------------------- destinations

class MessageDestination : public ::testing::Test {
protected:
  void TearDown() override { R0TimeResetPausedTime(); }

  // A copy stamped long ago, so that it is due whatever its delay. Every
  // copy counts from one reading of the clock: on a slow machine the clock
  // moves between two copies and would reorder copies due at the same time.
  MgMessage Stamped(float priority, uint32_t ago, uint32_t delay, long tag) {
    MgMessage m;
    m.SetPriority(priority);
    // A larger ago means a later stamp, in spite of its name. The copy is due at stamp plus delay:
    // 20 and 30 make it due 50 ms after m_longAgo.
    m.SetTimeStamp(m_longAgo + ago);
    m.SetDelay(delay);
    // Ten times the 100000 ms that m_longAgo lies in the past, so these copies do not expire while
    // a test runs.
    m.SetLifetime(1000000);
    m.SetParamS32(kKey, tag);
    return m;
  }

  std::vector<Call> log;
  MgMessageDestination destination{77};
  // Read once when the fixture is built, which gives all copies of one test the same base.
  uint32_t m_longAgo = R0TimeGetMilliseconds() - 100000;
};

TEST_F(MessageDestination, QueueOrdersByPriorityDueTimeStampAndArrival) {
  struct {
    float priority;
    uint32_t stamp, delay;
    long tag;
  } arrivals[] = {
      {1.0f, 0, 0, 50},    // lower priority: last
      {2.0f, 0, 100, 30},  // same priority, due later
      {2.0f, 0, 0, 10},    // due first
      {2.0f, 50, 50, 21},  // due with 30 but stamped later
      {2.0f, 0, 100, 31},  // equal to 30: behind it
      {2.0f, 0, 100, 32},
      {2.0f, 20, 30, 11},  // due at 50: between 10 and the ones due at 100
  };
  for (auto& a : arrivals) ASSERT_TRUE(destination.Enqueue(Stamped(a.priority, a.stamp, a.delay, a.tag)));
  Recorder handler(&log, 1);
  destination.AddHandler(&handler);

  // A pass ends after the first copy that leaves, so one delivery a pass.
  for (int pass = 0; pass < 8; ++pass) destination.ProcessQueue();
  // There are seven copies and eight passes, so the last pass also runs on an empty queue. 30, 31,
  // 32 and 21 are all due at 100: the stamp puts 21 last, and arrival orders the other three.
  EXPECT_EQ(Values(log), (std::vector<long>{10, 11, 30, 31, 32, 21, 50}));
  EXPECT_EQ(destination.GetQueueCount(), 0u);
}

TEST_F(MessageDestination, HandlersAreOfferedNewestFirstAndStopEndsTheRound) {
  // Added in the order 1 to 4 and therefore offered 4 to 1. The decliner passes the message on,
  // the observer and the one whose threshold of 5 lies above priority 4 only observe, and the
  // oldest handles it.
  Recorder oldest(&log, 1), threshold(&log, 2), observer(&log, 3), decliner(&log, 4, MG_RESULT_DECLINED);
  threshold.SetPriorityThreshold(5.0f);
  observer.SetFlags(MG_HANDLER_OBSERVE_ONLY);
  for (Recorder* h : {&oldest, &threshold, &observer, &decliner}) ASSERT_EQ(destination.AddHandler(h), 0);

  MgMessage m;
  m.SetPriority(4.0f);
  EXPECT_EQ(destination.Dispatch(&m), MG_DISPATCH_HANDLED);
  EXPECT_EQ(Trail(log), "H4 O3 O2 H1 ");
  EXPECT_EQ(m.GetState(), MG_STATE_HANDLED);

  // Priority at the threshold is handled; a stop from the decliner ends it.
  log.clear();
  m.SetPriority(5.0f);
  // Declining and stopping together yields consumed without handled, and the three older handlers
  // are not called.
  decliner.m_result = MG_RESULT_DECLINED | MG_RESULT_STOP;
  EXPECT_EQ(destination.Dispatch(&m), MG_DISPATCH_CONSUMED);
  EXPECT_EQ(Trail(log), "H4 ");
  EXPECT_EQ(m.GetState(), MG_STATE_CONSUMED);

  log.clear();
  // Handling alone does not end the round: 4 handles, 3 still observes, and 2 handles and stops
  // before 1 is reached. The result therefore carries both bits.
  decliner.m_result = 0;
  threshold.m_result = MG_RESULT_STOP;
  EXPECT_EQ(destination.Dispatch(&m), MG_DISPATCH_HANDLED | MG_DISPATCH_CONSUMED);
  EXPECT_EQ(Trail(log), "H4 O3 H2 ");
}

TEST_F(MessageDestination, HandlerListHoldsThirtyTwoAndRemovalKeepsOrder) {
  std::vector<Recorder> handlers;
  // The destination keeps pointers to these recorders, so all 33 are built before the first is
  // added and the vector must not grow afterwards.
  handlers.reserve(33);
  for (int i = 0; i < 33; ++i) handlers.emplace_back(&log, i);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(destination.AddHandler(&handlers[i]), 0);
  // A full list answers -6 and stays unchanged, while removing a handler that is not in the list
  // answers -3.
  EXPECT_EQ(destination.AddHandler(&handlers[32]), -6);
  EXPECT_EQ(destination.FindHandler(&handlers[32]), -1);

  EXPECT_EQ(destination.RemoveHandler(&handlers[5]), 0);
  EXPECT_EQ(destination.RemoveHandler(&handlers[5]), -3);
  // Removal closes the gap: with 5 gone, 6 moves to index 5 and 31 to index 30. The free place at
  // the end then takes the handler refused before.
  EXPECT_EQ(destination.FindHandler(&handlers[6]), 5);
  EXPECT_EQ(destination.FindHandler(&handlers[31]), 30);
  EXPECT_EQ(destination.AddHandler(&handlers[32]), 0);
}

TEST_F(MessageDestination, UnhandledCopyLeavesAfterOneOfferUnlessToldToStay) {
  Recorder decliner(&log, 1, MG_RESULT_DECLINED);
  destination.AddHandler(&decliner);
  ASSERT_TRUE(destination.Enqueue(Stamped(1.0f, 0, 0, 1)));
  destination.ProcessQueue();
  EXPECT_EQ(destination.GetQueueCount(), 0u);

  MgMessage staying = Stamped(1.0f, 0, 0, 2);
  staying.SetFlags(MG_FLAG_STAY_QUEUED);
  ASSERT_TRUE(destination.Enqueue(staying));
  destination.ProcessQueue();
  destination.ProcessQueue();
  EXPECT_EQ(destination.GetQueueCount(), 1u);
  decliner.m_result = 0;  // now it takes it
  destination.ProcessQueue();
  EXPECT_EQ(destination.GetQueueCount(), 0u);
  // The first copy was offered once and left although it was declined. The staying one was offered
  // in three passes, twice declined and then handled, and only the handling removed it.
  EXPECT_EQ(Values(log), (std::vector<long>{1, 2, 2, 2}));
}

TEST_F(MessageDestination, NotDueCopyWaitsAndExpiresOnlyWhenToldToDrop) {
  Recorder handler(&log, 1);
  destination.AddHandler(&handler);
  // Stamped 100000 ms ago with a delay of 200000, it is due about 100000 ms from now, while its
  // lifetime of 10 ms ran out long ago.
  MgMessage waiting = Stamped(1.0f, 0, 200000, 1);  // due far ahead
  waiting.SetLifetime(10);                          // long expired
  ASSERT_TRUE(destination.Enqueue(waiting));
  destination.ProcessQueue();
  EXPECT_EQ(destination.GetQueueCount(), 1u);  // expired, but kept without 0x2000

  // The flag goes on the caller's message, not on the copy already queued in destination, so a
  // second destination is needed to try it.
  waiting.SetFlags(MG_FLAG_NOTIFY_EXPIRED);
  MgMessageDestination other(78);
  ASSERT_TRUE(other.Enqueue(waiting));
  other.ProcessQueue();
  EXPECT_EQ(other.GetQueueCount(), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(MessageDestination, DestructionDeletesQueuedCopies) {
  EXPECT_EQ(SqBlocksLeftBy([this] {
              MgMessageDestination* d = new MgMessageDestination("queue");
              ASSERT_NE(d, nullptr);
              EXPECT_EQ(d->GetId(), R0HashString("queue"));
              // None of the five copies is processed, so they are still queued when the
              // destination is deleted and its destructor has to free them with their
              // dictionaries.
              for (long i = 0; i < 5; ++i) d->Enqueue(Stamped(1.0f, 0, 0, i));
              delete d;
            }),
            0u);
}

// ---------------------------------------------------------------- manager

class MessageManager : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(MgMessageManagerSetupLevel(), 0); }
  // The clock has to be set back as well as the level, because AdvanceClock shifts it for the
  // whole process and the next test would start with that shift.
  void TearDown() override {
    MgMessageManagerResetLevel();
    R0TimeResetPausedTime();
  }
  std::vector<Call> log;
};

TEST(MessageManagerWithoutLevel, EveryCallGivesMinusFour) {
  // This test has no fixture, so it removes the level itself and does not depend on which tests
  // ran before.
  MgMessageManagerResetLevel();
  // The log can be null because no call reaches the handler without a level. Note would
  // dereference it.
  Recorder handler(nullptr, 0);
  MgMessage m;
  EXPECT_EQ(MgMessageManagerCreateDestination(1), -4);
  EXPECT_EQ(MgMessageManagerCreateDestinationByName("a"), -4);
  EXPECT_EQ(MgMessageManagerAddHandler(1, &handler), -4);
  EXPECT_EQ(MgMessageManagerRemoveHandler(1, &handler), -4);
  EXPECT_EQ(MgMessageManagerPost(1, &m), -4);
  EXPECT_EQ(MgMessageManagerProcess(), -4);
  EXPECT_EQ(MgMessageManagerProcessDestination(1), -4);
  EXPECT_EQ(MgMessageManagerNotifySender(1, &m), -4);
  EXPECT_EQ(MgMessageManagerSendNowS32(1, 1.0f, kKey, 1), -4);
}

TEST_F(MessageManager, MissingDestinationsAndNullHandlers) {
  Recorder handler(&log, 1);
  MgMessage m;
  // No destination 99 exists, so notifying the sender fails with the same -3 as posting to the
  // missing destination 5.
  m.SetSender(99);
  EXPECT_EQ(MgMessageManagerPost(5, &m), -3);
  EXPECT_EQ(MgMessageManagerProcessDestination(5), -3);
  EXPECT_EQ(MgMessageManagerRemoveHandler(5, &handler), -3);
  EXPECT_EQ(MgMessageManagerNotifySender(5, &m), -3);
  EXPECT_EQ(MgMessageManagerAddHandler(5, nullptr), -3);

  // Adding a handler makes the destination; a name stands for its key id.
  EXPECT_EQ(MgMessageManagerAddHandler(5, &handler), 0);
  // Creating a destination that exists already is no error and gives 0.
  EXPECT_EQ(MgMessageManagerCreateDestination(5), 0);
  EXPECT_EQ(MgMessageManagerRemoveHandler(5, &handler), 0);
  EXPECT_EQ(MgMessageManagerRemoveHandler(5, &handler), -3);
  EXPECT_EQ(MgMessageManagerCreateDestinationByName("abc"), 0);
  // The number is the id that the name "abc" turns into. A result of 0 instead of -3 shows that
  // the destination made by name is found by id.
  EXPECT_EQ(MgMessageManagerProcessDestination(0x352441C2), 0);
}

TEST_F(MessageManager, SendNowDeliversDuringTheCallAndQueuesNothing) {
  Recorder handler(&log, 1);
  MgMessageManagerAddHandler(3, &handler);
  EXPECT_EQ(MgMessageManagerSendNowS32(3, 1.0f, kKey, 42), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].value, 42);
  EXPECT_EQ(log[0].destination, 3u);
  // Any copy left in the queue would be due after this step, and Process would then log a second
  // call.
  AdvanceClock(1000);
  EXPECT_EQ(MgMessageManagerProcess(), 0);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(MessageManager, PostedMessagesWaitForTheirTimeAndComeByPriority) {
  Recorder handler(&log, 1);
  MgMessageManagerAddHandler(3, &handler);
  MgMessage m;
  m.SetLifetime(100000);
  m.SetParamS32(kKey, 1);
  m.SetPriority(1.0f);
  ASSERT_EQ(MgMessageManagerPost(3, &m), 0);
  EXPECT_EQ(m.GetState(), MG_STATE_IDLE);  // the caller keeps its message
  // Post queues a copy, so the same message can be changed and posted again without touching the
  // copies already waiting.
  m.SetParamS32(kKey, 2);
  m.SetPriority(2.0f);
  ASSERT_EQ(MgMessageManagerPost(3, &m), 0);
  m.SetParamS32(kKey, 3);
  m.SetDelay(100);
  ASSERT_EQ(MgMessageManagerPost(3, &m), 0);

  AdvanceClock(50);
  for (int pass = 0; pass < 4; ++pass) MgMessageManagerProcess();
  // Copy 3 has the higher priority and so stands ahead of 1 in the queue, yet 1 is delivered: a
  // copy that is not due does not block those behind it.
  EXPECT_EQ(Values(log), (std::vector<long>{2, 1}));  // 3 is not due yet
  AdvanceClock(100);
  MgMessageManagerProcess();
  EXPECT_EQ(Values(log), (std::vector<long>{2, 1, 3}));
}

TEST_F(MessageManager, DestinationsAreProcessedInAscendingId) {
  Recorder high(&log, 9), low(&log, 2);
  MgMessageManagerAddHandler(900, &high);
  MgMessageManagerAddHandler(20, &low);
  // Sent to the higher id first, so that the order of sending cannot produce the expected trail.
  // One Process call delivers from both queues, and the lifetime of 0 does not keep the copies
  // from delivery 10 ms later.
  MgMessageManagerSendS32(0, 900, 0, 1.0f, 0, 0, kKey, 1);
  MgMessageManagerSendS32(0, 20, 0, 1.0f, 0, 0, kKey, 1);
  AdvanceClock(10);
  EXPECT_EQ(MgMessageManagerProcess(), 0);
  EXPECT_EQ(Trail(log), "H2 H9 ");
}

TEST_F(MessageManager, SenderIsToldWhatBecameOfItsMessage) {
  std::vector<Call> sent;
  Recorder receiver(&log, 1), senderSide(&sent, 5);
  MgMessageManagerAddHandler(3, &receiver);
  MgMessageManagerAddHandler(4, &senderSide);
  const uint32_t all = MG_FLAG_NOTIFY_OFFERED | MG_FLAG_NOTIFY_HANDLED | MG_FLAG_NOTIFY_DECLINED |
                       MG_FLAG_NOTIFY_CONSUMED | MG_FLAG_NOTIFY_OBSERVED;
  // The immediate flag dispatches during the call, so the notifications are in place without a
  // Process. The arguments after the flags are receiver, sender, priority, delay and lifetime.
  EXPECT_EQ(MgMessageManagerSendS32(all | MG_FLAG_IMMEDIATE, 3, 4, 1.0f, 0, 0, kKey, 1), 0);
  receiver.m_result = MG_RESULT_STOP;
  EXPECT_EQ(MgMessageManagerSendS32(all | MG_FLAG_IMMEDIATE, 3, 4, 1.0f, 0, 0, kKey, 1), 0);
  std::vector<uint32_t> states;
  for (const Call& c : sent) {
    EXPECT_EQ(c.what, 'N');
    EXPECT_EQ(c.destination, 3u);  // the receiver's id
    states.push_back(c.state);
  }
  // The first send gives offered and handled; the second, answered with stop, adds consumed.
  // Declined and observed were asked for too but did not occur, so nothing is sent for them.
  EXPECT_EQ(states, (std::vector<uint32_t>{MG_STATE_OFFERED, MG_STATE_HANDLED, MG_STATE_OFFERED,
                                           MG_STATE_HANDLED, MG_STATE_CONSUMED}));

  // Expiry with the drop flag tells the sender too.
  sent.clear();
  // With a delay of 100000 and a lifetime of 5, a step of 10 ms expires the copy long before it is
  // due. The expired flag wins over the one to stay queued.
  EXPECT_EQ(MgMessageManagerSendS32(MG_FLAG_NOTIFY_EXPIRED | MG_FLAG_STAY_QUEUED, 3, 4, 1.0f, 100000, 5,
                                    kKey, 1),
            0);
  AdvanceClock(10);
  MgMessageManagerProcess();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].state, MG_STATE_EXPIRED);
}

TEST_F(MessageManager, NotificationStopsAtTheFirstHandlerThatSaysSo) {
  std::vector<Call> sent;
  Recorder first(&sent, 1), stopper(&sent, 2, MG_RESULT_STOP), last(&sent, 3);
  MgMessageDestination alone(1);
  for (Recorder* h : {&first, &stopper, &last}) alone.AddHandler(h);
  MgMessage m;
  // Notification runs from the oldest handler to the newest, the reverse of Dispatch. The result
  // counts the handlers called, including the one that stopped it.
  EXPECT_EQ(alone.NotifyHandlers(8, &m), 2);
  EXPECT_EQ(Trail(sent), "N1 N2 ");
}

TEST_F(MessageManager, ResetWithQueuedMessagesLeavesNothingBehind) {
  // The level made by SetUp goes first, so that the one measured is both set up and removed inside
  // the lambda. TearDown later resets once more with no level present.
  MgMessageManagerResetLevel();
  EXPECT_EQ(SqBlocksLeftBy([] {
              ASSERT_EQ(MgMessageManagerSetupLevel(), 0);
              for (uint32_t id = 1; id <= 20; ++id) {
                ASSERT_EQ(MgMessageManagerCreateDestination(id * 7919), 0);
                MgMessage m;
                // The delay keeps all 60 copies queued until the reset. The three copies in each
                // queue share the dictionary of a message that is itself gone by then.
                m.SetDelay(100000);
                m.SetParamString(kKey, UtString("queued until the level goes", R0_STRING_ANSI));
                for (int i = 0; i < 3; ++i) ASSERT_EQ(MgMessageManagerPost(id * 7919, &m), 0);
              }
              MgMessageManagerResetLevel();
            }),
            0u);
}

}  // namespace
