// One channel of an animated object: starting an animation of the draw
// object, re-arming an ended one, and the per-frame advance that steps the
// frames, fires the keys it passes, wraps loops and ends.
#include "ObAnim.h"

#include "EvEventManager.h"
#include "ObSplinePosition.h"
#include "R0Anim.h"
#include "R0GrCharacter.h"
#include "R0GrObject.h"

#include <algorithm>
#include <cmath>

// Start binds a channel to a controller and sets its position; each frame Advance turns the
// elapsed time into whole frames, and Play walks them from key to key through Step, Fire and
// WrapLoop. The state goes from started to playing to ended, and Rearm turns an ended channel into
// a stopped one. The channel owns trackPositions, which Reset and Start free, so the pointer must
// be null or a live array when either is called. A key's script may destroy the object with its
// channels, so after Fire nothing of the channel may be read until its result is known.
void ObAnimChannelReset(ObAnimChannel* channel) {
  channel->scale = 1.0f;
  channel->index = 0;
  channel->state = OB_ANIM_IDLE;
  channel->loops = 0;
  channel->position = 0;
  channel->length = 0;
  channel->controller = nullptr;
  delete[] channel->trackPositions;
  channel->trackPositions = nullptr;
}

// A true modulo: a track stepped backwards past 0 comes in from its end.
static uint32_t Wrap(int64_t position, uint32_t length) {
  // The remainder takes the sign of the position: for -3 and length 10 it is -3, and adding the
  // length gives 7. The length must not be 0.
  const int64_t r = position % int64_t(length);
  return uint32_t(r < 0 ? r + length : r);
}

// Gives each track its own place, derived from the channel's position and scale. With no tracks
// the array stays null, and Step then leaves the tracks out.
static int StartTracks(ObAnimChannel* channel) {
  const int32_t count = R0AnimCountTracks(channel->controller);
  if (count <= 0) return 0;
  channel->trackPositions = new uint32_t[size_t(count)]();
  if (!channel->trackPositions) return -4;
  for (int32_t t = count - 1; t >= 0; --t) {
    const int32_t frames = R0AnimGetTrackFrames(channel->controller, t);
    const uint32_t length = frames > 0 ? uint32_t(frames) : 0;
    uint32_t& at = channel->trackPositions[t];
    // A looping track wraps by its own length: from channel position 23, a track of 10 frames
    // starts at 3 forwards and at 10 - 3 = 7 backwards. Other tracks take the channel's position
    // as it is.
    if (!R0AnimIsTrackLooping(channel->controller, t)) at = channel->position;
    else if (length == 0) at = 0;
    else if (channel->scale < 0) at = length - channel->position % length;
    else at = channel->position % length;
  }
  return 0;
}

int ObAnimChannelStart(ObAnimChannel* channel, int32_t index, uint8_t state, float offset, float blend, uint16_t loops,
                       float scale) {
  R0GrObject* drawObject = channel->owner->drawObject;
  if (!drawObject || !R0GrObjectIsAnimValid(drawObject, index)) {
    ObAnimChannelReset(channel);
    return -3;
  }
  // The old array belongs to the previous animation and may have another track count.
  delete[] channel->trackPositions;
  channel->trackPositions = nullptr;
  channel->scale = scale;
  channel->index = index;
  channel->state = state;
  channel->loops = loops;
  const int32_t length = R0GrObjectGetAnimLength(drawObject, index);
  // An animation without a length gets a nominal one, so offsets and end tests never meet a length
  // of 0.
  channel->length = length > 0 ? uint32_t(length) : 100000;
  // An offset outside 0 to 1 starts at frame 0 instead of failing; 0.25 of 80 frames gives 20.
  channel->position = offset >= 0 && offset <= 1 ? uint32_t(offset * float(channel->length)) : 0;
  // A blend is capped at the animation's length: 50 against 30 frames becomes 30.
  channel->controller = blend != 0 ? R0GrObjectStartAnim(drawObject, index, 0, std::min(float(channel->length), blend))
                                   : R0GrObjectGetAnim(drawObject, index);
  // Comes last because the tracks are placed from the position, scale and controller set above.
  if (channel->kind == OB_TUV_CHANNEL && StartTracks(channel) != 0) {
    ObAnimChannelReset(channel);
    return -4;
  }
  return 0;
}

void ObAnimChannelRearm(ObAnimChannel* channel) {
  if (channel->state != OB_ANIM_ENDED) return;
  // Room means frames left in the direction of play: below the length forwards, above 0 backwards.
  const bool room = channel->scale >= 0 ? channel->position < channel->length : channel->position != 0;
  if (channel->loops != 0 || room) channel->state = OB_ANIM_STOPPED;
}

// Stepping ------------------------------------------------------------------------------

static uint32_t Clamped(int64_t position, uint32_t length) {
  // The sum arrives in 64 bits, so 3 - 5 is seen as -2 and becomes 0 instead of wrapping to a huge
  // position.
  return uint32_t(std::clamp<int64_t>(position, 0, length));
}

// d is the distance the channel really moved and result its new position: looping tracks move by
// d, the others follow result.
static void StepTracks(ObAnimChannel* channel, int32_t d, uint32_t result, bool applyNow) {
  R0Anim* c = channel->controller;
  for (int32_t t = R0AnimCountTracks(c) - 1; t >= 0; --t) {
    const int32_t kind = R0AnimGetTrackKind(c, t);
    const int32_t frames = R0AnimGetTrackFrames(c, t);
    const uint32_t length = frames > 0 ? uint32_t(frames) : 0;
    uint32_t& at = channel->trackPositions[t];
    if (kind == R0ANIM_TEXTURE || kind == R0ANIM_KEYED_UV) {
      // The length test keeps Wrap from dividing by 0.
      const bool loops = R0AnimIsTrackLooping(c, t) && length != 0;
      // A looping track of 10 frames at 8 with d 5 goes to 13 and wraps to 3; one that does not
      // loop holds at 10 when the channel is at 25.
      const uint32_t target = loops ? Wrap(int64_t(at) + d, length) : std::min(length, result);
      // When the step is not applied the target is still kept, so the track is in the right place
      // once it is.
      at = applyNow ? uint32_t(R0AnimAdvanceTrack(c, t, int32_t(target), 0)) : target;
    } else if (kind == R0ANIM_UV_SCROLL && applyNow) {
      at = uint32_t(R0AnimAdvanceTrack(c, t, int32_t(at), d));
    }
  }
}

// Steps the channel by d frames; the new position.
static uint32_t Step(ObAnimChannel* channel, int32_t d, bool applyNow) {
  if (channel->kind == OB_ANIM_CHANNEL) {
    if (applyNow && channel->controller) {
      return Clamped(R0AnimStep(channel->controller, int32_t(channel->position), d), channel->length);
    }
    // Time goes on without the controller being touched.
    return Clamped(int64_t(channel->position) + d, channel->length);
  }
  const uint32_t result = Clamped(int64_t(channel->position) + d, channel->length);
  if (channel->controller && channel->trackPositions) {
    // The tracks get the clamped distance: at 95 of 100 with d 10 they move 5.
    StepTracks(channel, int32_t(int64_t(result) - channel->position), result, applyNow);
  }
  return result;
}

// Advancing -----------------------------------------------------------------------------


// Fires a key on the object; false when its script destroyed the object.
static bool Fire(ObAnimChannel* channel, const R0AnimKey* key) {
  ObAnimDestroyWatch watch(channel->owner);
  ObSplineRunKey(channel->owner, key);
  return !watch.Gone();
}

static void WrapLoop(ObAnimChannel* channel) {
  if (channel->scale > 0 && channel->position >= channel->length) {
    // Callers make sure loops is not 0, as counting down from 0 would give 65535, which is
    // OB_ANIM_LOOP_FOREVER.
    if (channel->loops != OB_ANIM_LOOP_FOREVER) --channel->loops;
    channel->position = 0;
  } else if (channel->scale < 0 && channel->position == 0) {
    if (channel->loops != OB_ANIM_LOOP_FOREVER) --channel->loops;
    channel->position = channel->length;
  }
}

static int32_t FrameSteps(float scale) {
  // Rounds towards zero: 33 ms at 0.1 gives 3 frames, and at -0.1 gives -3.
  const double steps = std::trunc(double(EvEventManager::GetMillisecondsDiff()) * double(scale));
  // Clamped before the cast, since converting a double outside the int32_t range is undefined.
  return int32_t(std::clamp(steps, double(INT32_MIN) + 1, double(INT32_MAX)));
}

// The frame's steps, key by key. False when a key's script ended the advance
// (it destroyed the object, reset the channel or moved its position).
static bool Play(ObAnimChannel* channel, bool applyNow, bool* gone) {
  int32_t steps = FrameSteps(channel->scale);
  do {
    int32_t next = int32_t(channel->position);
    R0AnimKey* key = channel->controller
                         ? R0AnimGetKeyAtTime(channel->controller, int32_t(channel->position), steps, &next)
                         : nullptr;
    if (key) {
      int32_t d = next - int32_t(channel->position);
      if (d == 0) d = steps > 0 ? 1 : -1;  // keys sharing a frame must not hold the walk
      const uint32_t before = channel->position;
      channel->position = Step(channel, d, applyNow);
      // Takes off what was really moved, with its sign: 5 steps less a move from 10 to 12 leaves
      // 3.
      steps -= int32_t(int64_t(channel->position) - before);
      const uint32_t at = channel->position;
      // The channel went with the object, so the news travels through the caller's flag and not
      // through the state.
      if (!Fire(channel, key)) return *gone = true, false;
      // The remaining steps were counted from the old position, so they are dropped once a script
      // has reset or moved the channel.
      if (channel->state == OB_ANIM_IDLE || channel->position != at) return false;
      if (at == before) break;  // a controller that cannot move (no length) holds the walk
      if (steps == 0 && channel->loops != 0) WrapLoop(channel);
    } else {
      bool moved = true;
      if (steps != 0) {
        const uint32_t before = channel->position;
        // The step stops at the end and the loop spends the rest: at 95 of 100 with 10 steps and
        // no keys, 5 reach the end, WrapLoop returns to 0, and the next turn moves to 5.
        channel->position = Step(channel, steps, applyNow);
        steps -= int32_t(int64_t(channel->position) - before);
        moved = channel->position != before;
      } else {
        Step(channel, channel->scale >= 0 ? 1 : -1, applyNow);
      }
      if (channel->loops == 0) break;
      const uint32_t stepped = channel->position;
      WrapLoop(channel);
      // A looped animation whose controller has no length cannot move: the
      // frame's walk ends where it stands instead of spinning for ever.
      if (!moved && channel->position == stepped) break;
    }
  } while (channel->state == OB_ANIM_PLAYING && steps != 0);
  return true;
}

uint8_t ObAnimChannelAdvance(ObAnimChannel* channel) {
  ObAnim* object = channel->owner;
  if (channel->state == OB_ANIM_STARTED) {
    // A step of 0 frames places the controller at the start position before the first real step.
    if (channel->controller) R0AnimStep(channel->controller, int32_t(channel->position), 0);
    object->neverAdvanced = 0;
    channel->state = OB_ANIM_PLAYING;
  }
  // Fires on every advance, before any stepping; if its script stops the channel, the state test
  // below sees that.
  if (R0AnimKey* key = channel->controller ? R0AnimGetDefaultKey(channel->controller) : nullptr) {
    if (!Fire(channel, key)) return OB_ANIM_IDLE;
  }
  if (channel->state == OB_ANIM_PLAYING) {
    // With no visible channel and no use as a UI item, positions still move and keys still fire,
    // but the controllers are not stepped.
    const bool applyNow = object->visibleChannels != 0 || object->uiItem;
    if (applyNow) object->flags |= OB_FLAG_ANIM_ADVANCED;
    bool gone = false;
    // When the object lives, the script has reset or moved the channel, so the end test is skipped
    // and its state stands.
    if (!Play(channel, applyNow, &gone)) return gone ? uint8_t(OB_ANIM_IDLE) : channel->state;
    // A pass that WrapLoop turned round has left its end and goes on playing.
    const bool atEnd = channel->scale > 0 ? channel->position >= channel->length : channel->position == 0;
    if (atEnd) channel->state = OB_ANIM_ENDED;
  }
  return channel->state;
}
