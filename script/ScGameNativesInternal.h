// What the game natives share: their functions, for the one table that
// lists them, and the checked reading of the cells scripts pass. Every
// handle goes through the handle table and every address through the
// machine's check; a bad one gives SC_BAD_ARGUMENT and changes nothing.
#pragma once
#include "AmxNativeArgs.h"
#include "MpVector3D.h"
#include "ScHandle.h"
#include <cstring>
#include <string>

class ObBase;
class UtDict;
class UtString;

enum : cell { SC_BAD_ARGUMENT = -3 };

// The argument cells, counted from 1 as the machine passes them; a missing
// argument reads as 0.
inline cell ScArg(const cell* params, int n) { return n <= params[0] / 4 ? params[n] : 0; }

inline float ScArgFloat(const cell* params, int n) {
  cell c = ScArg(params, n);
  float f;
  memcpy(&f, &c, 4);
  return f;
}

inline cell ScFloatCell(float f) {
  cell c;
  memcpy(&c, &f, 4);
  return c;
}

// The vector of three cells at a data address; false when unreadable.
bool ScReadVector(AMX* amx, cell address, MpVector3D* out);
bool ScWriteVector(AMX* amx, cell address, const MpVector3D& v);
// One writable cell at a data address, or null.
inline cell* ScOutCell(AMX* amx, cell address) { return amxNativeCells(amx, address, 1); }

// The script string at a data address, one byte a character; an empty or
// unreadable text gives the empty string.
std::string ScGetScriptBytes(AMX* amx, cell address);
void ScGetScriptText(AMX* amx, cell address, UtString* text);

// The dictionary behind a handle: a world object's own or one a script made.
UtDict* ScDictArg(cell handle);
// The object of a handle, or null for 0 and any handle that is no object.
inline ObBase* ScObjectArg(cell handle) { return ScHandleObject(handle); }
// Deletes what a script made and holds by a handle of that type: 0, also
// for the null handle; -3 for any handle that names no such thing.
template <typename T> cell ScDeleteScriptThing(cell handle, ScHandleType type) {
  if (!handle)
    return 0;
  auto* thing = (T*)ScHandleGet(handle, type);
  if (!thing)
    return SC_BAD_ARGUMENT;
  ScHandleRetireThing(thing);
  delete thing;
  return 0;
}

// The handle a script gets for an object.
cell ScObjectHandle(ObBase* object);

// Interface items, interfaces and fonts, issued like objects; a handle of
// another type gives null.
class UiItem;
class UiInterface;
struct R0GrFont;
inline UiItem* ScItemArg(cell handle) { return (UiItem*)ScHandleGet(handle, SC_HANDLE_ITEM); }
inline UiInterface* ScInterfaceArg(cell handle) { return (UiInterface*)ScHandleGet(handle, SC_HANDLE_INTERFACE); }
inline R0GrFont* ScFontArg(cell handle) { return (R0GrFont*)ScHandleGet(handle, SC_HANDLE_FONT); }
inline cell ScItemHandle(UiItem* item) { return ScHandleIssue(item, SC_HANDLE_ITEM); }
inline cell ScInterfaceHandle(UiInterface* ui) { return ScHandleIssue(ui, SC_HANDLE_INTERFACE); }
inline cell ScFontHandle(R0GrFont* font) { return ScHandleIssue(font, SC_HANDLE_FONT); }

// An on-off setting of an item or interface: 1 or 0, or -3 without one;
// the setter takes any non-zero cell as on and answers 0.
template <typename T> cell ScGetSwitch(T* thing, bool (T::*get)() const) {
  return thing ? ((thing->*get)() ? 1 : 0) : SC_BAD_ARGUMENT;
}
template <typename T> cell ScSetSwitch(T* thing, int (T::*set)(bool), cell on) {
  if (!thing)
    return SC_BAD_ARGUMENT;
  (thing->*set)(on != 0);
  return 0;
}

#define SC_NATIVE(name) cell name(AMX* amx, const cell* params)

// Dictionaries, the current object, scripts and random numbers.
SC_NATIVE(n_UtGetDictKey);
SC_NATIVE(n_UtDictCreate);
SC_NATIVE(n_UtDictDelete);
SC_NATIVE(n_UtDictHasKey);
SC_NATIVE(n_UtDictErase);
SC_NATIVE(n_UtDictGetU32);
SC_NATIVE(n_UtDictSetU32);
SC_NATIVE(n_UtDictGetS32);
SC_NATIVE(n_UtDictSetS32);
SC_NATIVE(n_UtDictGetF32);
SC_NATIVE(n_UtDictSetF32);
SC_NATIVE(n_UtDictGetString);
SC_NATIVE(n_UtDictSetString);
SC_NATIVE(n_UtDictGetVector);
SC_NATIVE(n_UtDictSetVector);
SC_NATIVE(n_UtDictGetDict);
SC_NATIVE(n_UtDictSetDict);
SC_NATIVE(n_this);
SC_NATIVE(n_ScScriptingManagerRunScript);
SC_NATIVE(n_R0Rand);

// Resources, the clock and sound.
SC_NATIVE(n_RsResourceManagerLoadLevel);
SC_NATIVE(n_RsResourceManagerGetWorldObject);
SC_NATIVE(n_RsResourceManagerCreateObject);
SC_NATIVE(n_RsResourceManagerCreateTexture);
SC_NATIVE(n_EvEventManagerActivateObject);
SC_NATIVE(n_EvEventManagerGetMilliseconds);
SC_NATIVE(n_EvEventManagerGetSecondsDiff);
SC_NATIVE(n_SnSoundManagerStop);
SC_NATIVE(n_SnSoundManagerPlaySound);
SC_NATIVE(n_SnSoundManagerSet3DPosition);
SC_NATIVE(n_SnSoundManagerGetSoundID);

// Vectors, contacts and the camera-text constants.
SC_NATIVE(n_R0VectorDot);
SC_NATIVE(n_R0VectorCross);
SC_NATIVE(n_R0VectorLength);
SC_NATIVE(n_R0VectorNegate);
SC_NATIVE(n_R0VectorNormalize);
SC_NATIVE(n_R0VectorAdd);
SC_NATIVE(n_R0VectorSubtract);
SC_NATIVE(n_R0VectorScale);
SC_NATIVE(n_ClContactInfoCreate);
SC_NATIVE(n_ClContactInfoDelete);
SC_NATIVE(n_ClContactInfoSetResultFlags);
SC_NATIVE(n_ClContactInfoGetContactPoint);
SC_NATIVE(n_ClContactInfoGetNormal);
SC_NATIVE(n_ClCollisionManagerGetRayContactInfo);
SC_NATIVE(n_R0_CAMERA_TEXT_TRANS_FG);
SC_NATIVE(n_R0_CAMERA_TEXT_TRANS_BG);
SC_NATIVE(n_R0_CAMERA_TEXT_TRANS_NONE);

// World objects.
SC_NATIVE(n_ObGetObject);
SC_NATIVE(n_ObObjectCreate);
SC_NATIVE(n_ObObjectDelete);
SC_NATIVE(n_ObObjectGetClass);
SC_NATIVE(n_ObObjectGetType);
SC_NATIVE(n_ObObjectGetID);
SC_NATIVE(n_ObObjectGetIDKey);
SC_NATIVE(n_ObObjectGetTypeKey);
SC_NATIVE(n_ObObjectGetParent);
SC_NATIVE(n_ObObjectGetUiItem);
SC_NATIVE(n_ObObjectSetPosition);
SC_NATIVE(n_ObObjectGetPosition);
SC_NATIVE(n_ObObjectMove);
SC_NATIVE(n_ObObjectRotateAroundX);
SC_NATIVE(n_ObObjectRotateAroundY);
SC_NATIVE(n_ObObjectRotateAroundZ);
SC_NATIVE(n_ObObjectRotateAroundXY);
SC_NATIVE(n_ObObjectRotateAroundXYZ);
SC_NATIVE(n_ObObjectGetOrientationAt);
SC_NATIVE(n_ObObjectGetOrientationUp);
SC_NATIVE(n_ObObjectSetOrientation);
SC_NATIVE(n_ObObjectGetScale);
SC_NATIVE(n_ObObjectGetPositionAt);
SC_NATIVE(n_ObObjectGetPositionOnSpline);
SC_NATIVE(n_ObObjectSetPositionOnSpline);
SC_NATIVE(n_ObObjectMoveOnSpline);
SC_NATIVE(n_ObObjectAddChild);
SC_NATIVE(n_ObObjectRemoveChild);
SC_NATIVE(n_ObObjectSetVisibility);
SC_NATIVE(n_ObObjectGetFaceCamera);
SC_NATIVE(n_ObObjectSetFaceCamera);
SC_NATIVE(n_ObObjectGetTexture);
SC_NATIVE(n_ObObjectSetTexture);
SC_NATIVE(n_ObObjectFindBoneID);
SC_NATIVE(n_ObObjectGetBoneWorldPosition);
SC_NATIVE(n_ObObjectSetEmitterOnOff);
SC_NATIVE(n_ObObjectEmitterIsOn);
SC_NATIVE(n_ObObjectSetCameraOnOff);

// Animated objects.
SC_NATIVE(n_ObObjectStartAnim);
SC_NATIVE(n_ObObjectChangeAnim);
SC_NATIVE(n_ObObjectStopAnim);
SC_NATIVE(n_ObObjectGetAnimState);
SC_NATIVE(n_ObObjectGetAnimID);
SC_NATIVE(n_ObObjectGetAnimKey);
SC_NATIVE(n_ObObjectFindAnimID);
SC_NATIVE(n_ObObjectGetAnimOffset);
SC_NATIVE(n_ObObjectSetAnimOffset);
SC_NATIVE(n_ObObjectGetAnimLoopCount);
SC_NATIVE(n_ObObjectSetAnimLoopCount);
SC_NATIVE(n_ObObjectGetAnimTimeScale);
SC_NATIVE(n_ObObjectSetAnimTimeScale);
SC_NATIVE(n_ObObjectStartTUVAnim);
SC_NATIVE(n_ObObjectStopTUVAnim);
SC_NATIVE(n_ObObjectGetTUVAnimState);

// Interfaces in the channel lists, and their items.
SC_NATIVE(n_GrGraphicsManagerAddIntr);
SC_NATIVE(n_GrGraphicsManagerAddIntrBefore);
SC_NATIVE(n_GrGraphicsManagerAddIntrBehind);
SC_NATIVE(n_GrGraphicsManagerRemoveIntr);
SC_NATIVE(n_UiInterfaceCreate);
SC_NATIVE(n_UiInterfaceGetType);
SC_NATIVE(n_UiInterfaceGetChannelID);
SC_NATIVE(n_UiInterfaceGetNativeResolution);
SC_NATIVE(n_UiInterfaceSetNativeResolution);
SC_NATIVE(n_UiInterfaceGetOffset);
SC_NATIVE(n_UiInterfaceSetOffset);
SC_NATIVE(n_UiInterfaceAdd);
SC_NATIVE(n_UiInterfaceRemove);
SC_NATIVE(n_UiInterfaceSizeOf);
SC_NATIVE(n_UiInterfaceGetItemAt);
SC_NATIVE(n_UiInterfaceGetItem);
SC_NATIVE(n_UiInterfaceNext);
SC_NATIVE(n_UiInterfacePrevious);
SC_NATIVE(n_UiInterfaceSetFront);
SC_NATIVE(n_UiInterfaceSetBack);
SC_NATIVE(n_UiInterfaceForward);
SC_NATIVE(n_UiInterfaceBackward);
SC_NATIVE(n_UiInterfaceRemoveAndDelete);
SC_NATIVE(n_UiInterfaceGetVisibility);
SC_NATIVE(n_UiInterfaceSetVisibility);
SC_NATIVE(n_UiInterfaceGetCursorInteractive);
SC_NATIVE(n_UiInterfaceSetCursorInteractive);

// Interface items, controls, texts and edit fields.
SC_NATIVE(n_UiItemGetType);
SC_NATIVE(n_UiItemGetInterface);
SC_NATIVE(n_UiItemGetPriority);
SC_NATIVE(n_UiItemSetPriority);
SC_NATIVE(n_UiItemGetObject);
SC_NATIVE(n_UiItemSetObject);
SC_NATIVE(n_UiItemGetVisibility);
SC_NATIVE(n_UiItemSetVisibility);
SC_NATIVE(n_UiItemGetCursorInteractive);
SC_NATIVE(n_UiItemSetCursorInteractive);
SC_NATIVE(n_UiItemGetPixelAlphaCheck);
SC_NATIVE(n_UiItemSetPixelAlphaCheck);
SC_NATIVE(n_UiItemGetPosition);
SC_NATIVE(n_UiItemSetPosition);
SC_NATIVE(n_UiItemGetMark);
SC_NATIVE(n_UiItemSetMark);
SC_NATIVE(n_UiItemGetState);
SC_NATIVE(n_UiItemSetState);
SC_NATIVE(n_UiItemGetText);
SC_NATIVE(n_UiItemSetText);
SC_NATIVE(n_UiItemGetTransparency);
SC_NATIVE(n_UiItemSetTransparency);
SC_NATIVE(n_UiItemGetFontStyle);
SC_NATIVE(n_UiItemSetFontStyle);
SC_NATIVE(n_UiItemGetAlignmentFlags);
SC_NATIVE(n_UiItemSetAlignmentFlags);
SC_NATIVE(n_UiItemGetRect);
SC_NATIVE(n_UiItemGetRenderRect);
SC_NATIVE(n_UiItemSetRect);
SC_NATIVE(n_UiItemFitRect);
SC_NATIVE(n_UiItemGetClipping);
SC_NATIVE(n_UiItemSetClipping);
SC_NATIVE(n_UiItemGetTextColor);
SC_NATIVE(n_UiItemSetTextColor);
SC_NATIVE(n_UiItemGetBackgroundColor);
SC_NATIVE(n_UiItemSetBackgroundColor);
