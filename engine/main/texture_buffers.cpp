// Texture buffers: cube face selection and the frame surface.
#include "engine/frame/report.h"
#include "engine/texture.h"
#include "pelm3d.h"

using namespace pelm;

extern "C" {

PELM_API void pSetCubeFace(PHandle texture, int face) {
  face = Clamp(face, 0, 5);
  Need<Texture>(texture, "Texture does not exists!")->SetCubeFace(face);
}

PELM_API PHandle pGetTextureSurface(PHandle texture, int frame) {
  return HandleOf(Need<Texture>(texture, "Texture does not exists!")->DX9_TextureBuffer(frame));
}

}  // extern "C"
