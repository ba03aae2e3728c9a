// The 3D sprite (kind 6): one textured quad that turns towards the pass camera as it is drawn,
// by its view mode, and is shifted by its handle for that draw only. Its lasting orientation is
// its roll alone.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/shaded_entity.h"
#include "engine/surface.h"

namespace pelm {

class Sprite3D : public ShadedEntity {
 public:
  static constexpr EntityKind kKind = kSpriteKind;

  Sprite3D();
  // Deletes the surfaces (a buffer an instance shares lives on) and leaves its instance
  // relations, so neither side keeps a pointer to a freed sprite.
  ~Sprite3D() override;

  std::vector<Surface*> surfaces;
  // 1 faces the camera wholly, 2 keeps its rotation, 3 the camera's pitch and yaw with its own
  // roll, 4 upright, turning about the vertical axis only.
  int view_mode = 1;
  float handle_x = 0;
  float handle_y = 0;
  std::vector<Sprite3D*> instances;
  Sprite3D* instance_source = nullptr;

  // The quad, once; a built sprite is left as it is.
  void Build();
  // The quad with a texture from `file` in layer 0; nothing on a built sprite.
  void Load(const char* file, int flags);
  void Scale(float x, float y);
  // Replaces the whole rotation by a roll of `angle` degrees.
  void Rotate(float angle);
  void CopyDeep(Sprite3D* target);
  void CopyInstance(Sprite3D* target);

  void Draw() override;
  std::vector<Surface*>* Surfaces() override { return &surfaces; }
  Entity* Copy(bool deep) override;

 private:
  void CopyFields(Sprite3D* target) const;
  // The entity rotation set globally, which the entity exports refuse for sprites.
  void FaceRotation(float pitch, float yaw, float roll);
};

// Not opaque as the sprite draw sees it: vertex alpha does not count.
inline bool SpriteSurfaceTransparent(const Surface& s) { return s.material.Diffuse.a < 1.0f || s.blend != 1; }

}  // namespace pelm
