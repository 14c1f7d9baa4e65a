// Interface natives: interfaces in the graphics manager's channel lists,
// their order, resolution, offset and items. An interface handle of another
// type, never issued or retired gives -3 and changes nothing; interfaces and
// items handed out are issued as handles of the calling level.
#include "ScGameNativesInternal.h"
#include "GrGraphicsManager.h"
#include "RsResourceManager.h"
#include "UiInterface.h"
#include "UiItem.h"

namespace {

// A missing argument reads as 0, a number no handle ever has, so it ends as null just like a
// retired handle or one of another type. Callers therefore need only the null test before they
// touch the interface.
UiInterface* uiArg(const cell* params, int n = 1) { return ScInterfaceArg(ScArg(params, n)); }

// The shape shared by the order and delete methods, which take nothing beyond the interface
// itself.
typedef int (UiInterface::*UiOp)();

// Runs one such method on the interface of argument 1. Its int result is dropped, so a script
// learns only whether the handle was good.
cell onInterface(const cell* params, UiOp op) {
  UiInterface* ui = uiArg(params);
  if (!ui)
    return SC_BAD_ARGUMENT;
  (ui->*op)();
  // After RemoveAndDelete the interface may already be gone, so ui must not be used past the call.
  return 0;
}

// Two out cells of arguments 2 and 3, both checked before anything is written.
template <typename T, typename Get> cell intoTwoCells(AMX* amx, const cell* params, Get get) {
  // T is the type the getter writes. Argument 1 is resolved here too, so a bad handle leaves both
  // cells untouched.
  UiInterface* ui = uiArg(params);
  cell* a = ScOutCell(amx, ScArg(params, 2));
  cell* b = ScOutCell(amx, ScArg(params, 3));
  if (!ui || !a || !b)
    return SC_BAD_ARGUMENT;
  // The getter has to fill both, since they start uninitialised. If a script passes one address
  // for both cells, y is stored last and stays.
  T x, y;
  get(ui, &x, &y);
  *a = (cell)x, *b = (cell)y;
  return 0;
}

}  // namespace

// The channel lists ------------------------------------------------------------------

SC_NATIVE(n_GrGraphicsManagerAddIntr) {
  (void)amx;
  UiInterface* ui = uiArg(params, 2);
  // The channel cell is passed on unsigned, so -1 arrives as 4294967295. The manager's own result
  // goes back to the script unchanged.
  return ui ? GrGraphicsManagerAddInterface((uint32_t)ScArg(params, 1), ui) : SC_BAD_ARGUMENT;
}

// Before the reference, nearer the front.
SC_NATIVE(n_GrGraphicsManagerAddIntrBefore) {
  (void)amx;
  UiInterface *other = uiArg(params, 2), *ui = uiArg(params, 3);
  // The reference is argument 2 and the interface to place is argument 3, and the manager takes
  // them in the same order.
  return other && ui ? GrGraphicsManagerInsertInterface((uint32_t)ScArg(params, 1), other, ui) : SC_BAD_ARGUMENT;
}

// Behind the reference, nearer the back.
SC_NATIVE(n_GrGraphicsManagerAddIntrBehind) {
  (void)amx;
  UiInterface *other = uiArg(params, 2), *ui = uiArg(params, 3);
  return other && ui ? GrGraphicsManagerInsertInterfaceBehind((uint32_t)ScArg(params, 1), other, ui) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_GrGraphicsManagerRemoveIntr) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  return ui ? GrGraphicsManagerRemoveInterface(ui) : SC_BAD_ARGUMENT;
}

// Interfaces -------------------------------------------------------------------------

SC_NATIVE(n_UiInterfaceCreate) {
  (void)amx;
  // A null from the resource manager becomes handle 0, so a failed creation reads as 0 here and
  // not as -3.
  return ScInterfaceHandle(RsResourceManager::CreateInterface((uint32_t)ScArg(params, 1), (uint32_t)ScArg(params, 2)));
}

SC_NATIVE(n_UiInterfaceGetType) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  return ui ? ui->GetType() : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiInterfaceGetChannelID) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  return ui ? ui->GetChannelID() : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiInterfaceGetNativeResolution) {
  return intoTwoCells<uint32_t>(amx, params, [](UiInterface* ui, uint32_t* w, uint32_t* h) { ui->GetNativeResolution(w, h); });
}

SC_NATIVE(n_UiInterfaceSetNativeResolution) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  if (!ui)
    return SC_BAD_ARGUMENT;
  ui->SetNativeResolution((uint32_t)ScArg(params, 2), (uint32_t)ScArg(params, 3));
  return 0;
}

SC_NATIVE(n_UiInterfaceGetOffset) {
  return intoTwoCells<int32_t>(amx, params, [](UiInterface* ui, int32_t* x, int32_t* y) { ui->GetOffset(x, y); });
}

SC_NATIVE(n_UiInterfaceSetOffset) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  if (!ui)
    return SC_BAD_ARGUMENT;
  // The cells stay signed, so negative offsets pass through. With only two arguments params[0] is
  // 8, 8 / 4 = 2, and the missing third reads as 0.
  ui->SetOffset(ScArg(params, 2), ScArg(params, 3));
  return 0;
}

SC_NATIVE(n_UiInterfaceAdd) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  UiItem* item = ScItemArg(ScArg(params, 2));
  // Three answers are possible: 1 or 0 from Add, and -3 for a bad handle. A script that tests only
  // for non-zero would take -3 as success.
  return ui && item ? (ui->Add(item) ? 1 : 0) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiInterfaceRemove) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  UiItem* item = ScItemArg(ScArg(params, 2));
  if (!ui || !item)
    return SC_BAD_ARGUMENT;
  // The 0 that follows says only that both handles were good. The item's handle is not retired by
  // this native.
  ui->Remove(item);
  return 0;
}

SC_NATIVE(n_UiInterfaceSizeOf) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  return ui ? (cell)ui->SizeOf() : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiInterfaceGetItemAt) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  // A null item gives handle 0, which keeps "no such item" apart from the -3 of a bad interface.
  return ui ? ScItemHandle(ui->GetItemAt(ScArg(params, 2))) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiInterfaceGetItem) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  return ui ? ScItemHandle(ui->GetItem(ScArg(params, 2))) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiInterfaceNext) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  // Null from Next gives 0, so a script can walk on until it gets 0. An interface met again comes
  // back under the same handle, so handles can be compared.
  return ui ? ScInterfaceHandle(ui->Next()) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiInterfacePrevious) {
  (void)amx;
  UiInterface* ui = uiArg(params);
  return ui ? ScInterfaceHandle(ui->Previous()) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_UiInterfaceSetFront) {
  (void)amx;
  return onInterface(params, &UiInterface::SetFront);
}

SC_NATIVE(n_UiInterfaceSetBack) {
  (void)amx;
  return onInterface(params, &UiInterface::SetBack);
}

SC_NATIVE(n_UiInterfaceForward) {
  (void)amx;
  return onInterface(params, &UiInterface::Forward);
}

SC_NATIVE(n_UiInterfaceBackward) {
  (void)amx;
  return onInterface(params, &UiInterface::Backward);
}

// At once, or when the pass that holds it lets go; its handle and its
// items' handles go with it.
SC_NATIVE(n_UiInterfaceRemoveAndDelete) {
  (void)amx;
  return onInterface(params, &UiInterface::RemoveAndDelete);
}

SC_NATIVE(n_UiInterfaceGetVisibility) {
  (void)amx;
  return ScGetSwitch(uiArg(params), &UiInterface::GetVisibility);
}

SC_NATIVE(n_UiInterfaceSetVisibility) {
  (void)amx;
  // Leaving out argument 2 switches the interface off, because the missing cell reads as 0.
  return ScSetSwitch(uiArg(params), &UiInterface::SetVisibility, ScArg(params, 2));
}

SC_NATIVE(n_UiInterfaceGetCursorInteractive) {
  (void)amx;
  return ScGetSwitch(uiArg(params), &UiInterface::GetCursorInteractive);
}

SC_NATIVE(n_UiInterfaceSetCursorInteractive) {
  (void)amx;
  return ScSetSwitch(uiArg(params), &UiInterface::SetCursorInteractive, ScArg(params, 2));
}
