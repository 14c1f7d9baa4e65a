// Emitter objects: the instance from the record's second part, listed with
// the graphics manager, switched on at creation by the flag word, and
// updated with the object's world matrix until it has finished.
#include "ObEmitter.h"

#include "EvEventManager.h"
#include "GrGraphicsManager.h"
#include "R0Emitter.h"
#include "R0Particle.h"
#include "RsObjectRecords.h"

#include <cstring>

// Ties an emitter instance to a positioned object. The constructor makes the instance from the
// record's second part, lists it with the graphics manager and may start it; Update then feeds it
// while on is set. on decides whether updates reach the instance, while started records that a
// start has succeeded, so switching back on resumes without a second start. Without an instance on
// stays 0 and the other calls fall through.
static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

int ObEmitter::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObEmitter::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

static uint16_t FlagWord(const void* creation) {
  // Copied bytewise because creation blocks need not be aligned; a null block reads as 0 and
  // leaves the emitter off.
  uint16_t word = 0;
  if (creation) memcpy(&word, creation, sizeof word);
  return word;
}

ObEmitter::ObEmitter(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts,
                     RsTableEntry** held)
    : ObPosition(typeId, record, creation, parts, held),
      on(FlagWord(creation) & OB_EMITTER_ON_AT_CREATION ? 1 : 0),
      started(0),
      instance(nullptr),
      particleCallback(nullptr) {
  const RsObjectRecord* header = static_cast<const RsObjectRecord*>(record);
  // The count must exceed 1 because the blob is parts[1]; ObPosition reads parts[0] as a collision
  // shape.
  if (header && header->handleCount > 1 && parts && parts[1].data) instance = R0EmitterCreateFromResource(parts[1].data);
  if (instance) GrGraphicsManagerAddEmitter(instance);
  if (!instance) on = 0;
  // on survives only a successful start. With flag 0x200 and a failed start both fields end at 0,
  // so SetEmitterOnOff(true) can try again later.
  if (on && GetWorldMatrixPtr() && R0EmitterStart(instance, GetWorldMatrixPtr()) == 0) started = 1;
  else on = 0;
  // Particles take their turn at birth from the direction; the object keeps its place only.
  const MpVector3D place = stored.translation;
  // Done after the start, which still needs the creation orientation; previous follows so that the
  // reset itself does not count as movement.
  MpMatrix43Identity(&stored);
  stored.translation = place;
  previous = stored;
  if (s_createHook) s_createHook(this);
}

// The callback of a definition's template is shared by its instances, so
// particles of other emitters may carry this object: they lose the callback.
void ObEmitter::ForgetCallback() {
  if (instance->slotTemplate && instance->slotTemplate->user == this)
    R0EmitterSetParticleCallback(instance, nullptr, nullptr);
  // Walks the list of live particles of all emitters; a negative index ends it.
  for (int32_t i = R0ParticleGetLiveHead(); i >= 0;) {
    R0Particle* particle = R0ParticleGet(i);
    if (particle->user == this) particle->flags &= ~uint32_t(R0_PARTICLE_CALLBACK), particle->user = nullptr;
    i = particle->next;
  }
}

ObEmitter::~ObEmitter() {
  if (s_destroyHook) s_destroyHook(this);
  if (!instance) return;
  KillParticles();
  // Reads the instance's template, so it must come before R0EmitterDelete.
  ForgetCallback();
  GrGraphicsManagerRemoveEmitter(instance);
  R0EmitterDelete(instance);
  instance = nullptr;
}

uint16_t ObEmitter::GetClass() { return OB_EMITTER; }

int ObEmitter::Update(uint32_t argument) {
  const int result = ObPosition::Update(argument);
  if (result != 0 || !on) return result;
  MpMatrix43* world = GetWorldMatrixPtr();
  if (!world) return result;
  // A result of 1 means finished. on is cleared before Delete(), and only the local result is used
  // afterwards.
  if (R0EmitterUpdate(instance, world, &scale, EvEventManager::GetMillisecondsDiff()) == 1) {
    on = 0;
    Delete();
  }
  return result;
}

int ObEmitter::SetEmitterOnOff(bool switchOn) {
  if (!instance || (on != 0) == switchOn) return 0;
  if (!switchOn) {
    // Switching off only withholds updates; the instance is not stopped or reset.
    on = 0;
  } else if (started) {
    on = 1;
  } else if (MpMatrix43* world = GetWorldMatrixPtr(); world && R0EmitterStart(instance, world) == 0) {
    on = 1;
    started = 1;
  }
  return 0;
}

bool ObEmitter::EmitterIsOn() { return on != 0; }

int ObEmitter::StopEmitter() {
  if (instance) R0EmitterStop(instance);
  return 0;
}

static int CallObjectCallback(R0Particle* particle, R0Emitter*, void* user) {
  ObEmitter* emitter = static_cast<ObEmitter*>(user);
  if (!emitter->particleCallback) return 0;
  // The handle lives on the stack for this one call, so a callback must not keep its address.
  ObParticle handle(particle);
  return emitter->particleCallback(emitter, &handle);
}

int ObEmitter::SetParticleCallback(ObParticleCallback callback) {
  particleCallback = callback;
  if (!instance) return 0;
  // this travels as the user pointer, which ForgetCallback later searches for.
  if (callback) R0EmitterSetParticleCallback(instance, CallObjectCallback, this);
  else R0EmitterSetParticleCallback(instance, nullptr, nullptr);
  return 0;
}

int ObEmitter::KillParticles() {
  if (instance) R0EmitterKillParticles(instance);
  return 0;
}

int ObEmitter::RestartEmitter() {
  if (instance) R0EmitterReset(instance);
  return 0;
}

int ObEmitter::SetEmitterRate(float rate) {
  if (instance) R0EmitterSetRate(instance, rate);
  return 0;
}

R0EmitterDefinition* ObEmitter::GetEmitterDefinition() { return instance ? R0EmitterGetDefinition(instance) : nullptr; }
