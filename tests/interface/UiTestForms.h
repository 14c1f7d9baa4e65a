// An interface built from the bytes of an interface entry, converted from
// its byte order as the resource manager converts an archive's entry.
#pragma once
#include "ArcForms.h"
#include "RsInterfaceForms.h"
#include "RsResourceManager.h"
#include "UiInterface.h"
#include "UtEndian.h"

#include <gtest/gtest.h>

// The items' result in *status; the bytes must outlive the interface.
inline UiInterface* UiBuildFromEntry(ArcBytes* bytes, const ArcUi& description, bool bigEndian, int* status) {
  *bytes = ArcInterface(description).Render(bigEndian);
  RsIfFmEntry* entry = reinterpret_cast<RsIfFmEntry*>(bytes->data());
  const UtEndian* converter = UtEndian::GetConverter(bigEndian ? UT_ENDIAN_BIG : UT_ENDIAN_LITTLE, UT_ENDIAN_NATIVE);
  if (converter) {
    EXPECT_EQ(RsIfFmSwap(entry, converter, uint32_t(bytes->size())), 0);
  }
  UiInterface* ui = UiInterface::UiInterfaceFromRecord(&entry->flags, uint16_t(entry->itemCount));
  uint8_t* cursor = reinterpret_cast<uint8_t*>(entry + 1);
  *status = RsResourceManager::ProcessUiItemList(&cursor, entry->itemCount, ui);
  return ui;
}
