#pragma once
// Where a file check sends what it finds: one call per problem, with a short
// text saying what is wrong. The caller of the check names the file.

struct ProblemSink {
  void (*report)(void* context, const char* text);
  void* context;
};

// Formats one problem and hands it to the sink.
void ReportProblem(const ProblemSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
