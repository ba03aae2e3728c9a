// The engine's global state, built when the library loads (engine/main/library.cpp).
#pragma once

#include <map>
#include <string>

#include "engine/GUIManager.h"
#include "engine/context.h"
#include "engine/frame/objectlist.h"
#include "engine/math.h"

namespace pelm {

class Camera;
class CollisionManager;
class Render;
class Entity;
class Mesh;
class Light;
class VertexShader;
class PixelShader;
class Texture;
class Sprite;
class Brush;
class Sound;
class Effect;

extern std::string ModelDirectory;
// Key: texture file name, "@", decimal load flags.
extern std::map<std::string, Texture*>* TextureCache;
extern Render RenderInstance;
extern GUIManager GUIManagerInstance;
extern CollisionManager CollisionManagerInstance;

extern ObjectList<Camera> CameraList;
extern ObjectList<Entity> EntityList;
extern ObjectList<Mesh> AnimatedMeshList;
extern ObjectList<Light> LightList;
extern ObjectList<VertexShader> VertexShaderList;
extern ObjectList<PixelShader> PixelShaderList;
extern ObjectList<Texture> TextureList;
extern ObjectList<Sprite> ImageList;
extern ObjectList<Brush> BrushList;
extern ObjectList<Sound> SoundList;
extern ObjectList<Effect> EffectList;

extern Vector3 Origin2D;
extern Vector3 TFormResult;
extern void* ModuleHandle;

}  // namespace pelm
