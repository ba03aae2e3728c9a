// One frame of a host that loads and frees in a loop, shared by the soak benchmark (10,000
// frames) and its test (a few hundred): each frame makes and frees 20 each of pivots, meshes,
// created textures, images and sounds, and one each of the loaded and built things of `parts`:
//
//   p pivots, m meshes, t created textures, i created images, s sounds (20 a frame each);
//   T a loaded texture, I a loaded image, S a loaded sound, F a font, e an effect attached to a
//   mesh that is not drawn, E the same drawn, P a post effect in a slot of the drawn frame,
//   M a loaded model, A an animated model with an animated copy, R a created and a loaded
//   terrain, Y a particle system with 20 particles (one each a frame).
//
// The files the frames load are written by hand into a folder of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "b3dwriter.h"
#include "pelm3d.h"

namespace pelm_soak {

// Every part: the default run.
inline constexpr const char* kAllParts = "pmtisTISFeEPMARY";

struct Files {
  std::string folder, bmp, wav, model, animated, effect, post;
};

namespace detail {

inline void Put(std::vector<unsigned char>* out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void Save(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace detail

// An 87 x 91 24-bit BMP, a short 16-bit mono WAV, a textured cube and a skinned arm (both
// textured with the BMP), an effect file and a post effect's program.
inline Files WriteFiles(const std::string& folder) {
  using detail::Put;
  Files f{folder,
          folder + "/picture.bmp",
          folder + "/sound.wav",
          folder + "/cube.b3d",
          folder + "/arm.b3d",
          folder + "/flat.fx",
          folder + "/post.hlsl"};
  std::filesystem::create_directories(folder);
  const int w = 87, h = 91, stride = (w * 3 + 3) / 4 * 4;
  std::vector<unsigned char> b = {'B', 'M'};
  Put(&b, 54 + stride * h, 4), Put(&b, 0, 4), Put(&b, 54, 4);
  Put(&b, 40, 4), Put(&b, w, 4), Put(&b, h, 4), Put(&b, 1, 2), Put(&b, 24, 2), Put(&b, 0, 4);
  Put(&b, stride * h, 4), Put(&b, 2835, 4), Put(&b, 2835, 4), Put(&b, 0, 4), Put(&b, 0, 4);
  for (int i = 0; i < stride * h; ++i) b.push_back(static_cast<unsigned char>(i * 7));
  detail::Save(f.bmp, b);
  const int samples = 2205;
  std::vector<unsigned char> s = {'R', 'I', 'F', 'F'};
  Put(&s, 36 + samples * 2, 4);
  for (char c : std::string("WAVEfmt ")) s.push_back(static_cast<unsigned char>(c));
  Put(&s, 16, 4), Put(&s, 1, 2), Put(&s, 1, 2), Put(&s, 22050, 4), Put(&s, 44100, 4), Put(&s, 2, 2), Put(&s, 16, 2);
  for (char c : std::string("data")) s.push_back(static_cast<unsigned char>(c));
  Put(&s, samples * 2, 4);
  for (int i = 0; i < samples; ++i) Put(&s, static_cast<std::uint32_t>((i * 300) & 0x7FFF), 2);
  detail::Save(f.wav, s);
  b3dw::Scene cube = b3dw::CubeScene();
  for (b3dw::Texture& t : cube.textures) t.file = "picture.bmp";
  b3dw::WriteFile(cube, f.model);
  b3dw::Scene arm = b3dw::SkinnedScene(1);
  for (b3dw::Texture& t : arm.textures) t.file = "picture.bmp";
  b3dw::WriteFile(arm, f.animated);
  std::ofstream(f.effect) << "float4x4 WorldViewProj : WORLDVIEWPROJECTION;\n"
                             "float4 Tint = {0.5, 0.75, 1, 1};\n"
                             "float4 Place(float4 p : POSITION) : POSITION { return mul(p, WorldViewProj); }\n"
                             "float4 Paint() : COLOR { return Tint; }\n"
                             "technique Flat {\n"
                             "  pass One {\n"
                             "    VertexShader = compile vs_2_0 Place();\n"
                             "    PixelShader = compile ps_2_0 Paint();\n"
                             "  }\n"
                             "}\n";
  std::ofstream(f.post) << "sampler Base : register(s0);\n"
                           "float Strength = 1;\n"
                           "float4 Invert(float2 uv : TEXCOORD0) : COLOR {\n"
                           "  float4 c = tex2D(Base, uv);\n"
                           "  return float4(lerp(c.rgb, 1 - c.rgb, Strength), c.a);\n"
                           "}\n";
  return f;
}

// One frame: everything of `parts` made, one world rendered and flipped, everything freed.
inline void Frame(const Files& f, const std::string& parts) {
  auto has = [&](char part) { return parts.find(part) != std::string::npos; };
  PHandle made[20][5] = {};
  for (auto& m : made) {
    if (has('p')) m[0] = pCreatePivot(0);
    if (has('m')) m[1] = pCreateCube(0);
    if (has('t')) m[2] = pCreateTexture(16, 16, 0, 0);
    if (has('i')) m[3] = pCreateImage(8, 8, 1);
    if (has('s')) m[4] = pLoadSound(f.wav.c_str());
  }
  const PHandle texture = has('T') ? pLoadTexture(f.bmp.c_str(), 0) : 0;
  const PHandle image = has('I') ? pLoadImage(f.bmp.c_str()) : 0;
  const PHandle sound = has('S') ? pLoadSound(f.wav.c_str()) : 0;
  const PHandle font = has('F') ? pLoadFont("Arial", 12, 0, 0, 0) : 0;
  std::vector<PHandle> entities;
  PHandle effect = 0, post = 0;
  if (has('e') || has('E')) {
    effect = pLoadFXFile(f.effect.c_str());
    for (char part : {'e', 'E'}) {
      if (!has(part)) continue;
      const PHandle target = pCreateCube(0);
      pPositionEntity(target, 0, 0, 5, 0);
      pSetEntityEffect(target, effect);
      pSetEffectTechnique(target, "Flat");
      pSetEffectMatrixSemantic(target, "WorldViewProj", 1);
      pSetEffectVector(target, "Tint", 1, 0.5f, 0.25f, 1);
      if (part == 'e') pHideEntity(target);
      entities.push_back(target);
    }
  }
  if (has('P')) {
    post = pLoadPostEffect(f.post.c_str(), "Invert", 4);
    pSetPostEffectBaseSampler(post, "Base");
    pSetPostEffectFloat(post, "Strength", 0.5f);
    pSetPostEffect(post, 2);
    pEnablePostProcessing(1);
  }
  if (has('M')) entities.push_back(pLoadMesh(f.model.c_str(), 0));
  if (has('A')) {
    const PHandle arm = pLoadAnimMesh(f.animated.c_str(), 0);
    const PHandle copy = pCopyEntity(arm, 0);
    pAnimate(arm, 1, 1, 0, 0, "");
    pAnimate(copy, 2, 0.5f, 0, 0, "");
    entities.push_back(arm);
    entities.push_back(copy);
  }
  if (has('R')) {
    entities.push_back(pCreateTerrain(32, 0));
    entities.push_back(pLoadTerrain(f.bmp.c_str(), 0));
  }
  if (has('Y')) {
    const PHandle system = pCreateParticleSystem(texture, 0, 2, 8, 0);
    pPositionEntity(system, 0, 0, 5, 0);
    for (int i = 0; i < 20; ++i) {
      const int particle = pCreateParticle(system, 10 + i);
      pParticleDirection(system, particle, 0.01f * static_cast<float>(i), 0.02f, 0);
      pSetParticleVelocity(system, particle, 1);
    }
    entities.push_back(system);
  }
  pUpdateWorld(1);
  pRenderWorld(0);
  pFlip();
  for (auto& m : made) {
    if (m[0]) pFreeEntity(m[0]);
    if (m[1]) pFreeEntity(m[1]);
    if (m[2]) pFreeTexture(m[2]);
    if (m[3]) pFreeImage(m[3]);
    if (m[4]) pFreeSound(m[4]);
  }
  // The effect goes first, while its meshes still hold it.
  if (effect) pFreeEffect(effect);
  if (post) {
    pEnablePostProcessing(0);
    pFreePostEffect(post);
  }
  for (PHandle e : entities) pFreeEntity(e);
  if (texture) pFreeTexture(texture);
  if (image) pFreeImage(image);
  if (sound) pFreeSound(sound);
  if (font) pFreeFont(font);
}

}  // namespace pelm_soak
