// Opening a sound's data: the source is opened and each decoder in turn
// tries it from its start.
#include "SkInternal.h"

// Builds a decoder in a zeroed block, opens its source and lets an opener claim the data, handing
// the decoder out only when all of that succeeded; SkDecoderClose undoes it in reverse, the
// decoder's own state before the source it reads from.
SkResult SkDecoderOpen(const SkSound* sound, SkDecoder** out) {
  auto* decoder = static_cast<SkDecoder*>(SkAllocZeroed(sizeof(SkDecoder)));
  if (!decoder) return SK_ERR_MEMORY;
  SkResult result = SkSourceOpen(&decoder->source, sound);
  if (result != SK_OK) {
    SkFree(decoder);
    return result;
  }
  static SkResult (*const openers[])(SkDecoder*) = {SkWavOpen, SkOggOpen, SkFlacOpen};
  result = SK_ERR_FORMAT;
  if (sound->mode & SK_OPENUSER) result = SkPcmOpen(decoder, sound);
  else for (auto open : openers) {
    if (!SkSourceSeek(&decoder->source, 0)) break;
    result = open(decoder);
    // Only SK_ERR_FORMAT lets the next opener try; success or any other error is final.
    if (result != SK_ERR_FORMAT) break;
  }
  if (result == SK_OK && (decoder->channels < 1 || decoder->channels > 2 || decoder->rate == 0)) {
    // The opener had succeeded, so its state is closed before the shared clean-up below.
    decoder->ops->close(decoder);
    result = SK_ERR_FORMAT;
  }
  if (result != SK_OK) {
    SkSourceClose(&decoder->source);
    SkFree(decoder);
    return result;
  }
  *out = decoder;
  return SK_OK;
}

void SkDecoderClose(SkDecoder* decoder) {
  if (!decoder) return;
  decoder->ops->close(decoder);
  SkSourceClose(&decoder->source);
  SkFree(decoder);
}
