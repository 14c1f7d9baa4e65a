// ZorbitTALLY: the game's link to the learning library, which owns the
// library's facade and turns the game's requests into its calls.
#pragma once

class ZorbitTALLY {
public:
  virtual ~ZorbitTALLY();
  int Start();
};
