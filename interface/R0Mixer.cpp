// The mixer operations over the port: each walks every device, every
// destination line and its source lines, and touches the controls of the
// lines it cares about. A device, line or control that cannot be had is
// skipped. The saved settings remember which values were read, so that
// restoring never writes a value that was never there.
#include "R0Mixer.h"

#include "R0Debug.h"

#include <cctype>
#include <cstring>

namespace {

struct R0MixerValue {
  uint32_t value;
  bool read;
};

// One device's settings, in the order they are saved and put back.
struct R0MixerSettings {
  R0MixerValue speakersVolume, speakersMute;
  R0MixerValue waveVolume, waveMute;
  R0MixerValue micOnSpeakersMute;
  R0MixerValue recordVolume, recordMute;
  R0MixerValue micVolume, micMute;
  R0MixerItem selection[R0_MIXER_SELECTION_ITEMS];
  int selectionCount;  // -1: not read
};

const R0MixerPort* g_port = nullptr;
R0MixerSettings g_saved[R0_MIXER_DEVICES];

const R0MixerPort* port() { return g_port ? g_port : R0MixerSystemPort(); }

uint32_t toControl(uint32_t level) { return (level > 255 ? 255 : level) * 65535 / 255; }
uint32_t toLevel(uint32_t value) { return value * 255 / 65535; }

// A line of a device, as the walks hand it to their visitors.
struct R0MixerLine {
  void* mixer;
  uint32_t destination, source;
  uint32_t type;
  uint32_t destinationType;
};

// Calls f on every line of the first `devices` devices (all when -1), with
// the device's index.
template <class F> void forEachLine(int devices, F f) {
  const R0MixerPort* p = port();
  uint32_t count = p->deviceCount();
  for (uint32_t device = 0; device < count && (devices < 0 || device < uint32_t(devices)); ++device) {
    void* mixer = p->open(device);
    if (!mixer) {
      R0DebugPrintf("mixerOpen() failed\n");
      continue;
    }
    for (uint32_t d = 0, destinations = p->destinationCount(mixer); d < destinations; ++d) {
      uint32_t destinationType = p->lineType(mixer, d, R0_MIXER_DESTINATION);
      f(device, R0MixerLine{mixer, d, R0_MIXER_DESTINATION, destinationType, destinationType});
      for (uint32_t s = 0, sources = p->sourceCount(mixer, d); s < sources; ++s)
        f(device, R0MixerLine{mixer, d, s, p->lineType(mixer, d, s), destinationType});
    }
    p->close(mixer);
  }
}

bool get(const R0MixerLine& line, int control, uint32_t* value) {
  return port()->get(line.mixer, line.destination, line.source, control, value);
}
void set(const R0MixerLine& line, int control, uint32_t value) {
  port()->set(line.mixer, line.destination, line.source, control, value);
}

void keep(const R0MixerLine& line, int control, R0MixerValue* saved, bool save) {
  if (save) saved->read = get(line, control, &saved->value);
  else if (saved->read) set(line, control, saved->value);
}

void keepSelection(const R0MixerLine& line, R0MixerSettings* settings, bool save) {
  if (save) {
    int count = port()->getSelection(line.mixer, line.destination, settings->selection, R0_MIXER_SELECTION_ITEMS);
    settings->selectionCount = count <= R0_MIXER_SELECTION_ITEMS ? count : -1;
  } else if (settings->selectionCount > 0) {
    port()->setSelection(line.mixer, line.destination, settings->selection, settings->selectionCount);
  }
}

// The controls of one line that the settings hold.
void keepLine(const R0MixerLine& line, R0MixerSettings* settings, bool save) {
  bool onSpeakers = line.destinationType == R0_MIXER_LINE_SPEAKERS;
  bool onRecord = line.destinationType == R0_MIXER_LINE_WAVEIN;
  bool isDestination = line.source == R0_MIXER_DESTINATION;
  if (isDestination && onSpeakers) {
    keep(line, R0_MIXER_VOLUME, &settings->speakersVolume, save);
    keep(line, R0_MIXER_MUTE, &settings->speakersMute, save);
  } else if (isDestination && onRecord) {
    keep(line, R0_MIXER_VOLUME, &settings->recordVolume, save);
    keep(line, R0_MIXER_MUTE, &settings->recordMute, save);
    keepSelection(line, settings, save);
  } else if (onSpeakers && line.type == R0_MIXER_LINE_WAVEOUT) {
    keep(line, R0_MIXER_VOLUME, &settings->waveVolume, save);
    keep(line, R0_MIXER_MUTE, &settings->waveMute, save);
  } else if (onSpeakers && line.type == R0_MIXER_LINE_MICROPHONE) {
    keep(line, R0_MIXER_MUTE, &settings->micOnSpeakersMute, save);
  } else if (onRecord && line.type == R0_MIXER_LINE_MICROPHONE) {
    keep(line, R0_MIXER_VOLUME, &settings->micVolume, save);
    keep(line, R0_MIXER_MUTE, &settings->micMute, save);
  }
}

bool isMicrophoneName(const char* name) {
  static const char* const names[] = {"Microphone", "Mic Volume", "Mic"};
  for (const char* candidate : names) {
    size_t i = 0;
    while (candidate[i] && std::tolower(uint8_t(name[i])) == std::tolower(uint8_t(candidate[i]))) ++i;
    if (!candidate[i] && !name[i]) return true;
  }
  return false;
}

// Selects the microphone items of a recording line's selection and no
// other; nothing is written when no item is a microphone.
void selectMicrophone(const R0MixerLine& line) {
  R0MixerItem items[R0_MIXER_SELECTION_ITEMS];
  int count = port()->getSelection(line.mixer, line.destination, items, R0_MIXER_SELECTION_ITEMS);
  if (count <= 0 || count > R0_MIXER_SELECTION_ITEMS) return;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    items[i].selected = isMicrophoneName(items[i].name);
    any = any || items[i].selected;
  }
  if (any) port()->setSelection(line.mixer, line.destination, items, count);
}

}  // namespace

void R0MixerSetPort(const R0MixerPort* newPort) { g_port = newPort; }

int R0MixerSaveRestore(bool save) {
  if (save)
    for (R0MixerSettings& settings : g_saved) settings = R0MixerSettings{{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, -1};
  forEachLine(R0_MIXER_DEVICES, [&](uint32_t device, const R0MixerLine& line) {
    keepLine(line, &g_saved[device], save);
  });
  return 0;
}

uint32_t R0MixerGetMicVolume() {
  uint32_t level = 0;
  forEachLine(-1, [&](uint32_t, const R0MixerLine& line) {
    uint32_t value;
    if (line.destinationType == R0_MIXER_LINE_WAVEIN && line.type == R0_MIXER_LINE_MICROPHONE &&
        get(line, R0_MIXER_VOLUME, &value))
      level = toLevel(value);
  });
  return level;
}

void R0MixerSetMicVolume(uint32_t level) {
  uint32_t value = toControl(level);
  forEachLine(-1, [&](uint32_t, const R0MixerLine& line) {
    bool isDestination = line.source == R0_MIXER_DESTINATION;
    if (line.destinationType == R0_MIXER_LINE_SPEAKERS && line.type == R0_MIXER_LINE_MICROPHONE && !isDestination) {
      uint32_t muted;
      if (get(line, R0_MIXER_MUTE, &muted) && !muted) set(line, R0_MIXER_MUTE, 1);  // not heard while recorded
    } else if (line.destinationType == R0_MIXER_LINE_WAVEIN &&
               (isDestination || line.type == R0_MIXER_LINE_MICROPHONE)) {
      set(line, R0_MIXER_VOLUME, value);
      set(line, R0_MIXER_MUTE, 0);
      if (isDestination) selectMicrophone(line);
    }
  });
}

uint32_t R0MixerGetSpeakerVolume() {
  uint32_t level = 0;
  forEachLine(-1, [&](uint32_t, const R0MixerLine& line) {
    uint32_t value;
    if (line.type == R0_MIXER_LINE_SPEAKERS && line.source == R0_MIXER_DESTINATION &&
        get(line, R0_MIXER_VOLUME, &value)) {
      level = toLevel(value);
      set(line, R0_MIXER_VOLUME, value);
    }
  });
  return level;
}

void R0MixerSetWaveVolume(uint32_t level) {
  uint32_t value = toControl(level);
  forEachLine(-1, [&](uint32_t, const R0MixerLine& line) {
    bool speakers = line.type == R0_MIXER_LINE_SPEAKERS && line.source == R0_MIXER_DESTINATION;
    bool wave = line.destinationType == R0_MIXER_LINE_SPEAKERS && line.type == R0_MIXER_LINE_WAVEOUT;
    if (!speakers && !wave) return;
    set(line, R0_MIXER_VOLUME, value);
    set(line, R0_MIXER_MUTE, 0);
  });
}
