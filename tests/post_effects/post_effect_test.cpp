// Post effects drawn through the real GL and read back: each output pixel against the formula
// on the picture the pass started from, slots chained, the host's constants and textures at the
// draw, the render target the pass works on, and the states the quad leaves behind.
#include <gtest/gtest.h>

#include "post_effects/post_fixture.h"
#include "support/heap.h"

namespace {

using namespace post_test;

using PostEffects = PostScene;

TEST_F(PostEffects, InverseAndGreyscaleMatchTheirFormulaOnEveryPixel) {
  const auto before = Frame();
  // The scene holds the background and a range of blended vertex colours.
  ASSERT_EQ(Pixel(before, 0, 0), kBackground);
  ASSERT_NE(Pixel(before, kWidth / 2, kHeight / 2), kBackground);

  pEnablePostProcessing(1);
  const PHandle inverse = Load("Inverse");
  pSetPostEffectBaseSampler(inverse, "Base");
  pSetPostEffect(inverse, 0);
  EXPECT_TRUE(EveryPixel(before, Frame(), Inverse, kWidth));

  const PHandle grey = Load("Greyscale");
  pSetPostEffectBaseSampler(grey, "Base");
  pSetPostEffect(grey, 0);  // replaces the inverse
  EXPECT_TRUE(EveryPixel(before, Frame(), Grey, kWidth));

  // Off from the next pass on.
  pEnablePostProcessing(0);
  EXPECT_EQ(Frame(), before);
}

TEST_F(PostEffects, LaterSlotsWorkOnTheOutputOfEarlierOnes) {
  const auto before = Frame();
  const PHandle inverse = Load("Inverse");
  pSetPostEffectBaseSampler(inverse, "Base");
  const PHandle tint = Load("Tinted");
  pSetPostEffectBaseSampler(tint, "Base");
  pSetPostEffectVector(tint, "Tint", 0.5f, 1.0f, 0.25f, 1.0f);
  pSetPostEffect(tint, 5);
  pSetPostEffect(inverse, 0);
  pEnablePostProcessing(5);
  // Tint after inverse: (1 - c) t, which differs from 1 - c t wherever the tint is below 1.
  auto chained = [](std::uint32_t p) {
    const std::uint32_t i = Inverse(p);
    return Argb(Channel(i, 16) * 0.5, Channel(i, 8), Channel(i, 0) * 0.25);
  };
  EXPECT_TRUE(EveryPixel(before, Frame(), chained, kWidth));
}

TEST_F(PostEffects, HostConstantsOutliveOtherProgramsAndDefaultsBringBackTheSourceValues) {
  // The square draws with a program of its own whose colour sits in the register the post
  // effect's tint uses; it is sent at the square's draw, after the post effect's setters.
  const PHandle paint = pLoadPixelShader(Fixture("paint.hlsl").c_str(), "Painted", 4);
  pSetEntityPixelShader(square, paint);
  pSetPixelShaderVector(square, "Paint", 0.8f, 0.4f, 0.6f, 1.0f);
  const auto before = Frame();
  ASSERT_TRUE(Near(Pixel(before, kWidth / 2, kHeight / 2), Argb(204, 102, 153)));

  const PHandle tint = Load("Tinted");
  pSetPostEffectBaseSampler(tint, "Base");
  pSetPostEffectVector(tint, "Tint", 0.5f, 1.0f, 0.25f, 1.0f);
  pSetPostEffectFloat(tint, "Gain", 3.0f);
  pSetPostEffectInt(tint, "Steps", 2);
  pSetPostEffectBool(tint, "Halve", 0x101);  // only the low byte counts: true
  pSetPostEffect(tint, 0);
  pEnablePostProcessing(1);
  auto tinted = [](std::uint32_t p) {
    const double k = 3.0 / 2.0 * 0.5;
    return Argb(Channel(p, 16) * 0.5 * k, Channel(p, 8) * k, Channel(p, 0) * 0.25 * k);
  };
  EXPECT_TRUE(EveryPixel(before, Frame(), tinted, kWidth));
  // The values stay for later frames too.
  EXPECT_TRUE(EveryPixel(before, Frame(), tinted, kWidth));

  pSetPostEffectBool(tint, "Halve", 0x100);  // low byte 0: false
  auto unhalved = [&](std::uint32_t p) {
    return Argb(Channel(p, 16) * 0.75, Channel(p, 8) * 1.5, Channel(p, 0) * 0.375);
  };
  EXPECT_TRUE(EveryPixel(before, Frame(), unhalved, kWidth));

  pSetPostEffectDefaults(tint);
  EXPECT_TRUE(EveryPixel(before, Frame(), [](std::uint32_t p) { return p; }, kWidth));
}

// A 4 x 4 texture of four quarters: upper left, upper right, lower left, lower right.
PHandle QuarterTexture(const std::uint32_t quarters[4]) {
  const PHandle t = pCreateTexture(4, 4, 0, 0);
  pTextureBuffer(t, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pWritePixel(x, y, static_cast<int>(quarters[(y / 2) * 2 + x / 2]), 2);
  return t;
}

TEST_F(PostEffects, AHostTextureOnTheStageAfterTheBaseSamplerReachesTheShaderWithItsFilter) {
  const std::uint32_t quarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  const PHandle texture = QuarterTexture(quarters);
  const PHandle overlay = Load("Overlaid");
  pSetPostEffectBaseSampler(overlay, "Base");  // stage 0; the overlay is on stage 1
  pSetTextureFiltering(2);                     // linear, kept with the texture
  pSetPostEffectTexture(overlay, "Overlay", texture);
  pSetTextureFiltering(1);  // later changes of the mode do not reach the post effect
  // The second coordinate set spans the whole screen whatever the base sampler's scale.
  pSetPostEffectBaseSamplerScale(overlay, 2, 2);
  pSetPostEffect(overlay, 3);
  pEnablePostProcessing(1);
  // The square's own draw resets stage 1 (it has no second texture layer).
  const auto frame = Frame();
  EXPECT_TRUE(Near(Pixel(frame, kWidth / 4, kHeight / 4), quarters[0]));
  EXPECT_TRUE(Near(Pixel(frame, 3 * kWidth / 4, kHeight / 4), quarters[1]));
  EXPECT_TRUE(Near(Pixel(frame, kWidth / 4, 3 * kHeight / 4), quarters[2]));
  EXPECT_TRUE(Near(Pixel(frame, 3 * kWidth / 4, 3 * kHeight / 4), quarters[3]));
  pgpu::DWORD filter = 0;
  pelm::Device->GetSamplerState(1, pgpu::D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(filter, pgpu::D3DTEXF_LINEAR);
  // Between two quarters the linear filter mixes them.
  const std::uint32_t middle = Pixel(frame, kWidth / 2, kHeight / 4);
  EXPECT_GT(Channel(middle, 16), 40);
  EXPECT_GT(Channel(middle, 8), 40);
  // Setting the texture again under a filter mode that names no filter keeps the kept one.
  pSetTextureFiltering(5);
  pSetPostEffectTexture(overlay, "Overlay", texture);
  Frame();
  pelm::Device->GetSamplerState(1, pgpu::D3DSAMP_MINFILTER, &filter);
  EXPECT_EQ(filter, pgpu::D3DTEXF_LINEAR);
}

TEST_F(PostEffects, TheSceneSamplerBelowTheBaseSamplerKeepsBothAndShowsTheUntouchedScene) {
  const auto before = Frame();
  const PHandle inverse = Load("Inverse");
  pSetPostEffectBaseSampler(inverse, "Base");
  const PHandle blend = Load("Blend", "scene_blend.hlsl");
  pSetPostEffectBaseSampler(blend, "Base");    // stage 1
  pSetPostEffectSceneSampler(blend, "Scene");  // stage 0
  pSetPostEffect(inverse, 0);
  pSetPostEffect(blend, 1);
  pEnablePostProcessing(1);
  // Mix 1: the base sampler, the inverse's output.
  EXPECT_TRUE(EveryPixel(before, Frame(), Inverse, kWidth));
  // Mix 0: the scene sampler, the picture before any post effect.
  pSetPostEffectFloat(blend, "Mix", 0);
  EXPECT_TRUE(EveryPixel(before, Frame(), [](std::uint32_t p) { return p; }, kWidth));
}

TEST_F(PostEffects, ABaseSamplerScaleShowsTheUpperLeftPartStretched) {
  const auto before = Frame();
  const PHandle identity = Load("Identity");
  pSetPostEffectBaseSampler(identity, "Base");
  pSetPostEffectBaseSamplerScale(identity, 2, 2);
  pSetPostEffect(identity, 0);
  pEnablePostProcessing(1);
  const auto after = Frame();
  int checked = 0;
  for (int y = 2; y < kHeight - 2; ++y)
    for (int x = 2; x < kWidth - 2; ++x) {
      // Only where the source is flat around the point, so that rounding at edges does not count.
      const std::uint32_t p = Pixel(before, x / 2, y / 2);
      bool flat = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) flat = flat && Near(Pixel(before, x / 2 + dx, y / 2 + dy), p, 8);
      if (!flat) continue;
      ++checked;
      EXPECT_TRUE(Near(Pixel(after, x, y), p, 8)) << x << ", " << y;
    }
  EXPECT_GT(checked, kWidth * kHeight / 4);
}

TEST_F(PostEffects, ATransparentSurfaceDrawnAfterThePassStaysVisible) {
  pFreeEntity(square);
  // An opaque square far away and a half-transparent red one in front of it.
  const PHandle far_square = Square(5, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  (void)far_square;
  // Unlit, the vertices' alpha blends it; the brush alpha puts it into the transparent queue.
  const PHandle glass = Square(3, {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}}, 0.5f);
  pEntityAlpha(glass, 0.5f);
  const PHandle inverse = Load("Inverse");
  pSetPostEffectBaseSampler(inverse, "Base");
  pSetPostEffect(inverse, 0);
  pEnablePostProcessing(1);
  const auto frame = Frame();
  // Black inverted to white, then half red over it; the background is inverted alone.
  EXPECT_TRUE(Near(Pixel(frame, kWidth / 2, kHeight / 2) | 0xFF000000u, Argb(255, 127.5, 127.5)));
  EXPECT_TRUE(Near(Pixel(frame, 0, 0), Inverse(kBackground)));
}

TEST_F(PostEffects, ACameraRenderingIntoATextureHasThatTextureProcessed) {
  constexpr int kSide = 32;
  const PHandle texture = pCreateTexture(kSide, kSide, 0, 0);
  pCameraViewport(camera, 0, 0, kSide, kSide);
  auto render_into_texture = [&] {
    pTextureBuffer(texture, 0);
    pSetBuffer(2);
    pRenderWorld(0);
    pSetBuffer(0);
    return pelm_test::ReadFrame(reinterpret_cast<pelm::Texture*>(texture)->frames[0]);
  };
  pelm_test::ClearTo(0xFF123456);
  const auto before = render_into_texture();
  ASSERT_EQ(before.size(), static_cast<std::size_t>(kSide * kSide));
  ASSERT_NE(before[static_cast<std::size_t>(kSide / 2 * kSide + kSide / 2)], kBackground);

  const PHandle inverse = Load("Inverse");
  pSetPostEffectBaseSampler(inverse, "Base");
  pSetPostEffect(inverse, 0);
  pEnablePostProcessing(1);
  EXPECT_TRUE(EveryPixel(before, render_into_texture(), Inverse, kSide));
  // The back buffer was not touched.
  for (std::uint32_t p : pelm_test::ReadBackBuffer()) ASSERT_EQ(p, 0xFF123456u);
}

TEST_F(PostEffects, TheQuadDrawsWithItsOwnStatesAndGivesEveryOneBack) {
  const PHandle inverse = Load("Inverse");
  pSetPostEffectBaseSampler(inverse, "Base");
  pSetPostEffect(inverse, 0);
  pgpu::Device* d = pelm::Device;
  // Each of these alone would keep the quad from covering the target as it should.
  struct StateCase {
    pgpu::D3DRENDERSTATETYPE state;
    pgpu::DWORD value;
  };
  const StateCase states[] = {
      {pgpu::D3DRS_ZENABLE, pgpu::D3DZB_TRUE},      {pgpu::D3DRS_ZFUNC, pgpu::D3DCMP_NEVER},
      {pgpu::D3DRS_ZWRITEENABLE, 1},                {pgpu::D3DRS_FILLMODE, pgpu::D3DFILL_WIREFRAME},
      {pgpu::D3DRS_CULLMODE, pgpu::D3DCULL_CW},     {pgpu::D3DRS_FOGENABLE, 1},
      {pgpu::D3DRS_ALPHATESTENABLE, 1},             {pgpu::D3DRS_ALPHAFUNC, pgpu::D3DCMP_NEVER},
      {pgpu::D3DRS_COLORWRITEENABLE, 0},            {pgpu::D3DRS_ALPHABLENDENABLE, 1},
      {pgpu::D3DRS_STENCILENABLE, 1},               {pgpu::D3DRS_STENCILFUNC, pgpu::D3DCMP_NEVER},
  };
  pelm_test::ClearTo(0xFF204060);
  for (const StateCase& s : states) d->SetRenderState(s.state, s.value);
  d->SetVertexDeclaration(pelm::VertexDeclaration);
  pelm::RenderInstance.PostPassPending = 1;
  pelm::RenderInstance.ApplyPostEffects();
  EXPECT_EQ(pelm::RenderInstance.PostPassPending, 0);
  for (const StateCase& s : states) {
    pgpu::DWORD value = 0;
    d->GetRenderState(s.state, &value);
    EXPECT_EQ(value, s.value) << "render state " << s.state;
  }
  pgpu::VertexDeclaration* declaration = nullptr;
  d->GetVertexDeclaration(&declaration);
  EXPECT_EQ(declaration, pelm::VertexDeclaration);
  if (declaration != nullptr) declaration->Release();
  pgpu::PixelShader* shader = nullptr;
  d->GetPixelShader(&shader);
  EXPECT_EQ(shader, nullptr);
  d->SetRenderState(pgpu::D3DRS_COLORWRITEENABLE, 0xF);
  for (std::uint32_t p : pelm_test::ReadBackBuffer()) ASSERT_EQ(p, Inverse(0xFF204060));
}

// A freed post effect goes with its record once the slots let go of it: loading, drawing
// and freeing in a loop leaves the heap as it was (each pair left its record behind before).
TEST_F(PostEffects, FreedPostEffectsLeaveNothingBehind) {
  pEnablePostProcessing(1);
  auto cycle = [this] {
    const PHandle e = pLoadPostEffect(Fixture("post.hlsl").c_str(), "Inverse", 4);
    pSetPostEffect(e, 3);
    Frame();
    pFreePostEffect(e);
  };
  // The driver's own caches fill over the first hundred programs or so and then move by a few
  // kilobytes either way; a record left behind each cycle (some 170 bytes or more) shows as
  // 50 KB over the 300 measured.
  for (int i = 0; i < 200; ++i) cycle();
  const std::size_t before = pelm_test::HeapInUse();
  for (int i = 0; i < 300; ++i) cycle();
  EXPECT_LT(pelm_test::HeapInUse(), before + 24 * 1024);
}

TEST_F(PostEffects, SlotsClampAndFreeingEmptiesEveryOneThatHoldsIt) {
  const PHandle a = Load("Inverse");
  const PHandle b = Load("Greyscale");
  auto slots = pelm::RenderInstance.PostEffectSlots;
  auto* pa = reinterpret_cast<pelm::PostEffect*>(a);
  auto* pb = reinterpret_cast<pelm::PostEffect*>(b);
  pSetPostEffect(a, 12);
  EXPECT_EQ(slots[7], pa);
  pSetPostEffect(a, -3);
  EXPECT_EQ(slots[0], pa);
  pSetPostEffect(a, 2);
  pSetPostEffect(a, 6);
  pSetPostEffect(b, 4);
  pFreePostEffect(a);
  for (int i : {0, 2, 6, 7}) EXPECT_EQ(slots[i], nullptr) << i;
  EXPECT_EQ(slots[4], pb);
  EXPECT_FALSE(pelm::IsLive(pa));
  pFreePostEffect(b);
  const auto before = Frame();
  pEnablePostProcessing(1);
  EXPECT_EQ(Frame(), before);
  // A freed post effect's handle is refused by every export that takes it.
  struct Case {
    void (*call)(PHandle);
    const char* text;
  };
  const Case cases[] = {
      {[](PHandle p) { pSetPostEffectFloat(p, "Anything", 1); }, "pSetPostEffectFloat"},
      {[](PHandle p) { pSetPostEffectDefaults(p); }, "pSetPostEffectDefaults"},
      {[](PHandle p) { pFreePostEffect(p); }, "pFreePostEffect"},
      {[](PHandle p) { pSetPostEffect(p, 1); }, "pSetPostEffect"},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(c.call(a), testing::ExitedWithCode(1),
                std::string(c.text) + "\\(\\)\nError message:\nPost effect does not exists!")
        << c.text;
}

TEST_F(PostEffects, PostProcessingWithNoFilledSlotCopiesAndDrawsNothing) {
  const auto before = Frame();
  pEnablePostProcessing(1);
  EXPECT_EQ(Frame(), before);
}

TEST_F(PostEffects, ABaseSamplerNameThatWasNeverSetOrIsNoSamplerBindsNothing) {
  const PHandle inverse = Load("Inverse");
  pSetPostEffect(inverse, 0);
  pEnablePostProcessing(1);
  const PHandle white = pCreateTexture(4, 4, 0, 0);
  pTextureBuffer(white, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pWritePixel(x, y, -1, 2);
  // Whatever stage 0 holds is what the shader reads.
  pelm::Device->SetTexture(0, reinterpret_cast<pelm::Texture*>(white)->frames[0]);
  pelm_test::ClearTo(0xFF204060);
  pelm::RenderInstance.PostPassPending = 1;
  pelm::RenderInstance.ApplyPostEffects();
  EXPECT_TRUE(Near(Pixel(pelm_test::ReadBackBuffer(), 10, 10), 0xFF000000u));
  pSetPostEffectBaseSampler(inverse, "Nothing");
  pelm::RenderInstance.PostPassPending = 1;
  pelm::RenderInstance.ApplyPostEffects();
  EXPECT_TRUE(Near(Pixel(pelm_test::ReadBackBuffer(), 10, 10), 0xFF000000u));
}

using PostEffectReports = PostScene;

PHandle g_effect = 0;

TEST_F(PostEffectReports, BadHandlesNamesAndFilesEndTheProcess) {
  g_effect = Load("Tinted");
  pelm_test::ExpectEachReports({
      {[] { pSetPostEffect(0, 1); }, "pSetPostEffect\\(\\).*Post effect does not exists!"},
      {[] { pSetPostEffectInt(0, "Steps", 1); }, "pSetPostEffectInt\\(\\).*Post effect does not exists!"},
      {[] { pSetPostEffectVector(0, "Tint", 1, 1, 1, 1); }, "pSetPostEffectVector\\(\\).*Post effect does not exists!"},
      {[] { pFreePostEffect(0); }, "pFreePostEffect\\(\\)"},
      {[] { pSetPostEffectTexture(g_effect, "Base", 0); }, "pSetPostEffectTexture\\(\\).*Texture does not exists!"},
      {[] { pSetPostEffectFloat(g_effect, "Missing", 1); },
       "PostEffect::SetFloat\\(\\).*Post effect constant 'Missing' not found!"},
      {[] { pSetPostEffectVector(g_effect, "%s%s%n", 1, 1, 1, 1); }, "Post effect constant '%s%s%n' not found!"},
      {[] { pSetPostEffectTexture(g_effect, "Tint", pCreateTexture(4, 4, 0, 0)); },
       "PostEffect::SetSamplerTexture\\(\\).*Post effect constant 'Tint' is not a sampler!"},
      {[] { pLoadPostEffect(Fixture("broken.hlsl").c_str(), "Broken", 4); },
       "PostEffect::Create\\(\\).*Can't compile shader from file!\n.*undefined_thing"},
      {[] { pLoadPostEffect(Fixture("missing.hlsl").c_str(), "Inverse", 4); }, "Can't compile shader from file!"},
  });
}

}  // namespace
