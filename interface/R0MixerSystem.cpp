// The mixer port over the system's multimedia mixer: lines by destination
// and source index, one control of a line by its type, values read and
// written uniformly over the line's channels. A machine without a mixer
// device has no devices, so every walk ends at once.
#include "R0Mixer.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <cstring>

namespace {

// What the port hands out as its opaque mixer pointer. The destination count is taken from the
// device capabilities at open, so asking for it later needs no further system call.
struct R0SystemMixer {
  HMIXER handle;
  uint32_t destinations;
};

// The mixer calls take a generic object handle. Passing an open mixer's handle this way goes
// together with MIXER_OBJECTF_HMIXER in the flags of each call that uses it.
HMIXEROBJ object(void* mixer) { return reinterpret_cast<HMIXEROBJ>(static_cast<R0SystemMixer*>(mixer)->handle); }

uint32_t deviceCount() { return mixerGetNumDevs(); }

// Capabilities are read before the device is opened, so a failure there leaves nothing to close.
// Null on any failure, which makes the walks skip the device; otherwise the caller owns the result
// and gives it back through close.
void* open(uint32_t device) {
  MIXERCAPSA caps;
  HMIXER handle;
  if (mixerGetDevCapsA(device, &caps, sizeof caps) != MMSYSERR_NOERROR) return nullptr;
  if (mixerOpen(&handle, device, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) return nullptr;
  auto* mixer = static_cast<R0SystemMixer*>(std::malloc(sizeof(R0SystemMixer)));
  if (!mixer) {
    // Without the wrapper nothing could carry the handle to close, so it is released here.
    mixerClose(handle);
    return nullptr;
  }
  *mixer = R0SystemMixer{handle, caps.cDestinations};
  return mixer;
}

void close(void* mixer) {
  mixerClose(static_cast<R0SystemMixer*>(mixer)->handle);
  std::free(mixer);
}

uint32_t destinationCount(void* mixer) { return static_cast<R0SystemMixer*>(mixer)->destinations; }

// Looks a line up by its indices. A source of R0_MIXER_DESTINATION asks for the destination line
// itself, and that marker is replaced by 0 so that 0xFFFFFFFF is not passed on as an index.
bool lineInfo(void* mixer, uint32_t destination, uint32_t source, MIXERLINEA* line) {
  std::memset(line, 0, sizeof *line);
  line->cbStruct = sizeof *line;
  line->dwDestination = destination;
  line->dwSource = source == R0_MIXER_DESTINATION ? 0 : source;
  DWORD how = source == R0_MIXER_DESTINATION ? MIXER_GETLINEINFOF_DESTINATION : MIXER_GETLINEINFOF_SOURCE;
  return mixerGetLineInfoA(object(mixer), line, MIXER_OBJECTF_HMIXER | how) == MMSYSERR_NOERROR;
}

// A destination line reports its sources as connections. A failed lookup gives 0, so a walk over
// the sources ends before its first step.
uint32_t sourceCount(void* mixer, uint32_t destination) {
  MIXERLINEA line;
  return lineInfo(mixer, destination, R0_MIXER_DESTINATION, &line) ? line.cConnections : 0;
}

// Reduces the system's component types to the four kinds that the mixer operations tell apart.
// Unknown types and failed lookups both become R0_MIXER_LINE_OTHER, which matches none of the
// lines they act on.
uint32_t lineType(void* mixer, uint32_t destination, uint32_t source) {
  MIXERLINEA line;
  if (!lineInfo(mixer, destination, source, &line)) return R0_MIXER_LINE_OTHER;
  switch (line.dwComponentType) {
    case MIXERLINE_COMPONENTTYPE_DST_SPEAKERS: return R0_MIXER_LINE_SPEAKERS;
    case MIXERLINE_COMPONENTTYPE_DST_WAVEIN: return R0_MIXER_LINE_WAVEIN;
    case MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT: return R0_MIXER_LINE_WAVEOUT;
    case MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE: return R0_MIXER_LINE_MICROPHONE;
    default: return R0_MIXER_LINE_OTHER;
  }
}

// The line's one control of a type.
bool findControl(void* mixer, uint32_t destination, uint32_t source, DWORD type, MIXERCONTROLA* control) {
  // Controls are looked up by line id, not by indices, so the line has to be queried first.
  MIXERLINEA line;
  if (!lineInfo(mixer, destination, source, &line)) return false;
  MIXERLINECONTROLSA controls{};
  controls.cbStruct = sizeof controls;
  controls.dwLineID = line.dwLineID;
  controls.dwControlType = type;
  // Room for exactly one control, as the one-by-type query below returns a single match straight
  // into the caller's structure.
  controls.cControls = 1;
  controls.cbmxctrl = sizeof *control;
  controls.pamxctrl = control;
  return mixerGetLineControlsA(object(mixer), &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
         MMSYSERR_NOERROR;
}

// Any control number other than R0_MIXER_MUTE is taken as volume.
DWORD typeOf(int control) {
  return control == R0_MIXER_MUTE ? MIXERCONTROL_CONTROLTYPE_MUTE : MIXERCONTROL_CONTROLTYPE_VOLUME;
}

// Details of a control: `items` entries of `size` bytes over one channel.
MIXERCONTROLDETAILS details(const MIXERCONTROLA& control, DWORD items, DWORD size, void* data) {
  MIXERCONTROLDETAILS d{};
  d.cbStruct = sizeof d;
  d.dwControlID = control.dwControlID;
  // One channel makes the system treat the control as uniform: a single value written applies to
  // all channels of the line, so a left and right difference is not kept.
  d.cChannels = 1;
  // 0 for plain controls such as volume and mute, the number of entries for selection lists.
  d.cMultipleItems = items;
  d.cbDetails = size;
  d.paDetails = data;
  return d;
}

// False when the line, the control or its value cannot be had, and then *value is left untouched,
// so callers must check the result before using it.
bool get(void* mixer, uint32_t destination, uint32_t source, int control, uint32_t* value) {
  MIXERCONTROLA found;
  MIXERCONTROLDETAILS_UNSIGNED read{};
  if (!findControl(mixer, destination, source, typeOf(control), &found)) return false;
  MIXERCONTROLDETAILS d = details(found, 0, sizeof read, &read);
  if (mixerGetControlDetailsA(object(mixer), &d, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) !=
      MMSYSERR_NOERROR)
    return false;
  *value = read.dwValue;
  return true;
}

bool set(void* mixer, uint32_t destination, uint32_t source, int control, uint32_t value) {
  MIXERCONTROLA found;
  MIXERCONTROLDETAILS_UNSIGNED written{value};
  // The control is looked up anew on each call, so no control id is held between calls.
  if (!findControl(mixer, destination, source, typeOf(control), &found)) return false;
  MIXERCONTROLDETAILS d = details(found, 0, sizeof written, &written);
  return mixerSetControlDetails(object(mixer), &d, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) ==
         MMSYSERR_NOERROR;
}

// The destination's source selection, a single- or a multiple-select list.
bool findSelection(void* mixer, uint32_t destination, MIXERCONTROLA* control) {
  // The single-select list is tried first. Once it is found the second lookup does not run, so it
  // cannot overwrite the control just filled in.
  return findControl(mixer, destination, R0_MIXER_DESTINATION, MIXERCONTROL_CONTROLTYPE_MUX, control) ||
         findControl(mixer, destination, R0_MIXER_DESTINATION, MIXERCONTROL_CONTROLTYPE_MIXER, control);
}

// Room must not exceed R0_MIXER_SELECTION_ITEMS, the size of the local arrays. A result above room
// means that no item was filled in.
int getSelection(void* mixer, uint32_t destination, R0MixerItem* items, int room) {
  MIXERCONTROLA control;
  if (!findSelection(mixer, destination, &control)) return -1;
  int count = int(control.cMultipleItems);
  if (count > room) return count;  // too many to hold: left alone
  MIXERCONTROLDETAILS_LISTTEXTA texts[R0_MIXER_SELECTION_ITEMS];
  MIXERCONTROLDETAILS_BOOLEAN values[R0_MIXER_SELECTION_ITEMS];
  // The size given is that of one entry, not of the whole array. Names and states come from two
  // separate queries on the same control and are matched by index.
  MIXERCONTROLDETAILS d = details(control, DWORD(count), sizeof texts[0], texts);
  if (mixerGetControlDetailsA(object(mixer), &d, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_LISTTEXT) !=
      MMSYSERR_NOERROR)
    return -1;
  d = details(control, DWORD(count), sizeof values[0], values);
  if (mixerGetControlDetailsA(object(mixer), &d, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) !=
      MMSYSERR_NOERROR)
    return -1;
  for (int i = 0; i < count; ++i) {
    // Clearing first and copying at most 63 characters keeps the name terminated however long the
    // text is.
    std::memset(items[i].name, 0, sizeof items[i].name);
    std::strncpy(items[i].name, texts[i].szName, sizeof items[i].name - 1);
    items[i].selected = values[i].fValue ? 1 : 0;
  }
  return count;
}

bool setSelection(void* mixer, uint32_t destination, const R0MixerItem* items, int count) {
  MIXERCONTROLA control;
  // The list must still have as many items as the caller holds: with 3 items saved and 4 present
  // now, nothing is written.
  if (!findSelection(mixer, destination, &control) || count != int(control.cMultipleItems) ||
      count > R0_MIXER_SELECTION_ITEMS)
    return false;
  MIXERCONTROLDETAILS_BOOLEAN values[R0_MIXER_SELECTION_ITEMS];
  for (int i = 0; i < count; ++i) values[i].fValue = LONG(items[i].selected);
  MIXERCONTROLDETAILS d = details(control, DWORD(count), sizeof values[0], values);
  return mixerSetControlDetails(object(mixer), &d, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) ==
         MMSYSERR_NOERROR;
}

}  // namespace

const R0MixerPort* R0MixerSystemPort() {
  // The initializers are positional and must follow the field order of R0MixerPort. The table is
  // static, so the pointer stays valid after the return.
  static const R0MixerPort port = {deviceCount, open, close, destinationCount, sourceCount,
                                   lineType,    get,  set,   getSelection,     setSelection};
  return &port;
}
