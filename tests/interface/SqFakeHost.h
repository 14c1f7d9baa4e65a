// A fake host port for media and Shockwave windows: plain child windows
// stand in for the hosting windows, and each control records the
// properties put, the methods called and its event sink, and raises events
// as the real control would.
#pragma once
#include "PR_Hardware.h"
#include "R0HostPort.h"
#include "SqTestWindow.h"

#include <map>
#include <string>
#include <vector>

struct R0HostControl {
  std::wstring classId;
  std::map<std::wstring, int32_t> numbers;  // "settings.volume", "enableContextMenu" ...
  std::map<std::wstring, std::wstring> texts;
  std::vector<std::wstring> calls;  // "controls.play", "EvalScript(text)"
  GUID events = {};
  R0HostEventFn fn = nullptr;
  void* context = nullptr;

  // Raises an event with numbers, or with one string.
  void Raise(int32_t id, std::vector<int32_t> values, const wchar_t* text = nullptr) {
    R0HostEventArgs args = {int(values.size()), {}, text};
    for (size_t i = 0; i < values.size() && i < 4; ++i) args.values[i] = values[i];
    if (fn) fn(context, id, &args);
  }
};

struct SqFakeHost {
  static SqFakeHost& Get() {
    static SqFakeHost host;
    return host;
  }
  std::vector<R0HostControl*> live;
  std::vector<std::wstring> missingClasses;  // classes that cannot be made

  static std::wstring Key(const GUID* part, const wchar_t* name) {
    if (!part) return name;
    if (part->Data1 == 0x9104D1AB) return std::wstring(L"settings.") + name;
    if (part->Data1 == 0x74C09E02) return std::wstring(L"controls.") + name;
    return std::wstring(L"?.") + name;
  }

  static const R0HostPort* Port() {
    static const R0HostPort port = {
      [](HWND parent, int x, int y, int width, int height) -> HWND {
        return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_CLIPSIBLINGS, x, y, width, height, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
      },
      [](HWND, const wchar_t* classId) -> R0HostControl* {
        for (const std::wstring& missing : Get().missingClasses)
          if (missing == classId) return nullptr;
        R0HostControl* control = new R0HostControl;
        control->classId = classId;
        Get().live.push_back(control);
        return control;
      },
      [](R0HostControl* control) {
        auto& live = Get().live;
        for (size_t i = 0; i < live.size(); ++i)
          if (live[i] == control) live.erase(live.begin() + i);
        delete control;
      },
      [](R0HostControl* c, const GUID* part, const wchar_t* name, int32_t value) {
        c->numbers[Key(part, name)] = value;
        return 0;
      },
      [](R0HostControl* c, const GUID* part, const wchar_t* name, const wchar_t* text) {
        c->texts[Key(part, name)] = text;
        return 0;
      },
      [](R0HostControl* c, const GUID* part, const wchar_t* name, int32_t* value) {
        auto found = c->numbers.find(Key(part, name));
        if (found == c->numbers.end()) return -1;
        *value = found->second;
        return 0;
      },
      [](R0HostControl* c, const GUID* part, const wchar_t* name, const wchar_t* text) {
        c->calls.push_back(Key(part, name) + (text ? L"(" + std::wstring(text) + L")" : L""));
        return 0;
      },
      [](R0HostControl* c, const GUID* events, R0HostEventFn fn, void* context) {
        if (c->fn) return -1;
        c->events = *events, c->fn = fn, c->context = context;
        return 0;
      },
      [](R0HostControl* c) { c->fn = nullptr; },
    };
    return &port;
  }
};

// The fake port in place and a test window as the main window.
class SqFakeHostScope {
public:
  SqFakeHostScope() : m_window(320, 240) {
    SqFakeHost::Get().missingClasses.clear();
    R0HostSetPort(SqFakeHost::Port());
    PR_SetWindow(m_window.handle(), m_window.instance());
  }
  ~SqFakeHostScope() {
    PR_SetWindow(nullptr, nullptr);
    R0HostSetPort(nullptr);
  }
  HWND window() const { return m_window.handle(); }

private:
  SqTestWindow m_window;
};

// The window's rectangle in its parent's client coordinates.
inline RECT SqChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}
