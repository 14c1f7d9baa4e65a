// Sweep row of the learning library's message packets: each is decoded as
// an incoming message is, and what was read is written out again.
#include "SweepDriver.h"

#include "R0Hash.h"
#include "TallyPacket.h"
#include "UtDict.h"

#include <cstring>
#include <string>

namespace {

void PacketSeeds(std::vector<SweepBytes>* out) {
  const char* const packets[] = {
      "[#msg: \"AckBeginRound\", #SenderID: \"TALLY\", #errorCode: 0]",
      "[#msg: \"Answer\", #value: -12, #text: \"a \\\"quoted\\\" \\\\ word\", #count: 4294967295]",
      "[#msg: \"Store\", #data: \"AAAAAgAAAAABAAAAWyvjFwAAAAIAAAAAAAAABAAAAAM=\"]",
  };
  for (const char* packet : packets) out->push_back(SweepBytes(packet, packet + strlen(packet)));
}

SweepResult RunPacket(uint8_t* data, uint32_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  UtString packet(text.c_str(), R0_STRING_ANSI);
  UtDict read;
  if (!DecodeMessage(packet, DecodeMessagePacket, &read)) return SweepRefused();
  TallyMessageDict reply;
  for (auto& [key, value] : read) reply.Set(UtString(std::to_string(key).c_str(), R0_STRING_ANSI), value);
  R0String out = {};
  (void)out;
  R0String* written = EncodeMessagePacket(UtString("Echo", R0_STRING_ANSI), reply, nullptr);
  (void)written;
  return SweepAccepted();
}

}  // namespace

void SweepAddLearningFormats(std::vector<SweepFormat>* rows) {
  rows->push_back({"message-packet", PacketSeeds, RunPacket, false});
}
