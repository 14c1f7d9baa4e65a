// The system mixer: the microphone as recording source with its volume and
// mute, the speaker and wave volumes, and a save of those settings that is
// put back when the program ends. Levels are 0 to 255. The mixer is reached
// through a narrow port: the system's multimedia mixer, or a test's own.
#pragma once
#include <cstdint>

enum : uint32_t {
  R0_MIXER_LINE_OTHER = 0,
  R0_MIXER_LINE_SPEAKERS = 1,    // a destination: what is heard
  R0_MIXER_LINE_WAVEIN = 2,      // a destination: what is recorded
  R0_MIXER_LINE_WAVEOUT = 3,     // a source: the program's sound
  R0_MIXER_LINE_MICROPHONE = 4,  // a source
};
enum : int { R0_MIXER_VOLUME = 0, R0_MIXER_MUTE = 1 };
// The source index that names the destination line itself.
inline constexpr uint32_t R0_MIXER_DESTINATION = 0xFFFFFFFFu;
inline constexpr int R0_MIXER_DEVICES = 5;          // devices past these are not saved
inline constexpr int R0_MIXER_SELECTION_ITEMS = 25;  // larger selections are left alone

struct R0MixerItem {
  char name[64];
  uint32_t selected;
};

struct R0MixerPort {
  uint32_t (*deviceCount)();
  void* (*open)(uint32_t device);  // null: the device is skipped
  void (*close)(void* mixer);
  uint32_t (*destinationCount)(void* mixer);
  uint32_t (*sourceCount)(void* mixer, uint32_t destination);
  uint32_t (*lineType)(void* mixer, uint32_t destination, uint32_t source);
  // Volumes are 0 to 65535, mutes 0 or 1; false when the line has no such control.
  bool (*get)(void* mixer, uint32_t destination, uint32_t source, int control, uint32_t* value);
  bool (*set)(void* mixer, uint32_t destination, uint32_t source, int control, uint32_t value);
  // A destination's source selection: its item count (at most room items
  // filled in), or -1 when it has none.
  int (*getSelection)(void* mixer, uint32_t destination, R0MixerItem* items, int room);
  bool (*setSelection)(void* mixer, uint32_t destination, const R0MixerItem* items, int count);
};
void R0MixerSetPort(const R0MixerPort* port);  // null: the system's mixer
const R0MixerPort* R0MixerSystemPort();

// True saves the settings of each device, false writes the saved ones back.
int      R0MixerSaveRestore(bool save);
uint32_t R0MixerGetMicVolume();
void     R0MixerSetMicVolume(uint32_t level);
uint32_t R0MixerGetSpeakerVolume();
void     R0MixerSetWaveVolume(uint32_t level);
