// The game's native table, in the order compiled scripts bind it, and the
// natives that belong to no family: the current object, running scripts,
// random numbers and the camera-text constants.
#include "ScGameNatives.h"
#include "ScGameNativesInternal.h"
#include "ScScriptingManager.h"
#include "UtString.h"
#include <cstdlib>

namespace {

// Rows whose engine side does not exist yet answer as a bad argument.
cell n_unbuilt(AMX*, const cell*) { return SC_BAD_ARGUMENT; }

#define ROW(name) {#name, n_##name}
#define UNBUILT(name) {#name, n_unbuilt}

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
    ROW(ObObjectGetBoneWorldPosition), UNBUILT(ObObjectGetAnimID), UNBUILT(ObObjectGetAnimState),
    UNBUILT(ObObjectStopAnim), UNBUILT(ObObjectStopTUVAnim), UNBUILT(ObObjectStartAnim), UNBUILT(ObObjectChangeAnim),
    UNBUILT(ObObjectStartTUVAnim), UNBUILT(ObObjectGetTUVAnimState), ROW(ObObjectSetVisibility),
    UNBUILT(ObObjectFindAnimID), ROW(ClContactInfoCreate), ROW(ClContactInfoDelete), ROW(ClContactInfoSetResultFlags),
    ROW(ClContactInfoGetContactPoint), ROW(ClContactInfoGetNormal), ROW(ClCollisionManagerGetRayContactInfo),
    UNBUILT(GrGraphicsManagerAddIntr), UNBUILT(GrGraphicsManagerAddIntrBefore), UNBUILT(GrGraphicsManagerAddIntrBehind),
    UNBUILT(GrGraphicsManagerRemoveIntr), UNBUILT(UiItemGetType), UNBUILT(UiItemGetInterface),
    UNBUILT(UiItemGetPriority), UNBUILT(UiItemSetPriority), UNBUILT(UiItemGetObject), UNBUILT(UiItemSetObject),
    UNBUILT(UiItemGetVisibility), UNBUILT(UiItemSetVisibility), UNBUILT(UiItemGetCursorInteractive),
    UNBUILT(UiItemSetCursorInteractive), UNBUILT(UiItemGetPixelAlphaCheck), UNBUILT(UiItemSetPixelAlphaCheck),
    UNBUILT(UiItemGetPosition), UNBUILT(UiItemSetPosition), UNBUILT(UiInterfaceGetItem), UNBUILT(UiInterfaceCreate),
    UNBUILT(UiInterfaceGetType), UNBUILT(UiInterfaceGetChannelID), UNBUILT(UiInterfaceGetNativeResolution),
    UNBUILT(UiInterfaceSetNativeResolution), UNBUILT(UiInterfaceGetOffset), UNBUILT(UiInterfaceSetOffset),
    UNBUILT(UiInterfaceAdd), UNBUILT(UiInterfaceRemove), UNBUILT(UiInterfaceSizeOf), UNBUILT(UiInterfaceGetItemAt),
    UNBUILT(UiInterfaceGetItem),  // a second row of the same name: binding takes the first
    UNBUILT(UiInterfaceNext), UNBUILT(UiInterfacePrevious), UNBUILT(UiInterfaceSetFront), UNBUILT(UiInterfaceSetBack),
    UNBUILT(UiInterfaceForward), UNBUILT(UiInterfaceBackward), UNBUILT(UiInterfaceRemoveAndDelete),
    UNBUILT(UiInterfaceGetVisibility), UNBUILT(UiInterfaceSetVisibility), UNBUILT(UiInterfaceGetCursorInteractive),
    UNBUILT(UiInterfaceSetCursorInteractive), UNBUILT(UiItemGetText), UNBUILT(UiItemSetText),
    UNBUILT(UiItemGetTransparency), UNBUILT(UiItemSetTransparency), UNBUILT(UiItemGetFontStyle),
    UNBUILT(UiItemSetFontStyle), UNBUILT(UiItemGetAlignmentFlags), UNBUILT(UiItemSetAlignmentFlags),
    UNBUILT(UiItemGetRect), UNBUILT(UiItemGetRenderRect), UNBUILT(UiItemSetRect), UNBUILT(UiItemFitRect),
    UNBUILT(UiItemGetClipping), UNBUILT(UiItemSetClipping), UNBUILT(UiItemGetTextColor), UNBUILT(UiItemSetTextColor),
    UNBUILT(UiItemGetBackgroundColor), UNBUILT(UiItemSetBackgroundColor), ROW(R0_CAMERA_TEXT_TRANS_FG),
    ROW(R0_CAMERA_TEXT_TRANS_BG), ROW(R0_CAMERA_TEXT_TRANS_NONE), UNBUILT(UiItemGetMark), UNBUILT(UiItemSetMark),
    UNBUILT(UiItemGetState), UNBUILT(UiItemSetState), ROW(ObObjectSetTexture), ROW(ObObjectGetTexture),
    ROW(ObObjectGetUiItem), ROW(ObObjectSetCameraOnOff), ROW(ObObjectSetFaceCamera), ROW(ObObjectGetFaceCamera),
    ROW(ObObjectRemoveChild), ROW(ObObjectGetOrientationUp), ROW(ObObjectGetIDKey), ROW(ObObjectGetTypeKey),
    UNBUILT(ObObjectGetAnimOffset), UNBUILT(ObObjectSetAnimOffset), UNBUILT(ObObjectGetAnimLoopCount),
    UNBUILT(ObObjectSetAnimLoopCount), UNBUILT(ObObjectGetAnimTimeScale), UNBUILT(ObObjectSetAnimTimeScale),
    UNBUILT(ObObjectGetAnimKey), {nullptr, nullptr},
};
static_assert(sizeof kGameNatives / sizeof kGameNatives[0] == 167);

#undef ROW
#undef UNBUILT

}  // namespace

int ScGameNativesInit(AMX* amx) { return amx_Register(amx, kGameNatives, -1); }

// The handle the call that runs the script put under the tag, 0 for none.
SC_NATIVE(n_this) {
  (void)params;
  void* handle = nullptr;
  amx_GetUserData(amx, SC_THIS_TAG, &handle);
  return (cell)(intptr_t)handle;
}

// With an object, a function of a loaded script (the text is read and not
// used); without one, a compiled script file by location and name.
SC_NATIVE(n_ScScriptingManagerRunScript) {
  UtString text;
  ScGetScriptText(amx, ScArg(params, 3), &text);
  if (cell handle = ScArg(params, 1)) {
    ObBase* object = ScObjectArg(handle);
    if (!object)
      return SC_BAD_ARGUMENT;
    return ScScriptingManager::CallFunction(object, ScArg(params, 2), 0);
  }
  cell location = ScArg(params, 4);
  UtString name;
  ScGetScriptText(amx, ScArg(params, 5), &name);
  if (location == -1 || !name.GetByteLength())
    return SC_BAD_ARGUMENT;
  return ScScriptingManager::RunScriptFile((uint32_t)location, name.GetCString());
}

// The process's one generator, shared with the rest of the program.
SC_NATIVE(n_R0Rand) {
  (void)amx, (void)params;
  return rand();
}

SC_NATIVE(n_R0_CAMERA_TEXT_TRANS_FG) {
  (void)amx, (void)params;
  return 1;
}

SC_NATIVE(n_R0_CAMERA_TEXT_TRANS_BG) {
  (void)amx, (void)params;
  return 0;
}

SC_NATIVE(n_R0_CAMERA_TEXT_TRANS_NONE) {
  (void)amx, (void)params;
  return 2;
}
