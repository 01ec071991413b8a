/*
 * Compresses an image to JPEG in memory with libjpeg, one scanline at a time. The library reports
 * fatal errors through a callback that must not return, so Jump leaves it by longjmp to the setjmp
 * in BuildJpeg, which cleans up and returns an empty vector.
 */
#include "lib/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace {

struct ErrorJump {
  // Must stay the first member: Jump gets only a pointer to it and casts that back to the whole
  // ErrorJump.
  jpeg_error_mgr library;
  std::jmp_buf jump;
};

void Jump(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }

}  // namespace

std::vector<unsigned char> BuildJpeg(int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                                     bool progressive, bool grey, int quality) {
  jpeg_compress_struct cinfo{};
  ErrorJump errors;
  cinfo.err = jpeg_std_error(&errors.library);
  // Replaces the library's default handler, which would end the process.
  errors.library.error_exit = Jump;
  // Made before the jump target: a refusal jumps back over no constructor.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // A negative width gives an empty row here; the library then refuses the size, as it is far too
  // large once unsigned.
  std::vector<JSAMPLE> row(static_cast<size_t>(width > 0 ? width : 0) * (grey ? 1 : 3));
  std::vector<unsigned char> out;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // Picks its settings from in_color_space, so that must be set before; quality and progression
  // adjust these defaults and must come after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* source =
        pixels.data() + static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = source[x];
      if (grey) {
        row[static_cast<size_t>(x)] = static_cast<JSAMPLE>(p >> 8);
      } else {
        row[static_cast<size_t>(x) * 3] = static_cast<JSAMPLE>(p >> 16);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<JSAMPLE>(p >> 8);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<JSAMPLE>(p);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // buffer and size are final only after jpeg_finish_compress. The library allocated the buffer
  // but leaves freeing it to the caller.
  out.assign(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}
