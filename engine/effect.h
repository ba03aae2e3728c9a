// Effect files attached to meshes: the compiled effect, the by-name parameter setters, the
// technique choice and the pass loop the mesh draw runs for each surface. The effect talks
// to the graphics device through a state sink owned by the record. The host's handle and each
// mesh the effect is attached to hold a reference (engine/frame/shared.h): a record the host
// freed is deleted when the last mesh lets go of it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/frame/live.h"
#include "engine/frame/shared.h"
#include "engine/math.h"
#include "platform/gpukit/effect.h"

namespace pelm {

class Texture;

class Effect : public Live<Effect>, public Shared<Effect> {
 public:
  Effect();
  ~Effect();
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  // Null before Create and after Release.
  std::unique_ptr<pgpukit::Effect> effect;

  // Compiles the file; a failure is reported with the compiler's messages.
  bool Create(const char* file);
  // Drops the compiled effect and the device shaders of its passes; the record stays for the
  // meshes that still hold it.
  void Release();

  void SetBool(const char* name, unsigned char value);
  void SetFloat(const char* name, float value);
  void SetInt(const char* name, int value);
  void SetMatrix(const char* name, const Matrix4* value);
  void SetVector(const char* name, const float* value);
  // Frame `frame` of the texture's own frame list; a null texture (or a frame it does not
  // have) leaves the parameter as it was.
  void SetTexture(const char* name, Texture* texture, int frame);

  void SetTechnique(const char* name);
  bool ValidateTechnique(const char* name);

  // Starts the current technique, saving the device states its passes change; the pass count.
  unsigned Begin();
  void BeginPass(unsigned pass);
  void EndPass();
  void End();

 private:
  class DeviceSink;
  std::unique_ptr<DeviceSink> sink_;
};

}  // namespace pelm
