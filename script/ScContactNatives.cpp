// Contact-info natives and the ray query. A contact info is read only at
// the records it was made with room for: an index at or past that count
// gives -3, as does a handle that names no contact info.
#include "ScGameNativesInternal.h"
#include "ClCollisionManager.h"
#include "ObPosition.h"

namespace {

ClContactInfo* contactArg(cell handle) { return (ClContactInfo*)ScHandleGet(handle, SC_HANDLE_CONTACT); }

// Copies the point or the normal of record index into the vector.
cell copyRecord(AMX* amx, cell handle, cell index, cell out, bool normal) {
  ClContactInfo* info = contactArg(handle);
  if (!info || index < 0 || index >= info->set.capacity || !info->set.contacts || !amxNativeCells(amx, out, 3))
    return SC_BAD_ARGUMENT;
  const ClContact& record = info->set.contacts[index];
  ScWriteVector(amx, out, normal ? record.normal : record.point);
  return 0;
}

}  // namespace

SC_NATIVE(n_ClContactInfoCreate) {
  (void)amx;
  cell count = ScArg(params, 1);
  if (count < 0)
    return SC_BAD_ARGUMENT;
  auto* info = count ? new ClContactInfo((uint32_t)count) : new ClContactInfo();
  if (info && count && !info->owns) {  // no room for the records
    delete info;
    return 0;
  }
  cell handle = ScHandleIssue(info, SC_HANDLE_CONTACT);
  if (!handle)
    delete info;
  return handle;
}

SC_NATIVE(n_ClContactInfoDelete) {
  (void)amx;
  return ScDeleteScriptThing<ClContactInfo>(ScArg(params, 1), SC_HANDLE_CONTACT);
}

SC_NATIVE(n_ClContactInfoSetResultFlags) {
  (void)amx;
  ClContactInfo* info = contactArg(ScArg(params, 1));
  return info ? info->SetResultFlags((uint32_t)ScArg(params, 2)) : SC_BAD_ARGUMENT;
}

SC_NATIVE(n_ClContactInfoGetContactPoint) {
  return copyRecord(amx, ScArg(params, 1), ScArg(params, 2), ScArg(params, 3), false);
}

// The vector comes before the index here.
SC_NATIVE(n_ClContactInfoGetNormal) {
  return copyRecord(amx, ScArg(params, 1), ScArg(params, 3), ScArg(params, 2), true);
}

SC_NATIVE(n_ClCollisionManagerGetRayContactInfo) {
  MpVector3D start, end;
  auto* object = dynamic_cast<ObPosition*>(ScObjectArg(ScArg(params, 3)));
  cell contactHandle = ScArg(params, 4);
  ClContactInfo* info = contactArg(contactHandle);
  if (!ScReadVector(amx, ScArg(params, 1), &start) || !ScReadVector(amx, ScArg(params, 2), &end) || !object ||
      (contactHandle && !info))
    return SC_BAD_ARGUMENT;
  return ClCollisionManager::GetRayContactInfo(&start, &end, object, info, (uint32_t)ScArg(params, 5));
}
