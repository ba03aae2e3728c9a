// The global state and the library's load and unload steps.
//
// Everything here is defined in one file, in load order: C++ constructs the objects of one
// file in the order of their definitions and destroys them in reverse, so the steps below
// run exactly in that order, with LibraryMain (the entry point) constructed last and
// destroyed first.
#include <cstdio>

#include "engine/collision.h"
#include "engine/globals.h"
#include "engine/render.h"
#include "platform/audio/audio.h"
#include "platform/module/module.h"

namespace pelm {

std::string ModelDirectory;
// The cache's map is released with the other static objects (the textures it names are not),
// so that unloading the library leaves nothing behind.
static std::map<std::string, Texture*> texture_cache_map;
std::map<std::string, Texture*>* TextureCache = &texture_cache_map;
Render RenderInstance;
GUIManager GUIManagerInstance;
CollisionManager CollisionManagerInstance;

ObjectList<Camera> CameraList;
ObjectList<Entity> EntityList;
ObjectList<Mesh> AnimatedMeshList;
ObjectList<Light> LightList;
ObjectList<VertexShader> VertexShaderList;
ObjectList<PixelShader> PixelShaderList;
ObjectList<Texture> TextureList;
ObjectList<Sprite> ImageList;
ObjectList<Brush> BrushList;
ObjectList<Sound> SoundList;
ObjectList<Effect> EffectList;

Vector3 Origin2D{0, 0, 0};
Vector3 TFormResult{0, 0, 0};
void* ModuleHandle = nullptr;

namespace {

// The library's entry point: attach when constructed, detach when destroyed.
struct LibraryMain {
  LibraryMain() {
    std::fputs("Pelm3D engine loaded!\n", stdout);
    std::fflush(stdout);
    ModuleHandle = pmodule::ModuleOf(&ModuleHandle);
  }
  ~LibraryMain() {
    paudio::Sample_UnloadAll();
    paudio::Free();
  }
};

LibraryMain library_main;

}  // namespace
}  // namespace pelm
