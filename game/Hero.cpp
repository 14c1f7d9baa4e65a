// The hero: its record, input, movement, death check and restart.
#include "Hero.h"

#include "EvEventManager.h"
#include "ObAnim.h"
#include "RsResourceManager.h"

HeroState g_HeroState;
HeroTuning g_HeroTuning;

void HeroStateReset() {
  g_HeroState = HeroState();
  g_HeroTuning = HeroTuning();
}

ObAnim* HeroAttachEffect() {
  g_HeroState.heroId = 0xFFFFFFFF;
  ObBase* made = RsResourceManager::CreateObject(HERO_TYPE);
  ObAnim* hero = dynamic_cast<ObAnim*>(made);
  if (!hero) {
    if (made) made->Delete();
    return nullptr;
  }
  ObBase* madeEffect = RsResourceManager::CreateObject(HERO_DEATH_EFFECT_TYPE);
  if (ObAnim* effect = dynamic_cast<ObAnim*>(madeEffect)) {
    effect->SetVisibility(false);
    const MpVector3D origin = {0, 0, 0};
    hero->AddChildAt(effect, &origin);
    g_HeroState.deathEffectId = uint32_t(static_cast<ObBase*>(effect)->GetID());
  } else if (madeEffect) {
    madeEffect->Delete();
  }
  EvEventManager::ActivateObject(hero);
  g_HeroState.heroId = uint32_t(static_cast<ObBase*>(hero)->GetID());
  hero->SetObjectCollision(true);
  hero->SetPositionXYZ(1000, 1000, 1000, OB_SPACE_WORLD);
  hero->SetAlwaysTestCollision(true);
  return hero;
}

// Stands in until the hero is built.
void HeroSetAnim(uint32_t) {}

// Stands in until the hero is built.
void HeroInit(ObBase*, uint32_t) {}

// Stands in until the hero is built.
int HeroInputStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the hero is built.
int HeroMoveStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the hero is built.
int HeroDeathCheckStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the hero is built.
int HeroRestartStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
