// The single renderer object: graphics mode, frame counters, clear colour, the rendering
// settings and the pass; its one instance is RenderInstance (engine/globals.h). The device and
// window it makes are shared through engine/context.h.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/context.h"
#include "engine/draw_order.h"
#include "engine/math.h"
#include "platform/gpu/device.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace pelm {

class Camera;
class Entity;
class InputManager;
class PostEffect;

class Render {
 public:
  int width = 0;
  int height = 0;
  int depth = 0;
  int vertical_sync = 0;
  InputManager* input_manager = nullptr;
  Camera* current_camera = nullptr;
  int frames_per_second = 0;
  int frame_counter = 0;
  std::uint32_t interval_start = 0;
  std::uint32_t interval_length = 0;
  unsigned char counting_on = 0;
  pgpu::D3DCOLOR clear_colour = 0;
  float clear_components[4] = {255, 255, 255, 255};
  int SkinningMethod = 0;
  // [0] the last completed frame, [1] the frame under way.
  int FrameTriangleCount[2] = {0, 0};
  int TextureFilterMode = 0;
  PostEffect* PostEffectSlots[8] = {};
  unsigned char PostEffectsAvailable = 0;
  pgpu::Texture* PostEffectTargets[2] = {};
  unsigned char PostPassPending = 0;
  pwindow::Message message{};
  unsigned char HardwareVertexProcessing = 0;
  int AntiAliasLevel = 5;
  pgpu::D3DFORMAT back_buffer_format = pgpu::D3DFMT_UNKNOWN;
  // Made on the first render to a texture, at the size it needs (grown for larger targets).
  pgpu::Surface* render_to_texture_depth = nullptr;
  // Entities drawn before the scene (order above 0, highest first) and after it (order below
  // 0, most negative first), both without depth test.
  std::vector<OrderEntry> PreDrawList, PostDrawList;
  unsigned char drawing_queue = 0;
  unsigned char drawing_order_lists = 0;
  // Matrices the host sets for shaders; identity until then.
  Matrix4 AdditionalMatrices[8];
  // [0] clear colour, [1] clear depth.
  unsigned char PassClearFlags[2] = {0, 0};

  Render();

  bool Create(int width, int height, int depth, bool windowed, int vertical_sync, const char* title);
  void SetClsColor(float r, float g, float b, float a);
  void RestoreClsColor(const float components[4]) {
    SetClsColor(components[0], components[1], components[2], components[3]);
  }
  int MaxPixelShaderLevel();
  int MaxMultiSampleType();

  // One pass: begin (camera set-up, clear, scene, the pre-draw list) and end (transparent
  // queue, post-draw list, post effects, scene end).
  void BeginFrame(bool post_processing);
  void EndFrame();
  // The depth surface for rendering into a target of that size.
  pgpu::Surface* RenderToTextureDepth(int target_width, int target_height);
  // Present, one window message, the counters. Returns the triangles of the frame presented.
  int Flip();
  // The post-processing pass over the current render target (engine/post_pass.cpp).
  void ApplyPostEffects();
  // Empties every slot that holds `effect`.
  void RemovePostEffect(const PostEffect* effect);

  // Takes the entity out of the order lists, then enters it again under `order` (0: not at all).
  void SetEntityOrder(Entity* entity, int order);
  // Forgets every reference to `entity` (order lists, queued surfaces): it is being freed.
  void ForgetEntity(Entity* entity);

 private:
  void DrawOrderList(const std::vector<OrderEntry>& list);
  // Draws the transparent surfaces queued in this pass, far to near, and empties the queue.
  void FlushTransparentQueue();
};

extern Render* RenderPointer;
// The layout of the engine's one vertex format (engine/surface.h).
extern const pgpu::D3DVERTEXELEMENT9 kVertexElements[10];

// Set before graphics start.
extern const char* WindowTitle;
extern std::uintptr_t PreviousWindow;
extern std::uintptr_t HostWindow;

// Set by the scene render, cleared by the flip.
extern unsigned char WorldRenderedFlag;
extern unsigned char PostProcessingEnabled;

}  // namespace pelm
