// The image readers' account of what was wrong with the last file they read.
#include <cstdarg>
#include <cstdio>

#include "core/image.h"

ImageReaderState imageReader{};

const char* ImageProblem() { return imageReader.problem; }

void ClearImageProblem() { imageReader.problem[0] = '\0'; }

void SetImageProblem(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(imageReader.problem, sizeof imageReader.problem, format, args);
  va_end(args);
}
