/*
 * Checks the report text that EngineException and EngineExceptionf hand to the FatalExit handler.
 * SetUp empties the shared list and installs RecordReport, which appends to it; the tests read the
 * list back, and TearDown reinstates the previous handler.
 */
#include "core/engine_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal.h"

namespace {

std::vector<std::string> reports;

void RecordReport(const char* message) { reports.emplace_back(message ? message : "(null)"); }

class EngineExceptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reports.clear();
    previous_ = SetFatalExitHandler(RecordReport);
  }
  void TearDown() override { SetFatalExitHandler(previous_); }
  FatalExitHandler previous_ = nullptr;
};

TEST_F(EngineExceptionTest, ReportsThroughFatalExitOnce) {
  EngineException("No lightmap!");
  EngineExceptionf("surfedge out of range in CalcTexAlign! (=%i+%i). face %i/%i", 10, 3, 7, 8);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "EXCEPTION:\n  [No lightmap!]  sorry...");
  EXPECT_EQ(reports[1], "EXCEPTION:\n  [surfedge out of range in CalcTexAlign! (=10+3). face 7/8]  sorry...");
}

TEST_F(EngineExceptionTest, LongMessageIsCutToTheReportLimit) {
  const std::string message(400, 'x');
  EngineException(message.c_str());
  ASSERT_EQ(reports.size(), 1u);
  // Uncut, the report would take 14 characters of prefix, 400 of message and 11 of suffix, 425 in
  // all.
  EXPECT_EQ(reports[0].size(), 255u);
  EXPECT_EQ(reports[0].rfind("EXCEPTION:\n  [xxx", 0), 0u);
}

}  // namespace
