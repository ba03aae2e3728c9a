// What the whole engine shares once graphics start: the Direct3D object, the device, the main
// window and the few device objects made with them. Low modules include this rather than the
// renderer, so that the renderer's own changes rebuild only what uses it.
#pragma once

#include <source_location>

#include "engine/frame/report.h"
#include "platform/gpu/device.h"
#include "platform/window/window.h"

namespace pelm {

// Filled by Render::Create.
extern pgpu::Direct3D* Direct3DObject;
extern pgpu::Device* Device;

extern pwindow::Window MainWindow;
extern pgpu::Surface* BackBufferCopy;
extern pgpu::VertexDeclaration* VertexDeclaration;

// r, g, b, a in 0..1: the ambient colour new surfaces take.
extern float AmbientLightColor[4];

}  // namespace pelm
