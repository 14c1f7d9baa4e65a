// The kit's one system: its channels, its master group and named groups,
// its output (a device or silence), its 3D settings and listener, and the
// update that drives every channel.
#include "SkInternal.h"

#include <cstring>

// Owns the one system and takes it from creation to release, driving its recording and channels in
// between. SkSystemCreate sets the defaults, SkSystemInit allocates the channel slots and opens
// the output, and SkSystemUpdate then has to be called repeatedly to pull recorded input and
// update the channels in use. SkSystemClose undoes SkSystemInit, and SkSystemRelease closes before
// it frees the system. The 3D settings are stored in the system and also passed to the output's
// listener when there is one.
static SkSystem* s_system = nullptr;

SkSystem* SkCurrentSystem() { return s_system; }

SkResult SkSystemCreate(SkSystem** system) {
  if (!system) return SK_ERR_INVALID_PARAM;
  if (s_system) return SK_ERR_INITIALIZED;  // one system at a time
  s_system = static_cast<SkSystem*>(SkAllocZeroed(sizeof(SkSystem)));
  if (!s_system) return SK_ERR_MEMORY;
  // The block is zeroed, so just the values that must not be zero are set: at volume 0 the master
  // group would start out muted.
  s_system->master.volume = 1.0f;
  s_system->master.master = true;
  s_system->doppler = s_system->distanceFactor = s_system->rolloff = 1.0f;
  *system = s_system;
  return SK_OK;
}

// A device that cannot be had leaves the system silent, not failed.
SkResult SkSystemInit(SkSystem* system, int maxChannels, uint32_t, void*) {
  if (!system || system != s_system || maxChannels < 1 || maxChannels > 4095) return SK_ERR_INVALID_PARAM;
  if (system->started) return SK_ERR_INITIALIZED;
  system->channels = static_cast<SkChannelSlot*>(SkAllocZeroed(uint32_t(maxChannels) * sizeof(SkChannelSlot)));
  if (!system->channels) return SK_ERR_MEMORY;
  system->channelCount = maxChannels;
  system->silent = SkOutputOpen(&system->output) != SK_OK;
  system->started = true;
  // Settings may have been changed before there was a listener; passing the stored values through
  // again brings the newly opened output up to date.
  SkSystemSet3DSettings(system, system->doppler, system->distanceFactor, system->rolloff);
  return SK_OK;
}

SkResult SkSystemClose(SkSystem* system) {
  if (!system || system != s_system) return SK_ERR_INVALID_PARAM;
  // Closing a system that was not started succeeds, which lets SkSystemRelease call this whatever
  // the state.
  if (!system->started) return SK_OK;
  // The order matters: the recording and the used channels are let go while the output is still
  // open, and the slots are freed after the channels in them. Groups and 3D settings are left
  // alone and last until release.
  SkRecordEnd(system);
  for (int i = 0; i < system->channelCount; ++i)
    if (system->channels[i].used) SkChannelFree(&system->channels[i]);
  SkFree(system->channels);
  system->channels = nullptr;
  system->channelCount = 0;
  SkOutputClose(&system->output);
  system->started = false;
  return SK_OK;
}

SkResult SkSystemRelease(SkSystem* system) {
  if (!system || system != s_system) return SK_ERR_INVALID_PARAM;
  // Channels are freed here before the groups go. The loop that follows takes the list's head each
  // time, so it relies on each release unlinking its group.
  SkSystemClose(system);
  while (system->groups) SkChannelGroupRelease(system->groups);
  SkFree(system);
  s_system = nullptr;
  return SK_OK;
}

SkResult SkSystemUpdate(SkSystem* system) {
  if (!system || system != s_system) return SK_ERR_INVALID_PARAM;
  if (!system->started) return SK_ERR_UNINITIALIZED;
  SkRecordPull(system);  // first, so that a channel playing the input hears the newest
  for (int i = 0; i < system->channelCount; ++i)
    if (system->channels[i].used) SkChannelUpdate(&system->channels[i]);
  return SK_OK;
}

SkResult SkSystemIsSilent(SkSystem* system, bool* silent) {
  if (!system || !silent) return SK_ERR_INVALID_PARAM;
  if (!system->started) return SK_ERR_UNINITIALIZED;
  *silent = system->silent;
  return SK_OK;
}

static float clampTo(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

// DirectSound counts metres per unit where the kit counts units per metre.
SkResult SkSystemSet3DSettings(SkSystem* system, float dopplerScale, float distanceFactor, float rolloffScale) {
  if (!system || distanceFactor <= 0.0f || dopplerScale < 0.0f || rolloffScale < 0.0f) return SK_ERR_INVALID_PARAM;
  // The values are stored as given, and SkSystemGet3DSettings returns them so; clamping applies to
  // what the listener receives. A doppler scale of 12 is kept as 12 but sent as 10, DirectSound's
  // maximum.
  system->doppler = dopplerScale;
  system->distanceFactor = distanceFactor;
  system->rolloff = rolloffScale;
  if (IDirectSound3DListener* listener = system->output.listener) {
    listener->SetDopplerFactor(clampTo(dopplerScale, DS3D_MINDOPPLERFACTOR, DS3D_MAXDOPPLERFACTOR), DS3D_IMMEDIATE);
    // With 2 units per metre, the listener gets 0.5 metres per unit. The check above rules out a
    // division by zero.
    listener->SetDistanceFactor(1.0f / distanceFactor, DS3D_IMMEDIATE);
    listener->SetRolloffFactor(clampTo(rolloffScale, DS3D_MINROLLOFFFACTOR, DS3D_MAXROLLOFFFACTOR), DS3D_IMMEDIATE);
  }
  return SK_OK;
}

SkResult SkSystemGet3DSettings(SkSystem* system, float* dopplerScale, float* distanceFactor, float* rolloffScale) {
  if (!system) return SK_ERR_INVALID_PARAM;
  if (dopplerScale) *dopplerScale = system->doppler;
  if (distanceFactor) *distanceFactor = system->distanceFactor;
  if (rolloffScale) *rolloffScale = system->rolloff;
  return SK_OK;
}

SkResult SkSystemSet3DListenerAttributes(SkSystem* system, int listener, const SkVector* position,
                                         const SkVector* velocity, const SkVector* forward, const SkVector* up) {
  if (!system || listener != 0) return SK_ERR_INVALID_PARAM;
  if (!system->started) return SK_ERR_UNINITIALIZED;
  IDirectSound3DListener* l = system->output.listener;
  // Without a listener the call still succeeds, and the attributes are not kept.
  if (!l) return SK_OK;
  if (position) l->SetPosition(position->x, position->y, position->z, DS3D_IMMEDIATE);
  if (velocity) l->SetVelocity(velocity->x, velocity->y, velocity->z, DS3D_IMMEDIATE);
  // DirectSound sets both vectors in one call, so one given without the other is ignored.
  if (forward && up) l->SetOrientation(forward->x, forward->y, forward->z, up->x, up->y, up->z, DS3D_IMMEDIATE);
  return SK_OK;
}

SkResult SkSystemGetMasterChannelGroup(SkSystem* system, SkChannelGroup** group) {
  if (!system || !group) return SK_ERR_INVALID_PARAM;
  *group = &system->master;
  return SK_OK;
}

SkResult SkSystemCreateChannelGroup(SkSystem* system, const char* name, SkChannelGroup** group) {
  if (!system || !group) return SK_ERR_INVALID_PARAM;
  uint32_t length = name ? uint32_t(std::strlen(name)) : 0;
  // Group and name share one block, with the text right behind the struct, so one free releases
  // both. The extra zeroed byte makes a null name an empty string.
  auto* made = static_cast<SkChannelGroup*>(SkAllocZeroed(sizeof(SkChannelGroup) + length + 1));
  if (!made) return SK_ERR_MEMORY;
  made->volume = 1.0f;
  made->name = reinterpret_cast<char*>(made + 1);
  if (name) std::memcpy(made->name, name, length + 1);
  // New groups go to the head of the list, so the newest comes first.
  made->next = system->groups;
  system->groups = made;
  *group = made;
  return SK_OK;
}
