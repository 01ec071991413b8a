// JPEG reading on libjpeg (version-62 interface). The whole file is read
// through the file layer first and decoded from memory, so archive members
// work whether stored or compressed. Library errors return here through a
// non-local jump and give no image; on warnings (a premature end, corrupt
// scan data) the image is what the library decodes. The library's first
// message is kept as the image problem instead of going to standard error:
// the caller names the file with it.
#include <csetjmp>
#include <cstdio>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "core/file.h"
#include "core/image.h"
#include "core/stackheap.h"

namespace {

struct JpegErrorManager {
  jpeg_error_mgr library;
  std::jmp_buf jump;
};

void KeepMessage(j_common_ptr cinfo) {
  if (ImageProblem()[0]) return;  // the first message tells most
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  SetImageProblem("%s", text);
}

void ReturnToReader(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Every scan of a progressive image passes over the whole image, and a scan
// header takes ten bytes: a small file repeating scans would keep the reader
// busy for minutes. Images written by tools have at most a few dozen scans.
constexpr int MAX_SCANS = 256;

// Called by the library while it reads the scans.
void CountScans(j_common_ptr cinfo) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number <= MAX_SCANS) return;
  SetImageProblem("has more than %i scans", MAX_SCANS);
  ERREXIT(cinfo, JERR_NOT_COMPILED);
}

void SourceInit(j_decompress_ptr) {}
void SourceTerm(j_decompress_ptr) {}

// All bytes are in the buffer from the start: asking for more means the file
// was cut short. As libjpeg's own file source does, warn and hand over an
// end-of-image marker, so the rows decoded so far are kept.
const JOCTET FAKE_END[2] = {0xFF, JPEG_EOI};

boolean SourceFill(j_decompress_ptr cinfo) {
  WARNMS(cinfo, JWRN_JPEG_EOF);
  cinfo->src->next_input_byte = FAKE_END;
  cinfo->src->bytes_in_buffer = sizeof FAKE_END;
  return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    (*src->fill_input_buffer)(cinfo);
  }
  if (count <= 0) return;
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

void ConvertRow(const JSAMPLE* row, int components, JDIMENSION width, uint32_t* out) {
  if (components == 1) {
    for (JDIMENSION x = 0; x < width; ++x) out[x] = row[x] * 0x010101u;
    return;
  }
  for (JDIMENSION x = 0; x < width; ++x, row += 3)
    out[x] = row[2] | static_cast<uint32_t>(row[1]) << 8 | static_cast<uint32_t>(row[0]) << 16;
}

// Holds no object with a destructor: a library error jumps out of it.
uint32_t* DecodeJpeg(const unsigned char* bytes, int32_t length, int32_t* width, int32_t* height) {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager errors;
  jpeg_source_mgr source{};
  uint32_t* volatile image = nullptr;
  cinfo.err = jpeg_std_error(&errors.library);
  errors.library.error_exit = ReturnToReader;
  errors.library.output_message = KeepMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (image) pfree(image);
    return nullptr;
  }
  // Debian's libjpeg62-turbo: interface version 62 with its structure size.
  jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
  source.init_source = SourceInit;
  source.fill_input_buffer = SourceFill;
  source.skip_input_data = SourceSkip;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = SourceTerm;
  source.next_input_byte = bytes;
  source.bytes_in_buffer = static_cast<size_t>(length);
  cinfo.src = &source;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = CountScans;
  cinfo.progress = &progress;
  jpeg_read_header(&cinfo, TRUE);
  // Before the library sets up its buffers for the image (a progressive one
  // keeps all of it).
  if (!ImageSizeFits(cinfo.image_width, cinfo.image_height, 4)) {
    SetImageProblem("size %ux%u is too large", cinfo.image_width, cinfo.image_height);
    ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
  }
  if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
    cinfo.out_color_space = JCS_GRAYSCALE;
  else if (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB)
    cinfo.out_color_space = JCS_RGB;
  else
    ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);  // CMYK and other spaces
  jpeg_start_decompress(&cinfo);
  const JDIMENSION w = cinfo.output_width, h = cinfo.output_height;
  const int components = cinfo.output_components;
  if (!ImageSizeFits(w, h, 4) || (components != 1 && components != 3)) {
    SetImageProblem("size %ux%u with %i components is too large or unsupported", w, h, components);
    ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
  }
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              w * static_cast<JDIMENSION>(components), 1);
  image = static_cast<uint32_t*>(pmalloc(static_cast<int32_t>(w * h * 4)));
  if (!image) ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
  while (cinfo.output_scanline < h) {
    const JDIMENSION y = cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EOF);
    ConvertRow(row[0], components, w, image + static_cast<size_t>(y) * w);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return image;
}

}  // namespace

uint32_t* ReadJpeg(const char* name, int32_t* width, int32_t* height) {
  ClearImageProblem();
  FileHandle* f = FileOpen(name, "rb");
  if (!f) {
    SetImageProblem("%s", FileOpenFailure(name));
    return nullptr;
  }
  int32_t length = 0;
  unsigned char* bytes = FileReadAll(f, &length);
  FileClose(f);
  if (!bytes) {
    SetImageProblem("empty file");
    return nullptr;
  }
  uint32_t* image = DecodeJpeg(bytes, length, width, height);
  pfree(bytes);
  return image;
}
