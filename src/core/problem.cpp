/*
 * Formats a problem into a local buffer, cut to 255 characters, for the sink's callback.
 */
#include "core/problem.h"

#include <cstdarg>
#include <cstdio>

void ReportProblem(const ProblemSink& sink, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  sink.report(sink.context, text);
}
