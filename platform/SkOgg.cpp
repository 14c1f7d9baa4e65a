// Ogg Vorbis through libvorbisfile, reading the kit's byte source.
#include "SkInternal.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>

// Presents the kit's byte source to libvorbisfile as if it were a C file and serves 16-bit frames
// from it. SkOggOpen checks the marker, opens the stream and fills in the decoder's rate, channels
// and length; reads and seeks then go through the operations table until oggClose.
struct SkOggState {
  OggVorbis_File file;
  uint32_t frame;
};

static size_t oggRead(void* out, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  return SkSourceRead(static_cast<SkSource*>(source), out, uint32_t(size * count)) / size;
}

static int oggSeek(void* data, ogg_int64_t offset, int whence) {
  auto* source = static_cast<SkSource*>(data);
  ogg_int64_t base = whence == SEEK_CUR ? source->at : whence == SEEK_END ? source->size : 0;
  // The sum is signed and 64 bits wide, so a place before the start shows as negative: in 1000
  // bytes, SEEK_END with -10 gives 990, while -1001 is refused.
  if (base + offset < 0 || base + offset > source->size) return -1;
  return SkSourceSeek(source, uint32_t(base + offset)) ? 0 : -1;
}

static long oggTell(void* source) { return long(static_cast<SkSource*>(source)->at); }

static uint32_t oggDecode(SkDecoder* decoder, int16_t* out, uint32_t frames) {
  auto* ogg = static_cast<SkOggState*>(decoder->state);
  uint32_t done = 0;
  while (done < frames) {
    int section = 0;
    // ov_read may return far less than asked, hence the loop. The arguments 0, 2, 1 ask for
    // little-endian, two-byte, signed samples; 4096 bytes of stereo count as 1024 frames.
    long got = ov_read(&ogg->file, reinterpret_cast<char*>(out + done * decoder->channels),
                       int((frames - done) * decoder->channels * 2), 0, 2, 1, &section);
    if (got <= 0) break;  // the end, or damage: what came so far stands
    vorbis_info* info = ov_info(&ogg->file, section);
    if (!info || uint32_t(info->channels) != decoder->channels) break;  // a chained stream of another shape
    done += uint32_t(got) / (2 * decoder->channels);
  }
  ogg->frame += done;
  return done;
}

static bool oggSeekFrame(SkDecoder* decoder, uint32_t frame) {
  auto* ogg = static_cast<SkOggState*>(decoder->state);
  if (ov_pcm_seek(&ogg->file, frame) != 0) return false;
  ogg->frame = frame;
  return true;
}

static void oggClose(SkDecoder* decoder) {
  auto* ogg = static_cast<SkOggState*>(decoder->state);
  // Must come before SkFree, because libvorbisfile's record lies inside the block being freed.
  ov_clear(&ogg->file);
  SkFree(ogg);
}

static const SkDecoderOps kOggOps = {oggDecode, oggSeekFrame, oggClose};

SkResult SkOggOpen(SkDecoder* decoder) {
  char magic[4];
  if (SkSourceRead(&decoder->source, magic, 4) != 4 || magic[0] != 'O' || magic[1] != 'g' || magic[2] != 'g' ||
      magic[3] != 'S' || !SkSourceSeek(&decoder->source, 0))
    return SK_ERR_FORMAT;
  auto* ogg = static_cast<SkOggState*>(SkAllocZeroed(sizeof(SkOggState)));
  if (!ogg) return SK_ERR_MEMORY;
  // Without a close callback, ov_clear leaves the source open for its owner. libvorbisfile keeps
  // the pointer to decoder->source, so the decoder must not move while the stream is open.
  ov_callbacks callbacks{oggRead, oggSeek, nullptr, oggTell};
  if (ov_open_callbacks(&decoder->source, &ogg->file, nullptr, 0, callbacks) != 0) {
    SkFree(ogg);
    return SK_ERR_FORMAT;
  }
  vorbis_info* info = ov_info(&ogg->file, -1);
  ogg_int64_t total = ov_pcm_total(&ogg->file, -1);
  if (!info || total < 0 || total > INT32_MAX) {
    ov_clear(&ogg->file);
    SkFree(ogg);
    return SK_ERR_FORMAT;
  }
  decoder->state = ogg;
  decoder->ops = &kOggOps;
  decoder->rate = uint32_t(info->rate);
  decoder->channels = uint32_t(info->channels);
  decoder->frames = uint32_t(total);
  return SK_OK;
}
