// A mixer port with no devices, for the sound manager's tests: they start
// and stop the manager, which saves and restores the mixer, and must not
// touch the machine's volumes.
#pragma once
#include "R0Mixer.h"

inline const R0MixerPort kNoMixer = {
    [] { return 0u; }, [](uint32_t) -> void* { return nullptr; }, [](void*) {}, [](void*) { return 0u; },
    [](void*, uint32_t) { return 0u; }, [](void*, uint32_t, uint32_t) { return 0u; },
    [](void*, uint32_t, uint32_t, int, uint32_t*) { return false; },
    [](void*, uint32_t, uint32_t, int, uint32_t) { return false; },
    [](void*, uint32_t, R0MixerItem*, int) { return -1; }, [](void*, uint32_t, const R0MixerItem*, int) { return false; },
};
