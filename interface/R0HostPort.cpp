// The system's host port: the "AtlAxWin80" hosting window, the control made
// in it through the hosting library, dispatch by name with the user-default
// locale, and an event sink on the control's connection point.
#include "R0HostPort.h"

#include "R0GrSystem.h"

#include <ole2.h>
#include <olectl.h>

#include <new>

// Reaches an outside COM control through a table of plain functions, which R0HostOpen and
// R0HostClose call through a replaceable pointer. Opening makes the window first and then the
// control in it. Property and method calls all funnel into invokeByName, which turns a name into a
// dispatch id and invokes it, while events come back through a sink registered on the control's
// connection point. The control record owns a reference on the control and, while connected, one
// each on the connection point and the sink, so disconnecting comes before releasing.
typedef HRESULT(WINAPI* AxCreateControlFn)(LPCOLESTR name, HWND window, IStream* stream, IUnknown** container);
typedef HRESULT(WINAPI* AxGetControlFn)(HWND window, IUnknown** control);

class R0HostSink;

// Some controls answer dispatch only on the interfaces they hand out, so
// the control is kept as its IUnknown and each call asks for its interface.
struct R0HostControl {
  IUnknown* unknown;
  // Null while no sink is connected. The point, cookie and sink are stored together only after
  // Advise succeeds, so this field alone tells whether there is anything to undo.
  IConnectionPoint* point;
  DWORD cookie;
  R0HostSink* sink;
};

// Receives the control's events and hands them on with their arguments in
// declaration order (dispatch passes them last first).
class R0HostSink : public IDispatch {
public:
  R0HostSink(const GUID& events, R0HostEventFn fn, void* context) : m_events(events), m_fn(fn), m_context(context) {}
  virtual ~R0HostSink() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // The event interface's own id is answered too, since a connection point may ask the sink for
    // exactly that interface; its events still arrive through Invoke.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, m_events)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied to a local because the member is gone once the object deletes itself.
    ULONG left = --m_references;
    if (!left) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    R0HostEventArgs args = {};
    UINT count = params ? params->cArgs : 0;
    for (UINT i = 0; i < count; ++i) {
      VARIANT value;
      VariantInit(&value);
      // With four arguments, i = 0 reads rgvarg[3], the first one declared.
      VARIANT& given = params->rgvarg[count - 1 - i];
      if (given.vt == VT_BSTR || given.vt == (VT_BSTR | VT_BYREF)) {
        // The text is borrowed from the caller's BSTR, so a handler that needs it after the
        // callback must copy it. Later strings are ignored.
        if (!args.text) args.text = given.vt == VT_BSTR ? given.bstrVal : *given.pbstrVal;
      } else if (args.count < 4 && SUCCEEDED(VariantChangeType(&value, &given, 0, VT_I4))) {
        args.values[args.count++] = value.lVal;
      }
      VariantClear(&value);
    }
    if (m_fn) m_fn(m_context, id, &args);
    return S_OK;
  }

private:
  GUID m_events;
  R0HostEventFn m_fn;
  void* m_context;
  // Starts at 1 for the creator's reference, which systemConnect either keeps in the control
  // record or drops on failure.
  ULONG m_references = 1;
};

static HMODULE hostLibrary() {
  // Loaded on the first call only. A failed load is remembered as null as well, so it is not tried
  // again.
  static HMODULE library = LoadLibraryA("atl80.dll");
  return library;
}

static HWND systemCreateWindow(HWND parent, int x, int y, int width, int height) {
  if (!parent) return nullptr;
  return CreateWindowExA(0, "AtlAxWin80", "", WS_CHILD | WS_CLIPSIBLINGS, x, y, width, height, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

static R0HostControl* systemCreateControl(HWND window, const wchar_t* classId) {
  HMODULE library = hostLibrary();
  if (!library || !window) return nullptr;
  auto create = reinterpret_cast<AxCreateControlFn>(reinterpret_cast<void*>(GetProcAddress(library, "AtlAxCreateControl")));
  auto get = reinterpret_cast<AxGetControlFn>(reinterpret_cast<void*>(GetProcAddress(library, "AtlAxGetControl")));
  if (!create || !get) return nullptr;
  OleInitialize(nullptr);  // once per thread; later calls only count
  IUnknown* container = nullptr;
  if (FAILED(create(classId, window, nullptr, &container))) return nullptr;
  // The container is not needed here: the control itself is fetched from the window next, and that
  // reference is the one the record keeps.
  if (container) container->Release();
  IUnknown* unknown = nullptr;
  if (FAILED(get(window, &unknown)) || !unknown) return nullptr;
  R0HostControl* control = new (std::nothrow) R0HostControl{unknown, nullptr, 0, nullptr};
  // Without a record nothing would own the reference, so it is dropped before null is returned.
  if (!control) unknown->Release();
  return control;
}

// Harmless to repeat: R0HostClose disconnects and systemReleaseControl does so again, and the
// second call finds point null. Clearing the fields also lets the control be connected anew.
static void systemDisconnect(R0HostControl* control) {
  if (!control || !control->point) return;
  control->point->Unadvise(control->cookie);
  control->point->Release();
  control->sink->Release();
  control->point = nullptr;
  control->sink = nullptr;
}

static void systemReleaseControl(R0HostControl* control) {
  if (!control) return;
  systemDisconnect(control);
  control->unknown->Release();
  delete control;
}

// The interface an operation goes through, with a reference the caller drops.
static IDispatch* partOf(R0HostControl* control, const GUID* part) {
  if (!control) return nullptr;
  IDispatch* dispatch = nullptr;
  // The result code is not needed, because a refused interface leaves dispatch null and callers
  // test for that. The id in part must name an interface derived from IDispatch, as the pointer is
  // used as one.
  control->unknown->QueryInterface(part ? *part : IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  return dispatch;
}

// Looks the name up with the user-default locale and invokes it.
static int invokeByName(R0HostControl* control, const GUID* part, const wchar_t* name, WORD kind, VARIANT* arguments,
                        UINT count, VARIANT* result) {
  IDispatch* dispatch = partOf(control, part);
  if (!dispatch) return -1;
  const LCID locale = GetUserDefaultLCID();
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = 0;
  HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, locale, &id);
  if (SUCCEEDED(hr)) {
    // Dispatch requires the new value of a property put to be passed as a named argument with this
    // id; gets and method calls go without it.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {arguments, nullptr, count, 0};
    if (kind == DISPATCH_PROPERTYPUT) {
      params.rgdispidNamedArgs = &named;
      params.cNamedArgs = 1;
    }
    hr = dispatch->Invoke(id, IID_NULL, locale, kind, &params, result, nullptr, nullptr);
  }
  dispatch->Release();
  // A name that was not found skips Invoke and its failure code lands here, so a missing member
  // and a failed call both give -1.
  return SUCCEEDED(hr) ? 0 : -1;
}

static int systemPutInt(R0HostControl* control, const GUID* part, const wchar_t* name, int32_t value) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_I4;
  argument.lVal = value;
  return invokeByName(control, part, name, DISPATCH_PROPERTYPUT, &argument, 1, nullptr);
}

// Strings travel as BSTRs made for the call.
static int invokeWithText(R0HostControl* control, const GUID* part, const wchar_t* name, WORD kind,
                          const wchar_t* text) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_BSTR;
  argument.bstrVal = SysAllocString(text);
  // SysAllocString gives null for null text as well as for lack of memory, so either ends here
  // without reaching the control.
  if (!argument.bstrVal) return -1;
  VARIANT result;
  VariantInit(&result);
  int status = invokeByName(control, part, name, kind, &argument, 1, &result);
  VariantClear(&result);
  VariantClear(&argument);
  return status;
}

static int systemPutText(R0HostControl* control, const GUID* part, const wchar_t* name, const wchar_t* text) {
  return invokeWithText(control, part, name, DISPATCH_PROPERTYPUT, text);
}

static int systemGetInt(R0HostControl* control, const GUID* part, const wchar_t* name, int32_t* value) {
  VARIANT result;
  VariantInit(&result);
  int status = invokeByName(control, part, name, DISPATCH_PROPERTYGET, nullptr, 0, &result);
  // Converted in place, so a control answering with a short or a numeric string still yields an
  // int32_t. The caller's value is written only on success and otherwise keeps what it held.
  if (status == 0 && SUCCEEDED(VariantChangeType(&result, &result, 0, VT_I4))) *value = result.lVal;
  else status = -1;
  VariantClear(&result);
  return status;
}

// Null text means no argument, while an empty string is still sent as one. Whatever the method
// returns is cleared and discarded.
static int systemCall(R0HostControl* control, const GUID* part, const wchar_t* name, const wchar_t* text) {
  if (text) return invokeWithText(control, part, name, DISPATCH_METHOD, text);
  VARIANT result;
  VariantInit(&result);
  int status = invokeByName(control, part, name, DISPATCH_METHOD, nullptr, 0, &result);
  VariantClear(&result);
  return status;
}

static int systemConnect(R0HostControl* control, const GUID* events, R0HostEventFn fn, void* context) {
  if (!control || control->point) return -1;
  IConnectionPointContainer* points = nullptr;
  if (FAILED(control->unknown->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))))
    return -1;
  IConnectionPoint* point = nullptr;
  HRESULT hr = points->FindConnectionPoint(*events, &point);
  points->Release();
  if (FAILED(hr)) return -1;
  R0HostSink* sink = new (std::nothrow) R0HostSink(*events, fn, context);
  DWORD cookie = 0;
  if (!sink || FAILED(point->Advise(sink, &cookie))) {
    // Dropping the creator's reference deletes the sink unless something else still holds it.
    if (sink) sink->Release();
    point->Release();
    return -1;
  }
  control->point = point;
  control->cookie = cookie;
  control->sink = sink;
  return 0;
}

// The entries are matched to R0HostPort's fields by position. releaseControl and disconnect have
// the same signature, so swapping them would still compile.
static const R0HostPort s_systemPort = {
  systemCreateWindow, systemCreateControl, systemReleaseControl, systemPutInt, systemPutText,
  systemGetInt,       systemCall,          systemConnect,        systemDisconnect,
};
static const R0HostPort* s_port = &s_systemPort;

const R0HostPort* R0HostGetPort() { return s_port; }
// Only the pointer is kept, so the table must outlive its use. R0HostClose goes through the port
// current at that time, so a control should be closed under the port that made it.
void R0HostSetPort(const R0HostPort* port) { s_port = port ? port : &s_systemPort; }
const R0HostPort* R0HostSystemPort() { return &s_systemPort; }

HWND R0HostMainWindow() {
  void* handle = R0GrSystemGetWindow(1);
  // The graphics system hands back a pointer to the window handle, not the handle itself, hence
  // the extra dereference.
  return handle ? *static_cast<HWND*>(handle) : nullptr;
}

bool R0HostOpen(HWND parent, int x, int y, int width, int height, const wchar_t* classId, HWND* window,
                R0HostControl** control) {
  // Never the foreground window: it may belong to another program.
  if (!parent) parent = R0HostMainWindow();
  *window = parent ? s_port->createWindow(parent, x, y, width, height) : nullptr;
  *control = *window ? s_port->createControl(*window, classId) : nullptr;
  if (*control) return true;
  // No control exists on this path, so this only destroys the window, if one was made.
  R0HostClose(*window, nullptr);
  *window = nullptr;
  return false;
}

// Events are cut off before the control is released, so none reaches a context the caller is about
// to free. The window goes last because the control lives in it.
void R0HostClose(HWND window, R0HostControl* control) {
  if (control) {
    s_port->disconnect(control);
    s_port->releaseControl(control);
  }
  if (window) DestroyWindow(window);
}
