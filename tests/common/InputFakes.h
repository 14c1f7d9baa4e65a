// Scripted DirectInput objects for what no machine offers on demand: lost
// input, a seventeenth device, controllers with sliders and hats.
#pragma once
#include "PR_Input.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Plays DirectInput from memory. A test adds devices to FakeDirectInput, scripts their objects,
// mouse state and read results, runs the input code against them and then checks the counters.
// EnumDevices offers each device under its index, and CreateDevice turns that index back into a
// pointer to the same object. Reference counts are not kept: the devices live as long as the
// FakeDirectInput that owns them, so it must outlive the code under test. Much of the rest of both
// interfaces just answers E_NOTIMPL.
struct FakeObject {
  GUID type;
  DWORD dwType;  // DIDFT_ bits and instance
};

class FakeInputDevice : public IDirectInputDevice8A {
public:
  explicit FakeInputDevice(DWORD devType) : devType(devType) {}

  DWORD devType;
  std::vector<FakeObject> objects;
  std::deque<HRESULT> stateResults;  // one per GetDeviceState; DI_OK when empty
  // Handed out by each successful GetDeviceState of exactly this structure's size; it stays as set
  // until the test changes it.
  DIMOUSESTATE2 motion = {};
  DWORD cooperativeLevel = 0;
  // ranges counts only requests for -1000 to 1000; the others count every call, failed reads
  // included.
  int acquires = 0, unacquires = 0, polls = 0, reads = 0, ranges = 0, releases = 0;

  STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return 1; }
  // Reports the last reference as gone but frees nothing, so a test can still read the counters
  // afterwards.
  STDMETHOD_(ULONG, Release)() override { return ++releases, 0; }
  STDMETHOD(GetCapabilities)(LPDIDEVCAPS caps) override {
    // As with the real interface, the caller must fill in dwSize first. Only the device type is
    // written; the counts of axes, buttons and hats keep what the caller put there.
    return caps->dwSize == sizeof(DIDEVCAPS) ? (caps->dwDevType = devType, DI_OK) : DIERR_INVALIDPARAM;
  }
  STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) override {
    for (const FakeObject& o : objects) {
      // DIDFT_ALL is 0 and would match no object as a mask, hence its own test. An absolute axis
      // of instance 1 has dwType 0x102: DIDFT_AXIS (3) leaves 2 and passes it, DIDFT_BUTTON (0xC)
      // leaves 0 and skips it.
      if (flags != DIDFT_ALL && !(o.dwType & flags)) continue;
      DIDEVICEOBJECTINSTANCEA instance = {};
      instance.dwSize = sizeof instance;
      instance.guidType = o.type;
      instance.dwType = o.dwType;
      if (callback(&instance, ref) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  STDMETHOD(GetProperty)(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
  STDMETHOD(SetProperty)(REFGUID property, LPCDIPROPHEADER header) override {
    // The DIPROP_ names are small numbers dressed up as GUID references, so only their addresses
    // can be compared; reading the GUID itself would fault.
    if (&property == &DIPROP_RANGE) {
      auto range = reinterpret_cast<const DIPROPRANGE*>(header);
      if (range->lMin == -1000 && range->lMax == 1000) ++ranges;
    }
    return DI_OK;
  }
  // Acquiring never fails here; lost input is scripted through stateResults alone.
  STDMETHOD(Acquire)() override { return ++acquires, DI_OK; }
  STDMETHOD(Unacquire)() override { return ++unacquires, DI_OK; }
  STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override {
    ++reads;
    HRESULT hr = DI_OK;
    // Each read uses up one scripted result. With DIERR_INPUTLOST and then DI_OK queued, the first
    // read fails, the second delivers motion, and so do later ones on the empty queue.
    if (!stateResults.empty()) {
      hr = stateResults.front();
      stateResults.pop_front();
    }
    // On a failure, or for a buffer of another size, the data stays as the caller left it, even
    // where the result is DI_OK.
    if (hr == DI_OK && size == sizeof motion) memcpy(data, &motion, sizeof motion);
    return hr;
  }
  STDMETHOD(GetDeviceData)(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT) override { return DI_OK; }
  STDMETHOD(SetEventNotification)(HANDLE) override { return E_NOTIMPL; }
  STDMETHOD(SetCooperativeLevel)(HWND, DWORD flags) override { return cooperativeLevel = flags, DI_OK; }
  STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
  STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
  STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override { return E_NOTIMPL; }
  STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
  STDMETHOD(GetForceFeedbackState)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(SendForceFeedbackCommand)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(EnumCreatedEffectObjects)(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(Escape)(LPDIEFFESCAPE) override { return E_NOTIMPL; }
  // DI_NOEFFECT is a success code but not DI_OK: SUCCEEDED accepts it, a comparison with DI_OK
  // does not.
  STDMETHOD(Poll)() override { return ++polls, DI_NOEFFECT; }
  STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(EnumEffectsInFile)(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(WriteEffectToFile)(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(BuildActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetImageInfo)(LPDIDEVICEIMAGEINFOHEADERA) override { return E_NOTIMPL; }
};

// Reports one instance per device (whatever class is asked for) and makes
// the device of an instance on CreateDevice.
class FakeDirectInput : public IDirectInput8A {
public:
  // Growing the vector moves only the owning pointers, so those returned by Add and CreateDevice
  // stay valid.
  std::vector<std::unique_ptr<FakeInputDevice>> devices;
  int offered = 0, releases = 0;

  FakeInputDevice* Add(DWORD devType, std::vector<FakeObject> objects = {}) {
    devices.push_back(std::make_unique<FakeInputDevice>(devType));
    devices.back()->objects = std::move(objects);
    return devices.back().get();
  }

  STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return 1; }
  STDMETHOD_(ULONG, Release)() override { return ++releases, 0; }
  STDMETHOD(CreateDevice)(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN) override {
    // The index is all that is looked at. With three devices 0 to 2 are found, while 3, or a
    // predefined GUID such as the system mouse's, is refused and *device is left unwritten.
    if (instance.Data1 >= devices.size()) return DIERR_DEVICENOTREG;
    *device = devices[instance.Data1].get();
    return DI_OK;
  }
  STDMETHOD(EnumDevices)(DWORD, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD) override {
    for (size_t i = 0; i < devices.size(); ++i) {
      DIDEVICEINSTANCEA instance = {};
      instance.dwSize = sizeof instance;
      // The index is the device's whole identity and what CreateDevice looks up.
      instance.guidInstance.Data1 = DWORD(i);
      instance.dwDevType = devices[i]->devType;
      strcpy(instance.tszInstanceName, ("Fake " + std::to_string(i)).c_str());
      // Counted before the callback answers, so the device it stops at is included: stopping at
      // the sixteenth of seventeen leaves 16.
      ++offered;
      if (callback(&instance, ref) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  STDMETHOD(GetDeviceStatus)(REFGUID) override { return E_NOTIMPL; }
  STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(Initialize)(HINSTANCE, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(FindDevice)(REFGUID, LPCSTR, LPGUID) override { return E_NOTIMPL; }
  STDMETHOD(EnumDevicesBySemantics)(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  STDMETHOD(ConfigureDevices)(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD, LPVOID) override {
    return E_NOTIMPL;
  }
};
