#include "engine/shader_binding.h"

#include <cstring>

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/mesh.h"
#include "engine/pshader.h"
#include "engine/render.h"
#include "engine/vshader.h"
#include "platform/gpukit/math.h"

namespace pelm {

using namespace pgpu;

namespace {

const char* Text(const char* s) { return s != nullptr ? s : ""; }

Matrix4 IdentityMatrix() {
  Matrix4 m;
  pgpukit::MatrixIdentity(&m);
  return m;
}

Matrix4 Product(const Matrix4& a, const Matrix4& b) {
  Matrix4 m;
  pgpukit::MatrixMultiply(&m, &a, &b);
  return m;
}

Matrix4 Transposed(const Matrix4& a) {
  Matrix4 m;
  pgpukit::MatrixTranspose(&m, &a);
  return m;
}

// A matrix without an inverse gives the identity.
Matrix4 Inverted(const Matrix4& a) {
  Matrix4 m;
  if (pgpukit::MatrixInverse(&m, nullptr, &a) == nullptr) return IdentityMatrix();
  return m;
}

}  // namespace

int MatrixSemanticOfApiCode(int api_code) {
  if (api_code >= 1 && api_code <= 6) return api_code + 1;
  if (api_code >= 7 && api_code <= 14) return api_code + 17;
  if (api_code >= 15 && api_code <= 30) return api_code - 7;
  return 0;
}

ShaderConstant& ShaderBinding::Entry(const char* name, ShaderConstantKind kind) {
  std::string_view key = Text(name);
  auto it = constants.find(key);
  if (it == constants.end()) it = constants.emplace(std::string(key), ShaderConstant{}).first;
  it->second.kind = kind;
  return it->second;
}

void ShaderBinding::SetFloat(const char* name, float value) { Entry(name, kConstantFloat).float_value = value; }
void ShaderBinding::SetInt(const char* name, int value) { Entry(name, kConstantInt).int_value = value; }
void ShaderBinding::SetBool(const char* name, unsigned char value) { Entry(name, kConstantBool).bool_value = value; }

void ShaderBinding::SetVector(const char* name, float x, float y, float z, float w) {
  float* v = Entry(name, kConstantVector).vector;
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
}

void ShaderBinding::SetMatrix(const char* name, const Matrix4& value) { Entry(name, kConstantMatrix).matrix = value; }

void ShaderBinding::SetMatrixSemantic(const char* name, int semantic) {
  Entry(name, kConstantMatrixSemantic).semantic = semantic;
}

void ShaderBinding::SetTexture(const char* name, Texture* texture, int frame) {
  ShaderConstant& c = Entry(name, kConstantTexture);
  c.texture = texture;
  c.int_value = frame;
}

void ShaderBinding::DeleteConstant(const char* name) {
  auto it = constants.find(std::string_view(Text(name)));
  if (it != constants.end()) constants.erase(it);
}

void ShaderBinding::Clear() {
  vertex_shader = nullptr;
  pixel_shader = nullptr;
  constants.clear();
}

Matrix4 ShaderBinding::SemanticMatrix(int semantic) {
  if (semantic >= 24 && semantic <= 31) return RenderInstance.AdditionalMatrices[semantic - 24];
  if (semantic < 0 || semantic > 23) return IdentityMatrix();
  Matrix4 w;
  Device->GetTransform(D3DTS_WORLD, &w);
  // Without a current camera (the camera-less pass) view and projection are the identity.
  const Camera* camera = RenderInstance.current_camera;
  const Matrix4 v = camera != nullptr ? camera->view : IdentityMatrix();
  const Matrix4 p = camera != nullptr ? camera->projection : IdentityMatrix();
  switch (semantic) {
    case 0: return w;
    case 1: return Product(w, p);
    case 2: return Product(Product(w, v), p);
    case 3: return Product(v, p);
    case 4: return v;
    case 5: return p;
    case 6: return Product(w, v);
    case 7: return Inverted(v);
    case 8: return Transposed(Inverted(w));
    case 9: return Inverted(w);
    case 10: return Transposed(w);
    case 11: return Inverted(Product(v, p));
    case 12: return Transposed(Inverted(Product(v, p)));
    case 13: return Transposed(v);
    case 14: return Transposed(Inverted(v));
    case 15: return Inverted(p);
    case 16: return Transposed(p);
    case 17: return Transposed(Inverted(p));
    case 18: return Transposed(Product(Product(w, v), p));
    case 19: return Inverted(Product(Product(w, v), p));
    case 20: return Transposed(Inverted(Product(Product(w, v), p)));
    case 21: return Transposed(Product(w, v));
    case 22: return Inverted(Product(w, v));
    default: return Transposed(Inverted(Product(w, v)));
  }
}

namespace {

// Every constant of the map in name order through one program's setters.
template <class Program>
void SendConstants(const ShaderBinding& binding, Program* program) {
  for (const auto& [name, c] : binding.constants) {
    const char* n = name.c_str();
    switch (c.kind) {
      case kConstantFloat: program->SetFloat(n, c.float_value); break;
      case kConstantInt: program->SetInt(n, c.int_value); break;
      case kConstantBool: program->SetBool(n, c.bool_value); break;
      case kConstantVector: program->SetVector(n, c.vector); break;
      case kConstantMatrix: program->SetMatrix(n, &c.matrix); break;
      case kConstantMatrixSemantic: {
        const Matrix4 m = ShaderBinding::SemanticMatrix(c.semantic);
        program->SetMatrix(n, &m);
        break;
      }
      case kConstantTexture:
        if constexpr (requires { program->SetSamplerTexture(n, c.texture, c.int_value); })
          program->SetSamplerTexture(n, c.texture, c.int_value);
        else if constexpr (requires { program->SetTexture(n, c.texture, c.int_value); })
          program->SetTexture(n, c.texture, c.int_value);
        break;  // vertex shaders take no textures
    }
  }
}

}  // namespace

void ShaderBinding::Apply() {
  if (vertex_shader != nullptr) {
    vertex_shader->SetDefaults();
    Device->SetVertexShader(vertex_shader->shader);
    SendConstants(*this, vertex_shader);
  }
  if (pixel_shader != nullptr) {
    pixel_shader->SetDefaults();
    Device->SetPixelShader(pixel_shader->shader);
    SendConstants(*this, pixel_shader);
  }
  if (effect != nullptr) {
    SendConstants(*this, effect);
    effect->SetTechnique(technique.c_str());
  }
}

void ApplyShaderBindings(Mesh* mesh) {
  bool vertex_set = false, pixel_set = false;
  if (mesh->effect != nullptr) {
    // The passes bind their own programs; outside them the fixed-function pipeline.
    mesh->effect_binding.Apply();
  } else {
    if (mesh->vertex_shader != nullptr) {
      mesh->vertex_binding.Apply();
      vertex_set = mesh->vertex_binding.vertex_shader != nullptr;
    }
    if (mesh->pixel_shader != nullptr) {
      mesh->pixel_binding.Apply();
      pixel_set = mesh->pixel_binding.pixel_shader != nullptr;
    }
  }
  if (!vertex_set) Device->SetVertexShader(nullptr);
  if (!pixel_set) Device->SetPixelShader(nullptr);
}

void BindSamplerTextures(Mesh* mesh, Surface* surface) {
  if (mesh->effect == nullptr && mesh->pixel_shader == nullptr) return;
  for (std::size_t i = 0; i < mesh->sampler_names.size(); ++i) {
    const std::string& name = mesh->sampler_names[i];
    if (name.empty()) continue;
    const TextureLayer& layer = surface->layers[i];
    if (mesh->effect != nullptr)
      mesh->effect->SetTexture(name.c_str(), layer.texture, layer.frame);
    else
      mesh->pixel_shader->SetSamplerTexture(name.c_str(), layer.texture, layer.frame);
  }
}

bool DrawWithEffect(Mesh* mesh, Surface* surface, const Matrix4& world) {
  const Vector3 scale = mesh->TotalScale();
  return ForEachEffectPass(mesh->effect, [&] { surface->Render(world, scale, true, false, true); });
}

}  // namespace pelm
