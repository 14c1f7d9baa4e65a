// MpShape: the holder of one geometry, which it deletes only when it owns it.
#include "MpGeometry.h"

MpShape::MpShape(const MpGeometry* geometry) { SetGeometryCopy(geometry); }

MpShape::MpShape(const MpShape& other) {
  if (other.m_geometry) SetGeometryCopy(other.m_geometry);
}

MpShape& MpShape::operator=(const MpShape& other) {
  if (this != &other && other.m_geometry) SetGeometryCopy(other.m_geometry);
  return *this;
}

void MpShape::Attach(MpGeometry* geometry, bool owns) {
  m_geometry = geometry;
  m_owner = geometry && owns ? 1 : 0;
}

void MpShape::Release() {
  if (m_owner) delete m_geometry;
  m_owner = 0;
  m_geometry = nullptr;
}

// Takes a new geometry as owned; -4 when there was no memory for it.
static int Hold(MpShape* shape, MpGeometry* made) {
  shape->Attach(made, true);
  return made ? 0 : -4;
}

int MpShape::MakeEmpty() {
  Release();
  return Hold(this, new MpGeometry);
}

int MpShape::MakeSphere(const MpSphere* sphere) {
  MpSphere* copy = new MpSphere(*sphere);  // before the release: the sphere may be the one held
  Release();
  return Hold(this, copy);
}

int MpShape::MakeBox(const MpBox* box) {
  MpBox* copy = new MpBox(*box);
  Release();
  return Hold(this, copy);
}

int MpShape::SetGeometryCopy(const MpGeometry* geometry) {
  if (geometry && geometry->GetType() == MP_GEOMETRY_BOX) return MakeBox(static_cast<const MpBox*>(geometry));
  if (geometry && geometry->GetType() == MP_GEOMETRY_SPHERE) return MakeSphere(static_cast<const MpSphere*>(geometry));
  return MakeEmpty();
}
