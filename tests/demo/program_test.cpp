// The program's own logic against a stand-in engine: the step clock, what an update step
// reads and does, and when Escape is seen. The engine's table entries that an update step
// calls are replaced by small fakes; nothing is loaded.
#include <gtest/gtest.h>

#include <cstdint>

#include "demo/shadowdemo/program.h"

namespace {

using demo::Engine;
using demo::PHandle;
using demo::StepClock;

TEST(StepClock, AFortyMillisecondFrameRunsTwoStepsAndCarriesEight) {
  StepClock clock(1000);
  EXPECT_EQ(clock.StepsDue(1000), 1u);  // the first pass finds one step due
  clock.Step();
  EXPECT_EQ(clock.StepsDue(1015), 0u);  // a short frame runs no step
  EXPECT_EQ(clock.StepsDue(1040), 2u);
  clock.Step();
  clock.Step();
  EXPECT_EQ(clock.Elapsed(1040), 8u);  // carried into the next frame
  EXPECT_EQ(clock.StepsDue(1047), 0u);
  EXPECT_EQ(clock.StepsDue(1048), 1u);
}

TEST(StepClock, KeepsCountingWhenTheMillisecondsWrap) {
  // 49.7 days after the start the count wraps; a float sum of milliseconds would long have
  // stopped advancing by then.
  StepClock clock(0xFFFFFFF8u);
  clock.Step();
  EXPECT_EQ(clock.Elapsed(0x00000008u), 16u);
  EXPECT_EQ(clock.StepsDue(0x00000020u), 2u);
  clock.Step();
  clock.Step();
  EXPECT_EQ(clock.Elapsed(0x00000020u), 8u);
}

// ---- a stand-in engine -------------------------------------------------------------------
std::uint32_t Now;
std::uint32_t FakeClock() { return Now; }

struct FakeWorld {
  float pitch = 0, yaw = 0;
  int mouse_x_speed = 0, mouse_y_speed = 0;
  bool escape = false;
  bool keys[256] = {};
  int key_hit_calls = 0;
  float moved[3] = {};
} World;

void InstallFakes() {
  World = FakeWorld{};
  Engine.pUpdateIM = [] {};
  Engine.pMoveMouse = [](int, int) { return 0; };
  Engine.pMouseXSpeed = [] { return World.mouse_x_speed; };
  Engine.pMouseYSpeed = [] { return World.mouse_y_speed; };
  Engine.pKeyDown = [](int code) { return code >= 0 && code < 256 && World.keys[code] ? 1 : 0; };
  Engine.pKeyHit = [](int code) {
    ++World.key_hit_calls;
    return code == demo::kEscape && World.escape ? 1 : 0;
  };
  Engine.pEntityPitch = [](PHandle, int) { return World.pitch; };
  Engine.pEntityYaw = [](PHandle, int) { return World.yaw; };
  Engine.pTurnEntity = [](PHandle, float, float yaw, float, int) { World.yaw += yaw; };
  Engine.pRotateEntity = [](PHandle, float pitch, float yaw, float, int) {
    World.pitch = pitch;
    World.yaw = yaw;
  };
  Engine.pMoveEntity = [](PHandle, float x, float y, float z, int) {
    World.moved[0] += x;
    World.moved[1] += y;
    World.moved[2] += z;
  };
}

class UpdateSteps : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = Engine;
    InstallFakes();
    Now = 5000;
  }
  void TearDown() override { Engine = saved_; }

  demo::EngineEntryTable saved_;
};

TEST_F(UpdateSteps, EachStepReadsTheKeysAndMovesTheCamera) {
  demo::ShadowDemo program(demo::kBuilds[0], &FakeClock);
  World.keys[demo::kW] = true;
  World.keys[demo::kD] = true;
  World.keys[demo::kQ] = true;
  EXPECT_TRUE(program.RunUpdateSteps());  // one step due at once
  Now += 40;
  EXPECT_TRUE(program.RunUpdateSteps());  // two more
  EXPECT_EQ(World.key_hit_calls, 3);
  EXPECT_FLOAT_EQ(World.moved[0], 3 * demo::kMoveSpeed);   // D - A
  EXPECT_FLOAT_EQ(World.moved[1], -3 * demo::kMoveSpeed);  // E - Q
  EXPECT_FLOAT_EQ(World.moved[2], 3 * demo::kMoveSpeed);   // W - S
}

TEST_F(UpdateSteps, MouseLookTurnsAndPitchStaysWithinEightyDegrees) {
  demo::ShadowDemo program(demo::kBuilds[0], &FakeClock);
  World.mouse_x_speed = 30;
  World.mouse_y_speed = 500;  // 50 degrees a step
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_TRUE(program.RunUpdateSteps());
    EXPECT_LE(World.pitch, 80.0f);
    Now += 16;
  }
  EXPECT_FLOAT_EQ(World.pitch, 80.0f);
  EXPECT_FLOAT_EQ(World.yaw, -4 * 30 * demo::kMouseTurnSpeed);
  World.mouse_y_speed = -3000;
  ASSERT_TRUE(program.RunUpdateSteps());
  EXPECT_FLOAT_EQ(World.pitch, -80.0f);
  World.mouse_y_speed = 0;
  World.pitch = -80.0f;  // exactly at the limit stays
  Now += 16;
  ASSERT_TRUE(program.RunUpdateSteps());
  EXPECT_FLOAT_EQ(World.pitch, -80.0f);
}

TEST_F(UpdateSteps, EscapeIsSeenAtTheNextStepNotInAFrameWithoutOne) {
  demo::ShadowDemo program(demo::kBuilds[0], &FakeClock);
  ASSERT_TRUE(program.RunUpdateSteps());
  World.escape = true;
  const int calls = World.key_hit_calls;
  Now += 5;  // no step due: the frame is drawn, Escape waits
  EXPECT_TRUE(program.RunUpdateSteps());
  EXPECT_EQ(World.key_hit_calls, calls);
  Now += 11;
  EXPECT_FALSE(program.RunUpdateSteps());
  EXPECT_EQ(World.key_hit_calls, calls + 1);
}

TEST_F(UpdateSteps, StepsLeftInAFrameAfterEscapeAreNotRun) {
  demo::ShadowDemo program(demo::kBuilds[0], &FakeClock);
  World.escape = true;
  Now += 160;  // eleven steps due
  EXPECT_FALSE(program.RunUpdateSteps());
  EXPECT_EQ(World.key_hit_calls, 1);
}

TEST(CStringToText, StopsAtTheTerminatorWithinItsLimit) {
  EXPECT_EQ(demo::CStringToText("Metal"), "Metal");
  EXPECT_EQ(demo::CStringToText(""), "");
  EXPECT_EQ(demo::CStringToText("\xCC\xE5\xF2\xE0\xEB\xEB"), "Металл");
  std::string longest(1024, 'a');  // the terminator at byte 1024 is still found
  EXPECT_EQ(demo::CStringToText(longest.c_str()), longest);
  std::string too_long(1025, 'a');
  EXPECT_EQ(demo::CStringToText(too_long.c_str()), "");
}

}  // namespace
