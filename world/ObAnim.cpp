// Animated objects: construction from the two channels' parameters, the
// operations of both channels and their repetition on animated children
// with sync set, and the frame's update that advances the channels and
// keeps a bone attachment in step with the animation.
#include "ObAnim.h"

#include "EvEventQueue.h"
#include "R0Anim.h"
#include "R0GrCharacter.h"
#include "R0GrObject.h"

#include <cmath>
#include <cstring>

// Calls on either channel are packed into an OpArgs and sent through Apply, which runs ApplyHere
// on this object and, when that returns 0 and the channel's sync switch is set, repeats the
// operation on the children through SyncChildren. Each child goes through its own Apply, so its
// own switch decides whether the operation travels further down. Update lets the position code run
// first, then advances the channels, then moves the bone attachment and queues the object for
// rendering. Keys fired by the advance can run scripts that destroy the object, so a watch guards
// that stretch. The two hooks are shared by all animated objects.
static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

int ObAnim::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObAnim::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

// One channel's 16 bytes in the creation data; the two 16-bit fields put scale at byte 12.
struct ObAnimChannelParameters {
  int32_t index;
  float offset;
  uint16_t loops;
  uint16_t unused;
  float scale;
};

// Copied over the raw creation bytes, so the layout must not change: the second channel begins at
// 84 + 16 = 100 and its scale lies at 100 + 12 = 112.
struct ObAnimParameters {
  uint8_t draw[84];
  ObAnimChannelParameters channels[2];
};
static_assert(sizeof(ObAnimParameters) == 116 && offsetof(ObAnimParameters, channels[1].scale) == 112);

ObAnim::ObAnim(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held)
    : ObDraw(typeId, record, creation, parts, held), neverAdvanced(1), animSync(0), tuvSync(0), channels{},
      destroyed(nullptr) {
  ObAnimParameters p = {};
  // These defaults count only when creation is null; index -1 then leaves both channels idle.
  for (ObAnimChannelParameters& c : p.channels) c.index = -1, c.scale = 1.0f;
  // Overwrites every default, so creation must hold all 116 bytes.
  if (creation) memcpy(&p, creation, sizeof p);
  AddKindFlags(OB_KIND_ANIM);
  for (uint8_t n = 0; n < 2; ++n) {
    ObAnimChannel* channel = &channels[n];
    // Kind and owner must be set before a start, which reads the draw object through the owner and
    // sets up tracks by kind.
    channel->kind = n;
    channel->owner = this;
    // Reset frees trackPositions, which is sound here because channels{} has made it null.
    ObAnimChannelReset(channel);
    const ObAnimChannelParameters& c = p.channels[n];
    // The result is not needed: an index the draw object lacks leaves the channel reset, and the
    // object is built with it idle.
    if (c.index != -1) ObAnimChannelStart(channel, c.index, OB_ANIM_STARTED, c.offset, 0, c.loops, c.scale);
  }
  if (s_createHook) s_createHook(this);
}

ObAnim::~ObAnim() {
  // The hook runs before the channels are reset, so it still sees what they were playing.
  if (s_destroyHook) s_destroyHook(this);
  for (ObAnimChannel& channel : channels) ObAnimChannelReset(&channel);
  // Points at a flag in a watch on the stack of a running advance, which reads it once the object
  // is gone.
  if (destroyed) *destroyed = true;
}

uint16_t ObAnim::GetClass() { return OB_ANIM; }

int ObAnim::Update(uint32_t argument) {
  // Read before AdvanceAnims clears the flag, so the attachment is updated once more in the frame
  // after the last applied advance.
  const bool advancedBefore = flags & OB_FLAG_ANIM_ADVANCED;
  int result = ObPosition::Update(argument);
  if (result < 0) return result;
  {
    ObAnimDestroyWatch watch(this);
    result = AdvanceAnims();
    // AdvanceAnims returns 0 for a destroyed object too, so only the watch can tell. After this
    // point no member may be read.
    if (watch.Gone()) return 0;
  }
  if (result < 0) return result;
  if ((flags & OB_FLAG_ANIM_ADVANCED) || advancedBefore) UpdateBoneAttachment();
  // Cleared only after the advance, which reads it to decide whether its steps are applied to the
  // controllers.
  visibleChannels = 0;
  return QueueForRender();
}

int ObAnim::AdvanceAnims() {
  flags &= ~OB_FLAG_ANIM_ADVANCED;
  ObAnimDestroyWatch watch(this);
  for (ObAnimChannel& channel : channels) {
    // Stopped and ended channels are advanced as well: they do not step, but their controller's
    // default key still fires.
    if (channel.state == OB_ANIM_IDLE) continue;
    ObAnimChannelAdvance(&channel);
    // The channels are part of the object, so the loop must not go on to the next one.
    if (watch.Gone()) return 0;
  }
  return 0;
}

// One operation on one channel --------------------------------------------------------

uint8_t& ObAnim::Sync(uint8_t channel) { return channel == OB_ANIM_CHANNEL ? animSync : tuvSync; }

// Starts, changes, reset, resume and stop return from the switch. Offset, loop count and scale
// leave it and share the tail, which needs a channel that is not idle.
int ObAnim::ApplyHere(uint8_t n, Op op, const OpArgs& a) {
  ObAnimChannel* channel = &channels[n];
  switch (op) {
    case Op::START:
      return ObAnimChannelStart(channel, a.index, OB_ANIM_STARTED, a.value, 0, a.loops, a.scale);
    case Op::FRAME_START: {
      const int result = ObAnimChannelStart(channel, a.index, OB_ANIM_STOPPED, a.value, 0, a.loops, a.scale);
      // The channel starts out stopped, and the advance places the controller only for a started
      // one, so a step of 0 frames shows the chosen frame here.
      if (result == 0 && channel->controller && n == OB_ANIM_CHANNEL)
        R0AnimStep(channel->controller, int32_t(channel->position), 0);
      return result;
    }
    case Op::CHANGE: {
      // Without an earlier applied animation there is nothing to blend from, so the blend drops to
      // 0 and the start takes the plain path.
      const float blend = channel->state == OB_ANIM_IDLE || neverAdvanced ? 0 : a.blend;
      return ObAnimChannelStart(channel, a.index, OB_ANIM_STARTED, a.value, blend, a.loops, a.scale);
    }
    case Op::RESET:
      ObAnimChannelReset(channel);
      return 0;
    case Op::RESUME:
      // Only a stopped channel resumes; an ended one must first be given a loop or room to move,
      // which makes it stopped again.
      if (channel->state != OB_ANIM_STOPPED) return OB_RESULT_NO_ANIM;
      // Started rather than playing, so the next advance places the controller at the current
      // position before it steps.
      channel->state = OB_ANIM_STARTED;
      return 0;
    case Op::STOP:
      // Stopping an idle, ended or already stopped channel changes nothing and still succeeds.
      if (channel->state == OB_ANIM_STARTED || channel->state == OB_ANIM_PLAYING) channel->state = OB_ANIM_STOPPED;
      return 0;
    default:
      break;
  }
  if (channel->state == OB_ANIM_IDLE) return OB_RESULT_NO_ANIM;
  if (op == Op::OFFSET) {
    // Written as a negated range so that a NaN is refused too.
    if (!(a.value >= 0 && a.value <= 1)) return -3;
    // An offset of 0.5 in 40 frames gives position 20; 1 gives the length itself.
    channel->position = uint32_t(a.value * float(channel->length));
  } else if (op == Op::LOOPS) {
    channel->loops = a.loops;
  } else {
    // Scales this close to zero become exactly 0, so later sign tests see neither direction.
    channel->scale = std::fabs(a.scale) <= 0.00001f ? 0 : a.scale;
  }
  ObAnimChannelRearm(channel);
  return 0;
}

int ObAnim::Apply(uint8_t n, Op op, const OpArgs& a) {
  const int result = ApplyHere(n, op, a);
  // Children follow only a success here, and their own results are dropped.
  if (result == 0 && Sync(n)) SyncChildren(n, op, a);
  return result;
}

// Starts find the child's own animation of the same name; changes go to
// children playing an animation of that name; a reset resets every child.
void ObAnim::SyncChildren(uint8_t n, Op op, const OpArgs& a) {
  if (!childQueue) return;
  uint32_t key = 0;
  // Read after the operation has run here, so a start passes on the key of the new animation. A
  // reset has already idled the channel and has no key to give.
  if (op != Op::RESET && GetKey(n, &key) != 0) return;
  const bool start = op == Op::START || op == Op::FRAME_START || op == Op::CHANGE;
  EvEventQueue::State saved;
  // The queue has a single cursor, and a walk of the same children may be under way; its place is
  // saved here and put back at the end.
  childQueue->SaveState(&saved);
  childQueue->ResetCursor();
  ObBase* child;
  while (childQueue->GetNext(&child) == 0) {
    if (!ObIsAnimated(child)) continue;
    ObAnim* animated = static_cast<ObAnim*>(child);
    // A fresh copy for each child, because the lookup below writes the child's own index into it:
    // the same animation may be number 3 here and 7 there.
    OpArgs own = a;
    if (start) {
      if (animated->FindAnimIDByKey(key, &own.index) != 0) continue;
    } else if (op != Op::RESET) {
      uint32_t childKey = 0;
      if (animated->GetKey(n, &childKey) != 0 || childKey != key) continue;
    }
    animated->Apply(n, op, own);
  }
  childQueue->RestoreState(&saved);
}

// Only stores the switch; nothing already playing is passed on. The recursion descends through
// animated children alone, so anything below another kind of child is not reached.
int ObAnim::SetSync(uint8_t n, uint8_t sync, bool recurse) {
  Sync(n) = sync;
  if (!recurse || !childQueue) return 0;
  EvEventQueue::State saved;
  childQueue->SaveState(&saved);
  childQueue->ResetCursor();
  ObBase* child;
  while (childQueue->GetNext(&child) == 0)
    if (ObIsAnimated(child)) static_cast<ObAnim*>(child)->SetSync(n, sync, true);
  childQueue->RestoreState(&saved);
  return 0;
}

int ObAnim::GetID(uint8_t n, int32_t* out) {
  if (channels[n].state == OB_ANIM_IDLE) return OB_RESULT_NO_ANIM;
  *out = channels[n].index;
  return 0;
}

// A channel that is not idle can still lack a controller, and then has no key.
int ObAnim::GetKey(uint8_t n, uint32_t* out) {
  if (channels[n].state == OB_ANIM_IDLE || !channels[n].controller) return OB_RESULT_NO_ANIM;
  *out = R0AnimGetKey(channels[n].controller);
  return 0;
}

// The position as a fraction of the length. Positions are whole frames, so 0.33 set on 10 frames
// is stored as 3 and reads back as 0.3.
int ObAnim::GetOffset(uint8_t n, float* out) {
  const ObAnimChannel& c = channels[n];
  if (c.state == OB_ANIM_IDLE) return OB_RESULT_NO_ANIM;
  *out = c.length ? float(c.position) / float(c.length) : 0;
  return 0;
}

int ObAnim::GetLoopCount(uint8_t n, uint16_t* out) {
  if (channels[n].state == OB_ANIM_IDLE) return OB_RESULT_NO_ANIM;
  *out = channels[n].loops;
  return 0;
}

int ObAnim::GetTimeScale(float* out, uint8_t n) {
  if (channels[n].state == OB_ANIM_IDLE) return OB_RESULT_NO_ANIM;
  *out = channels[n].scale;
  return 0;
}

// The animation channel ---------------------------------------------------------------

static constexpr uint8_t A = OB_ANIM_CHANNEL;
static constexpr uint8_t T = OB_TUV_CHANNEL;

uint8_t ObAnim::GetAnimSync() { return animSync; }
int ObAnim::SetAnimSync(uint8_t sync, bool recurse) { return SetSync(A, sync, recurse); }
int ObAnim::GetAnimID(int32_t* out) { return GetID(A, out); }
int ObAnim::GetAnimKey(uint32_t* out) { return GetKey(A, out); }
int ObAnim::StartFrameAnim(int32_t index, float offset, uint16_t loops, float scale) {
  // The braces fill OpArgs in order: index, value, blend, loops, scale. The 0 is the blend.
  return Apply(A, Op::FRAME_START, {index, offset, 0, loops, scale});
}
// Reset, resume and stop read none of the arguments, so an empty set will do.
int ObAnim::ResetAnim() { return Apply(A, Op::RESET, {}); }
int ObAnim::GetAnimOffset(float* out) { return GetOffset(A, out); }
int ObAnim::SetAnimOffset(float x) { return Apply(A, Op::OFFSET, {0, x, 0, 0, 0}); }
int ObAnim::GetAnimLoopCount(uint16_t* out) { return GetLoopCount(A, out); }
int ObAnim::SetAnimLoopCount(uint16_t n) { return Apply(A, Op::LOOPS, {0, 0, 0, n, 0}); }
int ObAnim::GetAnimTimeScale(float* out) { return GetTimeScale(out, A); }
int ObAnim::SetAnimTimeScale(float x) { return Apply(A, Op::SCALE, {0, 0, 0, 0, x}); }
// Needs no idle test, since idle is itself one of the answers.
uint8_t ObAnim::GetAnimState() { return channels[A].state; }
int ObAnim::StartAnim(int32_t index, float offset, uint16_t loops, float scale) {
  return Apply(A, Op::START, {index, offset, 0, loops, scale});
}
int ObAnim::ResumeAnim() { return Apply(A, Op::RESUME, {}); }
int ObAnim::ChangeAnim(int32_t index, float offset, float blend, uint16_t loops, float scale) {
  return Apply(A, Op::CHANGE, {index, offset, blend, loops, scale});
}
int ObAnim::StopAnim() { return Apply(A, Op::STOP, {}); }

// The texture-UV channel ----------------------------------------------------------------

uint8_t ObAnim::GetTUVAnimSync() { return tuvSync; }
int ObAnim::SetTUVAnimSync(uint8_t sync, bool recurse) { return SetSync(T, sync, recurse); }
int ObAnim::GetTUVAnimID(int32_t* out) { return GetID(T, out); }
int ObAnim::GetTUVAnimKey(uint32_t* out) { return GetKey(T, out); }
int ObAnim::StartTUVFrameAnim(int32_t index, float offset, uint16_t loops, float scale) {
  return Apply(T, Op::FRAME_START, {index, offset, 0, loops, scale});
}
int ObAnim::ResetTUVAnim() { return Apply(T, Op::RESET, {}); }
int ObAnim::GetTUVAnimOffset(float* out) { return GetOffset(T, out); }
int ObAnim::SetTUVAnimOffset(float x) { return Apply(T, Op::OFFSET, {0, x, 0, 0, 0}); }
int ObAnim::GetTUVAnimLoopCount(uint16_t* out) { return GetLoopCount(T, out); }
int ObAnim::SetTUVAnimLoopCount(uint16_t n) { return Apply(T, Op::LOOPS, {0, 0, 0, n, 0}); }
int ObAnim::GetTUVAnimTimeScale(float* out) { return GetTimeScale(out, T); }
int ObAnim::SetTUVAnimTimeScale(float x) { return Apply(T, Op::SCALE, {0, 0, 0, 0, x}); }
uint8_t ObAnim::GetTUVAnimState() { return channels[T].state; }
int ObAnim::StartTUVAnim(int32_t index, float offset, uint16_t loops, float scale) {
  return Apply(T, Op::START, {index, offset, 0, loops, scale});
}
int ObAnim::ResumeTUVAnim() { return Apply(T, Op::RESUME, {}); }
int ObAnim::StopTUVAnim() { return Apply(T, Op::STOP, {}); }

// The draw object's animations ----------------------------------------------------------

int ObAnim::GetAnimCount() { return drawObject ? int(R0GrObjectGetAnimCount(drawObject)) : 0; }

int ObAnim::IsTUVAnim(int32_t n, bool* out) {
  // The number is checked first because it indexes the anims array directly below.
  if (!drawObject || !R0GrObjectIsAnimValid(drawObject, n)) return -5;
  const int32_t kind = R0AnimGetKind(static_cast<R0AnimSet*>(drawObject->animationSet)->anims[n]);
  *out = kind >= R0ANIM_TEXTURE && kind <= R0ANIM_TRACK_SET;
  return 0;
}

int ObAnim::FindAnimIDByKey(uint32_t key, int32_t* out) {
  const int n = drawObject ? R0GrObjectFindAnimID(drawObject, key) : -1;
  // Only negative numbers mean not found; 0 is a usable animation number, and out is left alone on
  // failure.
  if (n < 0) return -5;
  *out = n;
  return 0;
}

int ObAnim::FindAnimID(const char* name, int32_t* out) {
  // A missing draw object or a null name counts as not found.
  const int n = drawObject && name ? R0GrObjectFindAnimByName(drawObject, name) : -1;
  if (n < 0) return -5;
  *out = n;
  return 0;
}
