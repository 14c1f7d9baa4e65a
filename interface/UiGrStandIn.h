// The graphics manager's interface lists, one per render channel: the head
// is the front, which takes the cursor first and is drawn last.
#pragma once
#include <cstdint>

class UiInterface;

int GrGraphicsManagerAddInterface(uint32_t channel, UiInterface* ui);
int GrGraphicsManagerInsertInterface(uint32_t channel, UiInterface* other, UiInterface* ui);
int GrGraphicsManagerInsertInterfaceBehind(uint32_t channel, UiInterface* other, UiInterface* ui);
int GrGraphicsManagerRemoveInterface(UiInterface* ui);
int GrGraphicsManagerSetInterfaceFront(UiInterface* ui);
int GrGraphicsManagerSetInterfaceBack(UiInterface* ui);
int GrGraphicsManagerMoveInterfaceForward(UiInterface* ui);
int GrGraphicsManagerMoveInterfaceBackward(UiInterface* ui);
UiInterface* GrGraphicsManagerGetFrontInterface(uint32_t channel);
UiInterface* GrGraphicsManagerGetBackInterface(uint32_t channel);
