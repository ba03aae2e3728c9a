// The listener: a hidden entity whose world position reaches the sound library each frame.
#include <cmath>

#include "sound/sound_fixture.h"

namespace sound_test {
namespace {

PHandle PivotAt(float x, float y, float z, PHandle parent = 0) {
  PHandle pivot = pCreatePivot(parent);
  pPositionEntity(pivot, x, y, z, 1);
  return pivot;
}

TEST_F(SoundTest, AnEmitterFarFromTheListenerIsQuieter) {
  PHandle sound = pLoad3DSound(Tone("a.wav", 1000, 1).c_str());
  // The library alone, its listener at the origin, plays the two places as the engine's
  // listener should hear them.
  for (paudio::Vector at : {paudio::Vector{0, 0, 2}, paudio::Vector{-100, 0, 2}}) {
    int channel = paudio::Sample_Play3D(reinterpret_cast<pelm::Sound*>(sound)->sample, 0, 0, 1, &at, nullptr);
    Wait(kPlay);
    paudio::Channel_Stop(channel);
    Wait(kGap);
  }
  // The listener stands away from the origin: unless its position is sent, the far emitter
  // would be the near one.
  PHandle stand = PivotAt(100, 0, 0);
  pCreateListener(stand, 1, 1, 1);
  pRenderWorld(0);
  PHandle near_emitter = PivotAt(100, 0, 2);
  PHandle far_emitter = PivotAt(0, 0, 2);
  pSoundPan(sound, -1);  // 2D plays only
  for (PHandle emitter : {near_emitter, far_emitter}) {
    int channel = pEmitSound(sound, emitter);
    Wait(kPlay);
    pStopChannel(channel);
    Wait(kGap);
  }
  WaveRecording out = Finish();
  auto segments = out.Segments(0.0005);
  ASSERT_EQ(segments.size(), 4u);
  ExpectSameLevels(out, segments[2], segments[0], 0);
  ExpectSameLevels(out, segments[3], segments[1], 1);
  // Inverse distance from one unit, 1 / (1 + rolloff (distance - 1)): 1/2 near, 1/100 far.
  EXPECT_LT(Mid(out, out.Inner(segments[3], 0.03)), Mid(out, out.Inner(segments[2], 0.03)) / 20);
}

TEST_F(SoundTest, TheListenerPositionIsSentEachFrameWhileThereIsOne) {
  pRenderWorld(0);
  EXPECT_EQ(CountCalls("Listener_SetParameters"), 0);

  PHandle stand = PivotAt(3, 4, 5);
  PHandle listener = pCreateListener(stand, 0.5f, 2, 3);
  std::vector<std::string> factors(Calls().end() - 3, Calls().end());
  EXPECT_EQ(factors, (std::vector<std::string>{"Listener_SetRolloffFactor", "Listener_SetDistanceFactor",
                                               "Listener_SetDopplerFactor"}));
  pPositionEntity(listener, 1, 0, 0, 0);
  pRenderWorld(0);
  pRenderWorld(0);
  EXPECT_EQ(CountCalls("Listener_SetParameters"), 2);
  paudio::Vector sent[2];
  paudio::Listener_GetParameters(&sent[0], &sent[1], nullptr, nullptr);
  EXPECT_FLOAT_EQ(sent[0].x, 4);
  EXPECT_FLOAT_EQ(sent[0].y, 4);
  EXPECT_FLOAT_EQ(sent[0].z, 5);
  // Unturned, it faces +z with y up.
  EXPECT_FLOAT_EQ(sent[1].z, 1);

  // Turned, it faces where the entity's own +z and +y point in the world.
  pTurnEntity(stand, 30, 90, 0, 0);
  pRenderWorld(0);
  paudio::Vector front, top;
  paudio::Listener_GetParameters(nullptr, &front, &top, nullptr);
  pTFormVector(0, 0, 1, listener, 0);
  EXPECT_NEAR(front.x, pTFormedX(), 1e-5);
  EXPECT_NEAR(front.y, pTFormedY(), 1e-5);
  EXPECT_NEAR(front.z, pTFormedZ(), 1e-5);
  pTFormVector(0, 1, 0, listener, 0);
  EXPECT_NEAR(top.x, pTFormedX(), 1e-5);
  EXPECT_NEAR(top.y, pTFormedY(), 1e-5);
  EXPECT_NEAR(top.z, pTFormedZ(), 1e-5);
  EXPECT_GT(std::fabs(front.x), 0.5f) << "a quarter turn of yaw moves the front off +z";

  // Once the host frees it, the library keeps the last position it was sent.
  pFreeEntity(listener);
  pRenderWorld(0);
  EXPECT_EQ(CountCalls("Listener_SetParameters"), 3);
  EXPECT_EQ(pelm::ListenerEntity, nullptr);
}

TEST_F(SoundTest, ANewListenerReplacesTheOldOneInTheTree) {
  PHandle stand = pCreatePivot(0);
  PHandle old_listener = pCreateListener(stand, 1, 1, 1);
  PHandle held = pCreatePivot(old_listener);
  PHandle listener = pCreateListener(stand, 1, 1, 1);
  EXPECT_EQ(pCountChildren(stand), 1);
  EXPECT_EQ(pGetChild(stand, 0), listener);
  EXPECT_EQ(reinterpret_cast<pelm::Entity*>(held)->parent, nullptr);
  EXPECT_FALSE(pelm::EntityList.Contains(reinterpret_cast<pelm::Entity*>(listener)));
  pFreeEntity(held);
  // Freeing the stand frees the listener with it.
  pFreeEntity(stand);
  EXPECT_EQ(pelm::ListenerEntity, nullptr);
  pRenderWorld(0);
  EXPECT_EQ(CountCalls("Listener_SetParameters"), 0);
}

}  // namespace
}  // namespace sound_test
