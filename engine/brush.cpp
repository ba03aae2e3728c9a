// The device states of a surface's blend mode.
#include "engine/brush.h"

#include "engine/context.h"

namespace pelm {

using namespace pgpu;

void ApplyBlendMode(int blend, const D3DMATERIAL9& material, bool force) {
  switch (blend) {
    case BlendMode::Alpha:
      // An opaque surface is not blended, so that it keeps writing depth.
      if (material.Diffuse.a < 1.0f || force) {
        Device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      }
      break;
    case BlendMode::Multiply:
      Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      Device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
      Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
      Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
      break;
    case BlendMode::Add:
      Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      Device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
      Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      break;
    default:
      break;
  }
  Device->SetMaterial(&material);
}

}  // namespace pelm
