// The per-frame walk of the event queue: 10,000 world objects spread over
// the 64 priorities, each running a one-step list, updated for 1,000
// frames; against a plain loop over the same objects' update calls in the
// order the walk makes them (by priority), so that the figure shows what
// the queue itself costs. The same loop in the order the objects were made
// is shown too: with the objects' memory met in address order it runs
// faster, which is the layout's doing, not the queue's. The frames run in ten
// rounds, the walk and the loop in turn within each, and the figures are
// the medians of the rounds.
#include "EvEventManager.h"
#include "EvEventQueue.h"
#include "ObBase.h"
#include "R0Memory.h"
#include "R0Time.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kObjects = 10000;
constexpr int kRounds = 10;
constexpr int kFrames = 100;  // a round's
constexpr double kBudgetMs = 1000.0 / 120.0;

uint32_t g_now = 1000;
uint32_t clockSource() { return g_now; }

uint32_t g_steps = 0;
int countStep(ObBase*, uint32_t) { return ++g_steps, OB_STEP_RESTART; }
const ObStepFunction STEPS[] = {countStep, nullptr};

void nextFrame() {
  g_now += 8;
  EvEventManager::UpdateClock(0);
  EvEventManager::BeginFrameStats();
}

template <typename Body> double msPerFrame(Body body) {
  uint64_t start = R0TimeGetMicroseconds();
  for (int frame = 0; frame < kFrames; ++frame) {
    nextFrame();
    body();
  }
  return double(R0TimeGetMicroseconds() - start) / 1000.0 / kFrames;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  R0SystemMemoryInit();
  EvEventManager::SetTimeSource(clockSource);
  EvEventManager::UpdateClock(8);
  if (EvEventManager::SetupLevel() != 0 || !EvEventManager::GetActiveQueue()) {
    printf("FrameBench: no event queue\n");
    return 1;
  }
  std::vector<ObBase*> objects;
  objects.reserve(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    ObBase* object = new ObBase(0x40100000, nullptr, nullptr, nullptr, nullptr);
    if (!object) {
      printf("FrameBench: out of memory\n");
      return 1;
    }
    object->priority = uint16_t(i % OB_PRIORITY_COUNT);
    object->SetCallbackList(STEPS);
    EvEventManager::ActivateObject(object);
    objects.push_back(object);
  }
  EvEventQueue* queue = EvEventManager::GetActiveQueue();
  std::vector<ObBase*> walkOrder;
  walkOrder.reserve(kObjects);
  ObBase* next;
  queue->ResetCursor();
  while (queue->GetNext(&next) == 0) walkOrder.push_back(next);

  // Once each way unmeasured, so that both start with the objects initialised and cached alike.
  nextFrame();
  EvEventManager::UpdateQueue(queue, 0);
  uint32_t walkSteps = 0, plainSteps = 0;
  std::vector<double> walks, plains, made, ratios, madeRatios;
  for (int round = 0; round < kRounds; ++round) {
    g_steps = 0;
    walks.push_back(msPerFrame([&] { EvEventManager::UpdateQueue(queue, 0); }));
    walkSteps += g_steps;
    g_steps = 0;
    plains.push_back(msPerFrame([&] {
      for (ObBase* object : walkOrder) object->Update(0);
    }));
    plainSteps += g_steps;
    made.push_back(msPerFrame([&] {
      for (ObBase* object : objects) object->Update(0);
    }));
    ratios.push_back(plains.back() > 0 ? walks.back() / plains.back() : 0.0);
    madeRatios.push_back(made.back() > 0 ? walks.back() / made.back() : 0.0);
  }
  double walk = median(walks), plain = median(plains);

  printf("FrameBench: %d objects over %u priorities, %d rounds of %d frames\n", kObjects, unsigned(OB_PRIORITY_COUNT),
         kRounds, kFrames);
  printf("  queue walk (EvEventManager::UpdateQueue): %8.4f ms a frame (%u updates)\n", walk, walkSteps);
  printf("  plain loop over the update calls:         %8.4f ms a frame (%u updates)\n", plain, plainSteps);
  printf("  the same loop in the order of making:     %8.4f ms a frame (walk / it: %.2f)\n", median(made),
         median(madeRatios));
  printf("  walk / plain: %.2f; the walk takes %.1f%% of the %.2f ms frame budget\n", median(ratios),
         100.0 * walk / kBudgetMs, kBudgetMs);
  EvEventManager::ShutDown();
  for (ObBase* object : objects) object->Delete();
  return walkSteps == plainSteps ? 0 : 1;
}
