// The shots of the hero and of the robots.
#include "Shots.h"

#include "EvEventManager.h"
#include "ObDraw.h"
#include "RsResourceManager.h"

ShotRecord g_HeroShot;

ObDraw* ShotObjectCreate(uint32_t type) {
  ObBase* made = RsResourceManager::CreateObject(type ? type : SHOT_DEFAULT_TYPE);
  ObDraw* shot = dynamic_cast<ObDraw*>(made);
  if (!shot) {
    if (made) made->Delete();
    return nullptr;
  }
  EvEventManager::ActivateObject(shot);
  shot->SetObjectCollision(true);
  return shot;
}

// Stands in until the shots are built.
void ShotFire(uint32_t, ShotRecord*) {}

// Stands in until the shots are built.
int ShotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
