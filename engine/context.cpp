#include "engine/context.h"

namespace pelm {

pgpu::Direct3D* Direct3DObject = nullptr;
pgpu::Device* Device = nullptr;
pwindow::Window MainWindow = nullptr;
pgpu::Surface* BackBufferCopy = nullptr;
pgpu::VertexDeclaration* VertexDeclaration = nullptr;
float AmbientLightColor[4] = {0, 0, 0, 0};

}  // namespace pelm
