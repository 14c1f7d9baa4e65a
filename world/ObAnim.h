// ObAnim: a drawn object that plays the animations of its draw object on
// two channels, one for character motions and frame animations, one for
// texture flip-books and UV tracks. Each channel plays one animation with an
// offset, a loop count and a time scale, steps it by the frame's elapsed
// milliseconds, fires its timed keys as script calls and keeps a state.
// With a channel's sync switch set, starts and changes are repeated on the
// animated children that have an animation of the same name.
#pragma once
#include "ObDraw.h"

#include <cstdint>

struct R0Anim;
class ObAnim;

// Kind bit of animated objects.
enum : uint32_t { OB_KIND_ANIM = 0x40 };

// Set for the frame in which an object's animation was applied: whatever
// hangs on its bones must follow.
enum : uint32_t { OB_FLAG_ANIM_ADVANCED = 0x100000 };
static_assert(uint32_t(OB_FLAG_ANIM_ADVANCED) == uint32_t(OB_FLAG_BONE_MOVED));

enum : int { OB_RESULT_NO_ANIM = -1004 };

enum : uint8_t { OB_ANIM_CHANNEL = 0, OB_TUV_CHANNEL = 1 };

enum : uint8_t {
  OB_ANIM_IDLE = 0,
  OB_ANIM_STARTED = 1,  // not yet stepped
  OB_ANIM_PLAYING = 2,
  OB_ANIM_STOPPED = 3,  // paused
  OB_ANIM_ENDED = 4,
};

enum : uint16_t { OB_ANIM_LOOP_FOREVER = 0xFFFF };

struct ObAnimChannel {
  uint8_t kind;  // OB_ANIM_CHANNEL or OB_TUV_CHANNEL
  uint8_t state;
  uint16_t loops;  // further passes; OB_ANIM_LOOP_FOREVER never counts down
  int32_t index;   // the draw object's animation number
  float scale;     // frames per millisecond; negative plays backwards
  uint32_t length;
  uint32_t position;
  uint32_t* trackPositions;  // texture-UV channel: one per track of the controller
  R0Anim* controller;
  ObAnim* owner;
};

class ObAnim : public ObDraw {
public:
  // creation: 116 bytes, the drawn object's 84, then per channel (animation
  // at 84, texture-UV at 100): index s32 (-1 none), offset f32, loop count
  // u16, time scale f32.
  ObAnim(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObAnim() override;

  uint16_t GetClass() override;
  int Update(uint32_t argument) override;

  virtual uint8_t GetAnimSync();
  virtual int SetAnimSync(uint8_t sync, bool recurse);
  virtual int GetAnimID(int32_t* out);
  virtual int GetAnimKey(uint32_t* out);
  virtual int StartFrameAnim(int32_t index, float offset, uint16_t loops, float scale);
  virtual int ResetAnim();
  virtual int GetAnimOffset(float* out);
  virtual int SetAnimOffset(float x);
  virtual int GetAnimLoopCount(uint16_t* out);
  virtual int SetAnimLoopCount(uint16_t n);
  virtual int GetAnimTimeScale(float* out);
  virtual int SetAnimTimeScale(float x);
  virtual uint8_t GetAnimState();
  virtual int StartAnim(int32_t index, float offset, uint16_t loops, float scale);
  virtual int ResumeAnim();
  virtual int ChangeAnim(int32_t index, float offset, float blend, uint16_t loops, float scale);
  virtual int StopAnim();

  virtual uint8_t GetTUVAnimSync();
  virtual int SetTUVAnimSync(uint8_t sync, bool recurse);
  virtual int GetTUVAnimID(int32_t* out);
  virtual int GetTUVAnimKey(uint32_t* out);
  virtual int StartTUVFrameAnim(int32_t index, float offset, uint16_t loops, float scale);
  virtual int ResetTUVAnim();
  virtual int GetTUVAnimOffset(float* out);
  virtual int SetTUVAnimOffset(float x);
  virtual int GetTUVAnimLoopCount(uint16_t* out);
  virtual int SetTUVAnimLoopCount(uint16_t n);
  virtual int GetTUVAnimTimeScale(float* out);
  virtual int SetTUVAnimTimeScale(float x);
  virtual uint8_t GetTUVAnimState();
  virtual int StartTUVAnim(int32_t index, float offset, uint16_t loops, float scale);
  virtual int ResumeTUVAnim();
  virtual int StopTUVAnim();

  virtual int GetAnimCount();
  virtual int IsTUVAnim(int32_t n, bool* out);
  virtual int FindAnimIDByKey(uint32_t key, int32_t* out);
  virtual int FindAnimID(const char* name, int32_t* out);
  virtual int AdvanceAnims();

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  uint8_t neverAdvanced;  // until a channel first advances
  uint8_t animSync;
  uint8_t tuvSync;
  ObAnimChannel channels[2];  // OB_ANIM_CHANNEL, OB_TUV_CHANNEL
  bool* destroyed;            // set by the destructor for an advance under way

private:
  enum class Op { START, FRAME_START, CHANGE, RESET, OFFSET, LOOPS, SCALE, RESUME, STOP };
  struct OpArgs {
    int32_t index;
    float value;  // offset, or the offset of a change
    float blend;
    uint16_t loops;
    float scale;
  };
  uint8_t& Sync(uint8_t channel);
  int SetSync(uint8_t channel, uint8_t sync, bool recurse);
  int GetID(uint8_t channel, int32_t* out);
  int GetKey(uint8_t channel, uint32_t* out);
  int GetOffset(uint8_t channel, float* out);
  int GetLoopCount(uint8_t channel, uint16_t* out);
  int GetTimeScale(float* out, uint8_t channel);
  int Apply(uint8_t channel, Op op, const OpArgs& args);
  int ApplyHere(uint8_t channel, Op op, const OpArgs& args);
  void SyncChildren(uint8_t channel, Op op, const OpArgs& args);
};

// Notices an object destroyed (by a key's script, say) while it is watched.
class ObAnimDestroyWatch {
public:
  explicit ObAnimDestroyWatch(ObAnim* object) : object(object), outer(object->destroyed) { object->destroyed = &gone; }
  ~ObAnimDestroyWatch() {
    if (gone) {
      if (outer) *outer = true;
    } else {
      object->destroyed = outer;
    }
  }
  ObAnimDestroyWatch(const ObAnimDestroyWatch&) = delete;
  ObAnimDestroyWatch& operator=(const ObAnimDestroyWatch&) = delete;
  bool Gone() const { return gone; }

private:
  ObAnim* object;
  bool* outer;
  bool gone = false;
};

// True for objects of the animated class.
inline bool ObIsAnimated(ObBase* object) { return object && (object->GetKindFlags() & OB_KIND_ANIM); }

// The channel operations, on one channel of an animated object.
void ObAnimChannelReset(ObAnimChannel* channel);
// Starts animation `index` in the target state; -3 (and reset) for an index
// the draw object does not have.
int ObAnimChannelStart(ObAnimChannel* channel, int32_t index, uint8_t state, float offset, float blend, uint16_t loops,
                       float scale);
// An ended channel that has somewhere left to go is stopped again.
void ObAnimChannelRearm(ObAnimChannel* channel);
// One frame of the channel: the state afterwards (idle when a key's script
// destroyed the object; the channel is then gone too).
uint8_t ObAnimChannelAdvance(ObAnimChannel* channel);
