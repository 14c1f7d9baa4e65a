// ObSpline: a positioned object that carries a spline curve in its own
// space. Its positioned children follow the curve: each has a place on it
// (ObSplinePosition), and its parent matrix is the spline's matrix there.
#pragma once
#include "ObPosition.h"

struct MpSpline;

class ObSpline : public ObPosition {
public:
  // creation: the 76 bytes of a positioned object and 4 it does not read;
  // the curve comes from the record's second part, a prepared spline blob.
  ObSpline(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObSpline() override;

  uint16_t GetClass() override;
  int RemoveChild(ObBase* child) override;
  int AddChildAt(ObBase* child, const MpVector3D* offset) override;

  // A timed curve's duration in seconds, else its length.
  virtual float GetLength();
  // The curve's matrix (or point) at t in world space, the spline's scale
  // applied; -1400 without a curve, 1 when the curve has no such point.
  virtual int GetMatrixAt(float t, MpMatrix43* out);
  virtual int GetPositionAt(float t, MpVector3D* out);
  virtual int FindNearest(const MpVector3D* point, float step, float* t);
  virtual uint32_t GetTime();
  virtual int SetTime(float ms);
  virtual int AdvanceTime(float ms);
  virtual uint32_t GetPointCount();
  virtual int GetPointMatrix(uint32_t i, MpMatrix43* out);
  virtual int GetPointPosition(uint32_t i, MpVector3D* out);
  // Adds the child at the offset and puts it at t on the curve.
  virtual int AddFollowerAt(ObBase* child, const MpVector3D* offset, float t);
  virtual int AddFollower(ObBase* child, float t);
  virtual MpSpline* GetSpline();

  // Run the keys that a move from a place by delta passes, for a place kept
  // by the caller as a distance or as a time in milliseconds; the place is
  // written back before each key's script runs. 0; -1400 without a curve.
  int RunSplineScripts(float* distance, float delta);
  int RunSplineScripts(uint32_t* ms, int32_t delta);

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  MpSpline* curve;

private:
  int ToWorld(MpMatrix43* m);
};

// The curve of a spline parent, or null when the parent is none.
MpSpline* ObSplineCurveOf(ObBase* parent);
