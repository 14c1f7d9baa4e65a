// JPEG files through libjpeg: colour and grey images come out as R, G, B,
// A with alpha 255; CMYK and other layouts are refused. libjpeg's fatal
// errors show the error box and leave by longjmp back to the reader, never
// by returning into the library.
#include "PR_Image.h"

#include "PR_Error.h"
#include "PR_Memory.h"
#include "R0MemFile.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

enum { kSourceBuffer = 4096 };

// pub must stay the first member: libjpeg hands back only cinfo->src, and the callbacks cast that
// pointer to the whole record.
struct FileSource {
  jpeg_source_mgr pub;
  R0MemFile*      file;
  JOCTET*         buffer;
  bool            atStart;
  bool            truncated;
};

// Marks that nothing has been read yet, which lets FillBuffer tell an empty file from one that
// ends early.
void InitSource(j_decompress_ptr cinfo) {
  reinterpret_cast<FileSource*>(cinfo->src)->atStart = true;
}

boolean FillBuffer(j_decompress_ptr cinfo) {
  FileSource* src = reinterpret_cast<FileSource*>(cinfo->src);
  uint32_t got = R0MemFileRead(src->buffer, 1, kSourceBuffer, src->file);
  if (got == 0) {
    // ERREXIT does not come back: it ends in ShowErrorAndLeave and its longjmp.
    if (src->atStart) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->truncated = true;
    // A made-up end-of-image marker lets the decoder finish instead of asking for more data
    // forever; the truncated flag then makes Decode refuse the picture.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  src->atStart = false;
  return TRUE;
}

// Skips across refills: with 1000 bytes buffered and 5000 to skip, 4000 remain after the first
// step, and a full refill of 4096 leaves 96 unread. Past the end each refill still gives 2 bytes,
// so the loop ends.
void SkipInput(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  if (count <= 0) return;
  while (count > long(src->bytes_in_buffer)) {
    count -= long(src->bytes_in_buffer);
    FillBuffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

// Nothing to release: the file stays open for its owner and the buffer belongs to libjpeg's pool.
void TerminateSource(j_decompress_ptr) {}

// As with FileSource, pub comes first so that cinfo->err can be cast back to reach the jump
// buffer.
struct ErrorExit {
  jpeg_error_mgr pub;
  jmp_buf        jump;
};

void ShowErrorAndLeave(j_common_ptr cinfo) {
  PR_MessageBox(2, "Error reading jpeg file.", nullptr);
  longjmp(reinterpret_cast<ErrorExit*>(cinfo->err)->jump, 1);
}

// Warnings (a file that ends early among them) are not shown.
void IgnoreMessage(j_common_ptr) {}

}  // namespace

// The record and buffer are made once for each decompressor, in its permanent pool, and reused by
// later calls; jpeg_destroy_decompress frees them. cinfo->src must be null or set by this
// function, since it is cast to FileSource.
void PR_JpegInitFileSource(jpeg_decompress_struct* cinfo, R0MemFile* file) {
  if (!cinfo->src) {
    FileSource* src = static_cast<FileSource*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileSource)));
    src->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBuffer));
    cinfo->src = &src->pub;
  }
  FileSource* src = reinterpret_cast<FileSource*>(cinfo->src);
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillBuffer;
  src->pub.skip_input_data = SkipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TerminateSource;
  // An empty buffer makes libjpeg call FillBuffer at its first read, so no bytes of an earlier
  // file are left over.
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  src->file = file;
  src->truncated = false;
}

bool PR_JpegSourceTruncated(jpeg_decompress_struct* cinfo) {
  return cinfo->src && reinterpret_cast<FileSource*>(cinfo->src)->truncated;
}

namespace {

// What the reader frees whichever way it leaves.
struct JpegRead {
  jpeg_decompress_struct cinfo;
  ErrorExit              error;
  uint8_t*               pixels = nullptr;
  uint8_t*               row = nullptr;
  uint8_t*               image = nullptr;  // the finished image
};

// Each early return leaves r->image null, which PR_ReadJPEG passes on as failure; it also frees
// whatever was made by then.
void Decode(JpegRead* r, R0MemFile* file, int* width, int* height) {
  jpeg_decompress_struct* cinfo = &r->cinfo;
  PR_JpegInitFileSource(cinfo, file);
  jpeg_read_header(cinfo, TRUE);
  if (cinfo->jpeg_color_space != JCS_GRAYSCALE && cinfo->jpeg_color_space != JCS_YCbCr &&
      cinfo->jpeg_color_space != JCS_RGB)
    return;
  cinfo->out_color_space = cinfo->jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(cinfo);
  const uint64_t w = cinfo->output_width, h = cinfo->output_height;
  const int components = cinfo->output_components;
  // The product is taken in 64 bits before it is cut to 32 for the allocation: 30000 x 30000 needs
  // 3.6 billion bytes and is refused.
  if (w * h * 4 > 0x7FFFFFFF || (components != 1 && components != 3)) return;
  r->pixels = static_cast<uint8_t*>(PR_MemAlloc(uint32_t(w * h * 4)));
  r->row = static_cast<uint8_t*>(PR_MemAlloc(uint32_t(w * components)));
  if (!r->pixels || !r->row) return;
  while (cinfo->output_scanline < h) {
    // Worked out before the read, because jpeg_read_scanlines advances output_scanline.
    uint8_t* out = r->pixels + size_t(cinfo->output_scanline) * w * 4;
    JSAMPROW rows[1] = {r->row};
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return;
    for (uint64_t x = 0; x < w; ++x, out += 4) {
      const uint8_t* p = r->row + x * components;
      out[0] = p[0];
      // A grey pixel has one component, which is repeated for green and blue.
      out[1] = p[components == 3 ? 1 : 0];
      out[2] = p[components == 3 ? 2 : 0];
      out[3] = 255;
    }
  }
  jpeg_finish_decompress(cinfo);
  // Tested only after finishing, as the end of the file may be met that late. Width and height are
  // written only for a complete image.
  if (PR_JpegSourceTruncated(cinfo)) return;
  *width = int(w);
  *height = int(h);
  // Moving the pointer keeps the cleanup from freeing the finished image.
  r->image = r->pixels;
  r->pixels = nullptr;
}

}  // namespace

uint8_t* PR_ReadJPEG(R0MemFile* file, int* width, int* height) {
  if (!file) return nullptr;
  JpegRead* r = new JpegRead();  // zeroed, so that destroying an unmade decompressor is safe
  if (!r) return nullptr;
  // jpeg_std_error fills in every handler, so the two replacements must follow it, and all must be
  // in place before jpeg_create_decompress, which can itself report an error.
  r->cinfo.err = jpeg_std_error(&r->error.pub);
  r->error.pub.error_exit = ShowErrorAndLeave;
  r->error.pub.output_message = IgnoreMessage;
  // An error returns here a second time with 1 and falls through to the same cleanup. What changes
  // after this point lives in *r, since changed locals would be indeterminate after the jump.
  if (setjmp(r->error.jump) == 0) {
    jpeg_create_decompress(&r->cinfo);
    Decode(r, file, width, height);
  }
  uint8_t* image = r->image;
  jpeg_destroy_decompress(&r->cinfo);
  PR_MemFree(r->pixels);
  PR_MemFree(r->row);
  delete r;
  return image;
}
