#include <gtest/gtest.h>

#include "engine/frame/report.h"

namespace {

using pelm::Clamp;
using pelm::Flag;

TEST(ReportError, ShowsTheWholeTextAndExitsWithOne) {
  // The time and date vary; everything else is fixed text.
  const char* expected =
      "ENGINE::ERROR\n"
      "Error has occured at [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9][0-9]/[0-9][0-9]/[0-9][0-9]\n"
      "File name: engine/main\n"
      "Line:          42\n"
      "Function:   pEntityX\\(\\)\n"
      "Error message:\n"
      "Entity does not exists!\n"
      "\n"
      "See log file for more information.\n"
      "Application now will be terminated!";
  EXPECT_EXIT(pelm::ReportError("Entity does not exists!", "pEntityX()", "engine/main", 42),
              testing::ExitedWithCode(1), expected);
}

TEST(ReportError, LineMinusOneShowsUnknow) {
  EXPECT_EXIT(pelm::ReportError("m", "f()", "file", -1), testing::ExitedWithCode(1),
              "\nLine:          Unknow\nFunction:   f\\(\\)\n");
}

}  // namespace

// Shaped like an export: the report names it without decoration, followed by "()".
extern "C" void pFakeExport(PHandle entity) {
  (void)pelm::Need<int>(entity, "Entity does not exists!");
}

namespace pelm {
// A class of the engine's namespace of its own, so as not to clash with the engine's classes.
struct ReportProbe {
  static void Lock(int ok) { Check(ok != 0, "Can't lock texture!"); }
};
}  // namespace pelm

namespace {

TEST(Checks, NullHandleReportsFromTheExportWithItsFileAndLine) {
  EXPECT_EXIT(pFakeExport(0), testing::ExitedWithCode(1),
              "File name: tests/frame/report_test.cpp\nLine:          [0-9]+\n"
              "Function:   pFakeExport\\(\\)\nError message:\nEntity does not exists!");
}

TEST(Checks, MethodReportsAsClassAndMethod) {
  EXPECT_EXIT(pelm::ReportProbe::Lock(0), testing::ExitedWithCode(1),
              "Function:   ReportProbe::Lock\\(\\)\nError message:\nCan't lock texture!");
}

TEST(Checks, ExplicitFunctionText) {
  EXPECT_EXIT(pelm::FailAs("Render::Create", "Can't create Direct3D!"), testing::ExitedWithCode(1),
              "Function:   Render::Create\\(\\)\nError message:\nCan't create Direct3D!");
}

// A family of its own, listed while it lives as the engine's objects are.
struct Probe : pelm::Live<Probe> {};

TEST(Checks, LiveHandlePassesThroughAndOneNamingNoLiveObjectReports) {
  PHandle stale = 0;
  {
    const Probe probe;
    EXPECT_EQ(pelm::Need<Probe>(pelm::HandleOf(&probe), "Probe does not exists!"), &probe);
    stale = pelm::HandleOf(&probe);
  }
  EXPECT_EXIT(pelm::Need<Probe>(stale, "Probe does not exists!"), testing::ExitedWithCode(1),
              "Error message:\nProbe does not exists!");
  int not_an_object = 7;
  EXPECT_EXIT(pelm::Need<int>(pelm::HandleOf(&not_an_object), "Entity does not exists!"),
              testing::ExitedWithCode(1), "Error message:\nEntity does not exists!");
}

TEST(Checks, ClampsNeverReject) {
  struct Case { int value, lo, hi, expected; };
  for (Case c : {Case{5, 0, 1, 1}, Case{-3, 0, 1, 0}, Case{1, 0, 1, 1}, Case{300, 0, 255, 255},
                 Case{-5, 0, 255, 0}, Case{128, 0, 255, 128}})
    EXPECT_EQ(Clamp(c.value, c.lo, c.hi), c.expected) << c.value;
  EXPECT_EQ(Flag(5), 1);
  EXPECT_EQ(Flag(-3), 0);
  EXPECT_FLOAT_EQ(Clamp(1.5f, -1.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(Clamp(-0.25f, -1.0f, 1.0f), -0.25f);
}

}  // namespace
