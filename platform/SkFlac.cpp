// FLAC through libFLAC's stream decoder, reading the kit's byte source. A
// decoded block waits in a buffer until the channel asks for its frames.
#include "SkInternal.h"

#include <FLAC/stream_decoder.h>

// Turns libFLAC, which pushes whole blocks, into the read-on-demand interface the kit expects.
// SkFlacOpen checks the marker, registers the callbacks and parses the metadata, which fills in
// the decoder's rate, channels and length. After that flacDecode drives libFLAC one step at a
// time; a step pulls bytes through flacRead and leaves its samples in pending through flacWrite
// before it returns. Decoding and seeking share pending, so both empty it before asking for a new
// block.
struct SkFlacState {
  FLAC__StreamDecoder* flac;
  SkDecoder* decoder;
  uint32_t bits;
  int16_t* pending;      // interleaved frames of the last block
  uint32_t pendingRoom;  // frames
  uint32_t pendingCount, pendingAt;
  bool failed;
};

static FLAC__StreamDecoderReadStatus flacRead(const FLAC__StreamDecoder*, FLAC__byte out[], size_t* bytes,
                                              void* data) {
  auto* state = static_cast<SkFlacState*>(data);
  *bytes = SkSourceRead(&state->decoder->source, out, uint32_t(*bytes));
  return *bytes ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

static FLAC__StreamDecoderSeekStatus flacSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data) {
  auto* state = static_cast<SkFlacState*>(data);
  // The range is checked on the 64-bit offset, before the cast: 4294967296 would otherwise become
  // 0 and seek to the start.
  return offset <= state->decoder->source.size && SkSourceSeek(&state->decoder->source, uint32_t(offset))
             ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
             : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

static FLAC__StreamDecoderTellStatus flacTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
  *offset = static_cast<SkFlacState*>(data)->decoder->source.at;
  return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

static FLAC__StreamDecoderLengthStatus flacLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data) {
  *length = static_cast<SkFlacState*>(data)->decoder->source.size;
  return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

static FLAC__bool flacEof(const FLAC__StreamDecoder*, void* data) {
  const SkSource& source = static_cast<SkFlacState*>(data)->decoder->source;
  return source.at >= source.size;
}

static FLAC__StreamDecoderWriteStatus flacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* data) {
  auto* state = static_cast<SkFlacState*>(data);
  uint32_t count = frame->header.blocksize, channels = state->decoder->channels;
  // The sample layout and the shift below follow the stream info, so a frame of another shape
  // stops the decoding instead of being misread.
  if (frame->header.channels != channels || frame->header.bits_per_sample != state->bits)
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  if (count > state->pendingRoom) {
    // The old samples need no copying, as a new block is requested only once they are used up or
    // dropped. Allocating before freeing keeps pending and pendingRoom in step if memory runs out.
    auto* grown = static_cast<int16_t*>(SkAlloc(count * channels * 2));
    if (!grown) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    SkFree(state->pending);
    state->pending = grown;
    state->pendingRoom = count;
  }
  // Scales every depth to 16 bits: 24-bit input gives a shift of 8, so 1193046 becomes 4660; 8-bit
  // input gives -8, so 5 becomes 1280.
  int shift = int(state->bits) - 16;
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t c = 0; c < channels; ++c) {
      FLAC__int32 s = buffer[c][i];
      state->pending[i * channels + c] = int16_t(shift >= 0 ? s >> shift : s << -shift);
    }
  state->pendingCount = count;
  state->pendingAt = 0;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

static void flacMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* meta, void* data) {
  auto* state = static_cast<SkFlacState*>(data);
  if (meta->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  const auto& info = meta->data.stream_info;
  state->decoder->rate = info.sample_rate;
  state->decoder->channels = info.channels;
  // libFLAC gives 0 for an unknown length; one over INT32_MAX is mapped to the same 0, and
  // SkFlacOpen turns both down.
  state->decoder->frames = info.total_samples > INT32_MAX ? 0 : uint32_t(info.total_samples);
  state->bits = info.bits_per_sample;
}

static void flacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  static_cast<SkFlacState*>(data)->failed = true;
}

static uint32_t flacDecode(SkDecoder* decoder, int16_t* out, uint32_t frames) {
  auto* state = static_cast<SkFlacState*>(decoder->state);
  uint32_t done = 0, channels = decoder->channels;
  while (done < frames) {
    if (state->pendingAt == state->pendingCount) {
      // Cleared first, so that a count still at 0 after the step means no block arrived, and the
      // loop ends with the frames it has.
      state->pendingCount = state->pendingAt = 0;
      if (FLAC__stream_decoder_get_state(state->flac) == FLAC__STREAM_DECODER_END_OF_STREAM ||
          !FLAC__stream_decoder_process_single(state->flac) || state->pendingCount == 0)
        break;
      continue;
    }
    uint32_t n = state->pendingCount - state->pendingAt;
    // With 4096-frame blocks, a request for 5000 copies 4096, then 904 of the next block;
    // pendingAt stays at 904 for the next call.
    if (n > frames - done) n = frames - done;
    for (uint32_t i = 0; i < n * channels; ++i) out[done * channels + i] = state->pending[state->pendingAt * channels + i];
    state->pendingAt += n;
    done += n;
  }
  return done;
}

// libFLAC hands the block holding the target frame over from that frame on.
static bool flacSeekFrame(SkDecoder* decoder, uint32_t frame) {
  auto* state = static_cast<SkFlacState*>(decoder->state);
  // Must come before the seek, since libFLAC calls flacWrite from inside it and the new block is
  // already in pending on return.
  state->pendingCount = state->pendingAt = 0;
  if (frame >= decoder->frames) {
    // Nothing more to hand out; libFLAC refuses to seek to the very end.
    return frame == decoder->frames && FLAC__stream_decoder_flush(state->flac) &&
           SkSourceSeek(&decoder->source, decoder->source.size);
  }
  if (FLAC__stream_decoder_seek_absolute(state->flac, frame)) return true;
  // A failed seek can leave libFLAC in an error state that lasts until a flush or reset, and later
  // reads would fail.
  FLAC__stream_decoder_flush(state->flac);
  return false;
}

static void flacClose(SkDecoder* decoder) {
  auto* state = static_cast<SkFlacState*>(decoder->state);
  FLAC__stream_decoder_delete(state->flac);
  SkFree(state->pending);
  SkFree(state);
}

static const SkDecoderOps kFlacOps = {flacDecode, flacSeekFrame, flacClose};

SkResult SkFlacOpen(SkDecoder* decoder) {
  char magic[4];
  if (SkSourceRead(&decoder->source, magic, 4) != 4 || magic[0] != 'f' || magic[1] != 'L' || magic[2] != 'a' ||
      magic[3] != 'C' || !SkSourceSeek(&decoder->source, 0))
    return SK_ERR_FORMAT;
  auto* state = static_cast<SkFlacState*>(SkAllocZeroed(sizeof(SkFlacState)));
  if (!state) return SK_ERR_MEMORY;
  // The callbacks reach the source through this pointer, so it is set before any parsing, and the
  // decoder must stay at this address until it is closed.
  state->decoder = decoder;
  state->flac = FLAC__stream_decoder_new();
  bool ok = state->flac &&
            FLAC__stream_decoder_init_stream(state->flac, flacRead, flacSeek, flacTell, flacLength, flacEof, flacWrite,
                                             flacMetadata, flacError, state) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
            FLAC__stream_decoder_process_until_end_of_metadata(state->flac);
  // A stream that does not say its length cannot give positions or loops.
  ok = ok && decoder->frames > 0 && state->bits >= 4 && state->bits <= 32;
  decoder->state = state;
  if (!ok) {
    if (state->flac) FLAC__stream_decoder_delete(state->flac);
    SkFree(state);
    decoder->state = nullptr;
    return SK_ERR_FORMAT;
  }
  decoder->ops = &kFlacOps;
  return SK_OK;
}
