// Natives of the resource manager, the event clock and the sound manager.
#include "ScGameNativesInternal.h"
#include "EvEventManager.h"
#include "ObPosition.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"

namespace {

// The positioned object a sound follows: null for none or for an object
// that has no place; false for a handle that names no object.
bool soundObject(cell handle, ObPosition** out) {
  *out = nullptr;
  if (!handle)
    return true;
  ObBase* object = ScObjectArg(handle);
  if (!object)
    return false;
  *out = dynamic_cast<ObPosition*>(object);
  return true;
}

}  // namespace

SC_NATIVE(n_RsResourceManagerLoadLevel) {
  (void)amx;
  return RsResourceManager::LoadLevel((uint16_t)ScArg(params, 1), nullptr);
}

SC_NATIVE(n_RsResourceManagerGetWorldObject) {
  (void)amx, (void)params;
  return ScObjectHandle(RsResourceManager::GetWorldObject());
}

SC_NATIVE(n_RsResourceManagerCreateObject) {
  (void)amx;
  return ScObjectHandle(RsResourceManager::CreateObject((uint32_t)ScArg(params, 1)));
}

SC_NATIVE(n_RsResourceManagerCreateTexture) {
  (void)amx;
  return (cell)RsResourceManager::CreateTextureFromResource((uint32_t)ScArg(params, 1));
}

SC_NATIVE(n_EvEventManagerActivateObject) {
  (void)amx;
  ObBase* object = ScObjectArg(ScArg(params, 1));
  return object ? EvEventManager::ActivateObject(object) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_EvEventManagerGetMilliseconds) {
  (void)amx, (void)params;
  return (cell)EvEventManager::GetMilliseconds();
}

SC_NATIVE(n_EvEventManagerGetSecondsDiff) {
  (void)amx, (void)params;
  return ScFloatCell(EvEventManager::GetSecondsDiff());
}

SC_NATIVE(n_SnSoundManagerStop) {
  (void)amx;
  return SnSoundManager::StopChannel((SnChannelID)ScArg(params, 1));
}

// The channel cell is read and written back as a 16-bit channel id.
SC_NATIVE(n_SnSoundManagerPlaySound) {
  cell* channelCell = ScOutCell(amx, ScArg(params, 2));
  ObPosition* object;
  if (!channelCell || !soundObject(ScArg(params, 6), &object))
    return SC_BAD_ARGUMENT;
  SnChannelID channel = (SnChannelID)*channelCell;
  int status = SnSoundManager::PlaySound((SnSoundID)ScArg(params, 1), &channel, (uint32_t)ScArg(params, 3),
                                         (uint16_t)ScArg(params, 4), ScArg(params, 5) != 0, object);
  *channelCell = channel;
  return status;
}

SC_NATIVE(n_SnSoundManagerSet3DPosition) {
  SnChannelID channel = (SnChannelID)ScArg(params, 1);
  ObPosition* object;
  if (!soundObject(ScArg(params, 3), &object))
    return SC_BAD_ARGUMENT;
  if (object)
    return SnSoundManager::Set3DObject(channel, object);
  MpVector3D position;
  if (!ScReadVector(amx, ScArg(params, 2), &position))
    return SC_BAD_ARGUMENT;
  return SnSoundManager::Set3DPosition(channel, &position);
}

SC_NATIVE(n_SnSoundManagerGetSoundID) {
  (void)amx;
  return (cell)SnSoundManager::GetSoundID((SnChannelID)ScArg(params, 1));
}
