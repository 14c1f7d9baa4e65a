// The game's native table, in the order compiled scripts bind it, and the
// natives that belong to no family: the current object, running scripts,
// random numbers and the camera-text constants.
#include "ScGameNatives.h"
#include "ScGameNativesInternal.h"
#include "ScScriptingManager.h"
#include "UtString.h"
#include <cstdlib>

namespace {

// Gives scripts their link to the host: a table pairs each native's name with its function, and
// ScGameNativesInit hands it to amx_Register, which fills the program's unbound entries by name.
// After that a script's call reaches an n_ function with the machine and its argument cells, and
// the returned cell is the script's result. The natives defined below keep no state of their own;
// they read the machine's user data, pass work to ScScriptingManager, draw from the C library's
// generator or return a constant.
#define ROW(name) {#name, n_##name}

// Rows are matched by name, so a row's place matters only between two of the same name. A name is
// only turned into text or pasted after n_, which is why the keyword this can be a row: it yields
// "this" and n_this. The null row must stay last, as it is what stops the search.
const AMX_NATIVE_INFO kGameNatives[] = {
    ROW(UtGetDictKey), ROW(UtDictCreate), ROW(UtDictDelete), ROW(UtDictHasKey), ROW(UtDictErase),
    ROW(UtDictGetU32), ROW(UtDictSetU32), ROW(UtDictGetS32), ROW(UtDictSetS32), ROW(UtDictGetF32),
    ROW(UtDictSetF32), ROW(UtDictGetString), ROW(UtDictSetString), ROW(UtDictGetVector), ROW(UtDictSetVector),
    ROW(UtDictGetDict), ROW(UtDictSetDict), ROW(this), ROW(ObGetObject), ROW(ObObjectCreate),
    ROW(ObObjectDelete), ROW(ObObjectGetClass), ROW(ObObjectGetType), ROW(ObObjectGetID), ROW(ObObjectSetPosition),
    ROW(ObObjectGetPosition), ROW(ObObjectGetPositionAt), ROW(ObObjectRotateAroundY), ROW(ObObjectRotateAroundX),
    ROW(ObObjectRotateAroundZ), ROW(ObObjectRotateAroundXY), ROW(ObObjectRotateAroundXYZ),
    ROW(ObObjectGetPositionOnSpline), ROW(ObObjectSetPositionOnSpline), ROW(ObObjectMoveOnSpline),
    ROW(ObObjectGetOrientationAt), ROW(ObObjectSetOrientation), ROW(ObObjectGetScale), ROW(ObObjectMove),
    ROW(R0VectorDot), ROW(R0VectorCross), ROW(R0VectorLength), ROW(R0VectorNegate), ROW(R0VectorNormalize),
    ROW(R0VectorAdd), ROW(R0VectorSubtract), ROW(R0VectorScale), ROW(R0Rand), ROW(ScScriptingManagerRunScript),
    ROW(SnSoundManagerStop), ROW(SnSoundManagerPlaySound), ROW(SnSoundManagerSet3DPosition),
    ROW(SnSoundManagerGetSoundID), ROW(EvEventManagerActivateObject), ROW(EvEventManagerGetMilliseconds),
    ROW(EvEventManagerGetSecondsDiff), ROW(ObObjectGetParent), ROW(RsResourceManagerLoadLevel),
    ROW(RsResourceManagerGetWorldObject), ROW(RsResourceManagerCreateObject), ROW(RsResourceManagerCreateTexture),
    ROW(ObObjectAddChild), ROW(ObObjectSetEmitterOnOff), ROW(ObObjectEmitterIsOn), ROW(ObObjectFindBoneID),
    ROW(ObObjectGetBoneWorldPosition), ROW(ObObjectGetAnimID), ROW(ObObjectGetAnimState),
    ROW(ObObjectStopAnim), ROW(ObObjectStopTUVAnim), ROW(ObObjectStartAnim), ROW(ObObjectChangeAnim),
    ROW(ObObjectStartTUVAnim), ROW(ObObjectGetTUVAnimState), ROW(ObObjectSetVisibility),
    ROW(ObObjectFindAnimID), ROW(ClContactInfoCreate), ROW(ClContactInfoDelete), ROW(ClContactInfoSetResultFlags),
    ROW(ClContactInfoGetContactPoint), ROW(ClContactInfoGetNormal), ROW(ClCollisionManagerGetRayContactInfo),
    ROW(GrGraphicsManagerAddIntr), ROW(GrGraphicsManagerAddIntrBefore), ROW(GrGraphicsManagerAddIntrBehind),
    ROW(GrGraphicsManagerRemoveIntr), ROW(UiItemGetType), ROW(UiItemGetInterface),
    ROW(UiItemGetPriority), ROW(UiItemSetPriority), ROW(UiItemGetObject), ROW(UiItemSetObject),
    ROW(UiItemGetVisibility), ROW(UiItemSetVisibility), ROW(UiItemGetCursorInteractive),
    ROW(UiItemSetCursorInteractive), ROW(UiItemGetPixelAlphaCheck), ROW(UiItemSetPixelAlphaCheck),
    ROW(UiItemGetPosition), ROW(UiItemSetPosition), ROW(UiInterfaceGetItem), ROW(UiInterfaceCreate),
    ROW(UiInterfaceGetType), ROW(UiInterfaceGetChannelID), ROW(UiInterfaceGetNativeResolution),
    ROW(UiInterfaceSetNativeResolution), ROW(UiInterfaceGetOffset), ROW(UiInterfaceSetOffset),
    ROW(UiInterfaceAdd), ROW(UiInterfaceRemove), ROW(UiInterfaceSizeOf), ROW(UiInterfaceGetItemAt),
    ROW(UiInterfaceGetItem),  // a second row of the same name: binding takes the first
    ROW(UiInterfaceNext), ROW(UiInterfacePrevious), ROW(UiInterfaceSetFront), ROW(UiInterfaceSetBack),
    ROW(UiInterfaceForward), ROW(UiInterfaceBackward), ROW(UiInterfaceRemoveAndDelete),
    ROW(UiInterfaceGetVisibility), ROW(UiInterfaceSetVisibility), ROW(UiInterfaceGetCursorInteractive),
    ROW(UiInterfaceSetCursorInteractive), ROW(UiItemGetText), ROW(UiItemSetText),
    ROW(UiItemGetTransparency), ROW(UiItemSetTransparency), ROW(UiItemGetFontStyle),
    ROW(UiItemSetFontStyle), ROW(UiItemGetAlignmentFlags), ROW(UiItemSetAlignmentFlags),
    ROW(UiItemGetRect), ROW(UiItemGetRenderRect), ROW(UiItemSetRect), ROW(UiItemFitRect),
    ROW(UiItemGetClipping), ROW(UiItemSetClipping), ROW(UiItemGetTextColor), ROW(UiItemSetTextColor),
    ROW(UiItemGetBackgroundColor), ROW(UiItemSetBackgroundColor), ROW(R0_CAMERA_TEXT_TRANS_FG),
    ROW(R0_CAMERA_TEXT_TRANS_BG), ROW(R0_CAMERA_TEXT_TRANS_NONE), ROW(UiItemGetMark), ROW(UiItemSetMark),
    ROW(UiItemGetState), ROW(UiItemSetState), ROW(ObObjectSetTexture), ROW(ObObjectGetTexture),
    ROW(ObObjectGetUiItem), ROW(ObObjectSetCameraOnOff), ROW(ObObjectSetFaceCamera), ROW(ObObjectGetFaceCamera),
    ROW(ObObjectRemoveChild), ROW(ObObjectGetOrientationUp), ROW(ObObjectGetIDKey), ROW(ObObjectGetTypeKey),
    ROW(ObObjectGetAnimOffset), ROW(ObObjectSetAnimOffset), ROW(ObObjectGetAnimLoopCount),
    ROW(ObObjectSetAnimLoopCount), ROW(ObObjectGetAnimTimeScale), ROW(ObObjectSetAnimTimeScale),
    ROW(ObObjectGetAnimKey), {nullptr, nullptr},
};
// Counts the closing null row too, so 166 rows carry a name. Adding or dropping a row stops the
// build until this number is changed with it.
static_assert(sizeof kGameNatives / sizeof kGameNatives[0] == 167);

#undef ROW

}  // namespace

// The -1 makes amx_Register run to the null row instead of a count. The result is AMX_ERR_NOTFOUND
// when the program names a native that neither this table nor an earlier registration supplies;
// the matches found are bound all the same.
int ScGameNativesInit(AMX* amx) { return amx_Register(amx, kGameNatives, -1); }

// The handle the call that runs the script put under the tag, 0 for none.
SC_NATIVE(n_this) {
  (void)params;
  // Must start as null: amx_GetUserData writes nothing when the tag is not set, and its error code
  // is not looked at, so this value becomes the 0 the script gets.
  void* handle = nullptr;
  amx_GetUserData(amx, SC_THIS_TAG, &handle);
  // The slot holds a pointer, but what was stored is a handle number, so it is cast back through
  // an integer of pointer width before it is narrowed to a cell.
  return (cell)(intptr_t)handle;
}

// With an object, a function of a loaded script (the text is read and not
// used); without one, a compiled script file by location and name.
SC_NATIVE(n_ScScriptingManagerRunScript) {
  UtString text;
  ScGetScriptText(amx, ScArg(params, 3), &text);
  // Argument 1 picks the mode: 0 goes on to the script file, anything else is taken as an object
  // handle.
  if (cell handle = ScArg(params, 1)) {
    ObBase* object = ScObjectArg(handle);
    // A handle that names no object is an error and does not fall back to running a file.
    if (!object)
      return SC_BAD_ARGUMENT;
    // Argument 2 selects the function; arguments 4 and 5 are not read in this mode.
    return ScScriptingManager::CallFunction(object, ScArg(params, 2), 0);
  }
  cell location = ScArg(params, 4);
  UtString name;
  ScGetScriptText(amx, ScArg(params, 5), &name);
  // Tested while location is still signed, since the cast below would turn -1 into 4294967295. A
  // location of 0 passes, but an empty name does not.
  if (location == -1 || !name.GetByteLength())
    return SC_BAD_ARGUMENT;
  return ScScriptingManager::RunScriptFile((uint32_t)location, name.GetCString());
}

// The process's one generator, shared with the rest of the program.
SC_NATIVE(n_R0Rand) {
  (void)amx, (void)params;
  // The result runs from 0 to RAND_MAX, which depends on the C library and is at least 32767, so a
  // script has to reduce it to the range it wants. Each call also moves the sequence on for every
  // other user of rand.
  return rand();
}

// The three constants are natives, so a script gets their values by calling them and the host
// alone holds the numbers.
SC_NATIVE(n_R0_CAMERA_TEXT_TRANS_FG) {
  (void)amx, (void)params;
  return 1;
}

// Here 0 is a proper value, not a sign of failure or of nothing chosen.
SC_NATIVE(n_R0_CAMERA_TEXT_TRANS_BG) {
  (void)amx, (void)params;
  return 0;
}

// The none value is 2, so a script must compare with it and not test for zero.
SC_NATIVE(n_R0_CAMERA_TEXT_TRANS_NONE) {
  (void)amx, (void)params;
  return 2;
}
