// The channels' interface lists, kept here without a render pass.
#include "UiGrStandIn.h"

#include "R0List.h"
#include "UiInterface.h"

static const uint32_t kChannels = 8;
static r0list s_lists[kChannels];

static r0list* listOf(uint32_t channel) { return &s_lists[channel < kChannels ? channel : kChannels - 1]; }
static r0list* listOf(const UiInterface* ui) { return ui->GetChannelID() < 0 ? nullptr : listOf(uint32_t(ui->GetChannelID())); }

// Stands in until the graphics manager exists.
int GrGraphicsManagerAddInterface(uint32_t channel, UiInterface* ui) {
  if (!ui || ui->GetChannelID() >= 0) return -3;
  R0ListAddHead(listOf(channel), ui);
  ui->SetChannelID(int32_t(channel < kChannels ? channel : kChannels - 1));
  return 0;
}

// Stands in until the graphics manager exists.
int GrGraphicsManagerInsertInterface(uint32_t channel, UiInterface* other, UiInterface* ui) {
  if (!ui || !other || ui->GetChannelID() >= 0 || listOf(other) != listOf(channel)) return -3;
  R0ListInsertBefore(listOf(channel), other, ui);
  ui->SetChannelID(other->GetChannelID());
  return 0;
}

// Stands in until the graphics manager exists.
int GrGraphicsManagerInsertInterfaceBehind(uint32_t channel, UiInterface* other, UiInterface* ui) {
  if (!ui || !other || ui->GetChannelID() >= 0 || listOf(other) != listOf(channel)) return -3;
  R0ListInsertAfter(listOf(channel), other, ui);
  ui->SetChannelID(other->GetChannelID());
  return 0;
}

// Stands in until the graphics manager exists.
int GrGraphicsManagerRemoveInterface(UiInterface* ui) {
  r0list* list = ui ? listOf(ui) : nullptr;
  if (!list) return -3;
  R0ListRemove(list, ui);
  ui->SetChannelID(-1);
  return 0;
}

// Stands in until the graphics manager exists.
int GrGraphicsManagerSetInterfaceFront(UiInterface* ui) {
  r0list* list = listOf(ui);
  if (!list) return -3;
  R0ListRemove(list, ui);
  return R0ListAddHead(list, ui);
}

// Stands in until the graphics manager exists.
int GrGraphicsManagerSetInterfaceBack(UiInterface* ui) {
  r0list* list = listOf(ui);
  if (!list) return -3;
  R0ListRemove(list, ui);
  return R0ListAddTail(list, ui);
}

// Stands in until the graphics manager exists.
int GrGraphicsManagerMoveInterfaceForward(UiInterface* ui) {
  r0list* list = listOf(ui);
  UiInterface* previous = list ? ui->Previous() : nullptr;
  if (!previous) return 0;
  R0ListRemove(list, ui);
  return R0ListInsertBefore(list, previous, ui);
}

// Stands in until the graphics manager exists.
int GrGraphicsManagerMoveInterfaceBackward(UiInterface* ui) {
  r0list* list = listOf(ui);
  UiInterface* next = list ? ui->Next() : nullptr;
  if (!next) return 0;
  R0ListRemove(list, ui);
  return R0ListInsertAfter(list, next, ui);
}

// Stands in until the graphics manager exists.
UiInterface* GrGraphicsManagerGetFrontInterface(uint32_t channel) {
  r0listnode* node = listOf(channel)->first;
  return node ? static_cast<UiInterface*>(node) : nullptr;
}

// Stands in until the graphics manager exists.
UiInterface* GrGraphicsManagerGetBackInterface(uint32_t channel) {
  r0listnode* node = listOf(channel)->last;
  return node ? static_cast<UiInterface*>(node) : nullptr;
}
