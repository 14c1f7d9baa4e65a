// ObGroup: a positioned object with an ordered list of members. Every
// member is a child of the group, placed relative to it, so the members
// move with the group. A member keeps its index for the group's life:
// removing one leaves a null entry that still counts.
#pragma once
#include "ObPosition.h"

class UtString;

class ObGroup : public ObPosition {
public:
  // creation: 80 bytes, the positioned object's 76 and 4 the group does not
  // read. A record whose second part is a member list ("GrFm") has its
  // members made and added in the list's order.
  ObGroup(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObGroup() override;

  uint16_t GetClass() override;
  int AddChild(ObBase* child) override;  // every child is a member
  int RemoveChild(ObBase* child) override;
  int AddChildAt(ObBase* child, const MpVector3D* offset) override;

  virtual uint32_t GetMemberCount();
  // -4 without a member list, -6 for an index not below the count.
  virtual int GetMember(uint32_t index, ObBase** out);
  // Null for an index not below the count.
  virtual ObBase* GetMemberAt(uint32_t index);
  // 0 with the index of the last member whose id key matches; -5 (index
  // untouched) when none does.
  virtual int FindMember(const uint32_t* key, int32_t* index);
  virtual int FindMemberByName(UtString* name, int32_t* index);  // -3 for an empty name
  virtual int GetMemberIndexed(uint32_t index, ObBase** out);
  virtual ObBase* GetMemberAtIndexed(uint32_t index);
  // The member's index, or -1 when it was refused; the child queue's result.
  virtual int AddMemberAt(ObBase* object, const MpVector3D* offset, int32_t* index);
  virtual int AddMember(ObBase* object, int32_t* index);

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  // The member list: entries may be null. members is null only when the
  // constructor found no memory for it.
  ObBase** members;
  uint32_t memberCount;
  uint32_t memberCapacity;

private:
  template <typename AddToQueue> int Append(ObBase* object, int32_t* index, AddToQueue add);
};
