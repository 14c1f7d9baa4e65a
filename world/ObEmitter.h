// ObEmitter: a positioned object that owns a running emitter. It switches
// the emitter on and off, feeds it its world matrix and the frame's
// milliseconds every update, and deletes itself once a finished emitter has
// no particle left.
#pragma once
#include "ObParticle.h"
#include "ObPosition.h"

struct R0Emitter;
struct R0EmitterDefinition;
class ObEmitter;

// Given each particle of the emitter every update; non-zero kills it.
typedef int (*ObParticleCallback)(ObEmitter* emitter, ObParticle* particle);

enum : uint16_t { OB_EMITTER_ON_AT_CREATION = 0x200 };  // in the creation flag word

class ObEmitter : public ObPosition {
public:
  // creation: the 76 bytes of a positioned object and 4 it does not read;
  // the definition comes from the record's second part, a prepared
  // emitter blob.
  ObEmitter(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObEmitter() override;

  uint16_t GetClass() override;
  int Update(uint32_t argument) override;

  // Without an instance these do nothing and give 0 (the definition null).
  virtual int SetEmitterOnOff(bool on);
  virtual bool EmitterIsOn();
  virtual int StopEmitter();
  virtual int SetParticleCallback(ObParticleCallback callback);
  virtual int KillParticles();
  virtual int RestartEmitter();
  virtual int SetEmitterRate(float rate);
  virtual R0EmitterDefinition* GetEmitterDefinition();

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  uint8_t on;
  uint8_t started;
  R0Emitter* instance;
  ObParticleCallback particleCallback;

private:
  void ForgetCallback();
};
