// The Blockhunt cube puzzle: its board, set-up and step.
#pragma once
#include <cstdint>

class ObBase;

void BlockhuntInitLevel();
int  BlockhuntStep(ObBase* object, uint32_t argument);
