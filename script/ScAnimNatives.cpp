// Animation natives: the object must be animated; counts pass as their low
// 16 bits and an animation id of -1 resumes what was stopped. The getters
// with an out cell write only what the object gives, so a channel with no
// animation leaves the cell as the script had it.
#include "ScGameNativesInternal.h"
#include "ObAnim.h"
#include "UtString.h"
#include <type_traits>

namespace {

ObAnim* animArg(const cell* params) { return dynamic_cast<ObAnim*>(ScObjectArg(ScArg(params, 1))); }

// The object and its out cell of argument 2, then the getter's result or 0.
template <typename T> cell intoCell(AMX* amx, const cell* params, bool passResult, int (ObAnim::*get)(T*)) {
  ObAnim* object = animArg(params);
  cell* out = ScOutCell(amx, ScArg(params, 2));
  if (!object || !out)
    return SC_BAD_ARGUMENT;
  T value{};
  int result = (object->*get)(&value);
  if (result == 0) {
    if constexpr (std::is_floating_point_v<T>)
      *out = ScFloatCell(value);
    else
      *out = (cell)value;
  }
  return passResult ? result : 0;
}

// Start or resume on one channel: id -1 resumes.
cell start(const cell* params, int (ObAnim::*resume)(), int (ObAnim::*begin)(int32_t, float, uint16_t, float)) {
  ObAnim* object = animArg(params);
  if (!object)
    return SC_BAD_ARGUMENT;
  cell id = ScArg(params, 2);
  if (id == -1)
    return (object->*resume)();
  return (object->*begin)(id, ScArgFloat(params, 3), (uint16_t)ScArg(params, 4), ScArgFloat(params, 5));
}

}  // namespace

SC_NATIVE(n_ObObjectStartAnim) {
  (void)amx;
  return start(params, &ObAnim::ResumeAnim, &ObAnim::StartAnim);
}

SC_NATIVE(n_ObObjectStartTUVAnim) {
  (void)amx;
  return start(params, &ObAnim::ResumeTUVAnim, &ObAnim::StartTUVAnim);
}

SC_NATIVE(n_ObObjectChangeAnim) {
  (void)amx;
  ObAnim* object = animArg(params);
  if (!object)
    return SC_BAD_ARGUMENT;
  return object->ChangeAnim(ScArg(params, 2), ScArgFloat(params, 3), ScArgFloat(params, 4), (uint16_t)ScArg(params, 5),
                            ScArgFloat(params, 6));
}

SC_NATIVE(n_ObObjectStopAnim) {
  (void)amx;
  ObAnim* object = animArg(params);
  return object ? object->StopAnim() : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectStopTUVAnim) {
  (void)amx;
  ObAnim* object = animArg(params);
  return object ? object->StopTUVAnim() : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectGetAnimState) {
  (void)amx;
  ObAnim* object = animArg(params);
  return object ? (cell)object->GetAnimState() : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectGetTUVAnimState) {
  (void)amx;
  ObAnim* object = animArg(params);
  return object ? (cell)object->GetTUVAnimState() : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectGetAnimID) { return intoCell<int32_t>(amx, params, false, &ObAnim::GetAnimID); }
SC_NATIVE(n_ObObjectGetAnimKey) { return intoCell<uint32_t>(amx, params, false, &ObAnim::GetAnimKey); }
SC_NATIVE(n_ObObjectGetAnimOffset) { return intoCell<float>(amx, params, false, &ObAnim::GetAnimOffset); }
SC_NATIVE(n_ObObjectGetAnimLoopCount) { return intoCell<uint16_t>(amx, params, true, &ObAnim::GetAnimLoopCount); }
SC_NATIVE(n_ObObjectGetAnimTimeScale) { return intoCell<float>(amx, params, false, &ObAnim::GetAnimTimeScale); }

SC_NATIVE(n_ObObjectSetAnimOffset) {
  (void)amx;
  ObAnim* object = animArg(params);
  return object ? object->SetAnimOffset(ScArgFloat(params, 2)) : SC_BAD_ARGUMENT;  // -3 outside 0..1
}

SC_NATIVE(n_ObObjectSetAnimLoopCount) {
  (void)amx;
  ObAnim* object = animArg(params);
  return object ? object->SetAnimLoopCount((uint16_t)ScArg(params, 2)) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ObObjectSetAnimTimeScale) {
  (void)amx;
  ObAnim* object = animArg(params);
  return object ? object->SetAnimTimeScale(ScArgFloat(params, 2)) : SC_BAD_ARGUMENT;
}

// By key when the flag is set, else by the text name; the index goes into
// the cell.
SC_NATIVE(n_ObObjectFindAnimID) {
  ObAnim* object = animArg(params);
  cell* out = ScOutCell(amx, ScArg(params, 4));
  if (!object || !out)
    return SC_BAD_ARGUMENT;
  int32_t index = *out;
  int result;
  if (ScArg(params, 3)) {
    result = object->FindAnimIDByKey((uint32_t)ScArg(params, 2), &index);
  } else {
    UtString name;
    ScGetScriptText(amx, ScArg(params, 2), &name);
    result = object->FindAnimID(name.GetCString(), &index);
  }
  *out = index;
  return result;
}
