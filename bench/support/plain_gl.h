// The plain OpenGL 3.3 program the engine is measured against: the engine's unit cube in one
// vertex and one index buffer, lit per vertex by one point light, as a program without the
// engine would draw it. Needs a current GL 3.3 core context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace plain_gl {

// Uploads the cube spanning -1..1 (24 vertices of position and normal, 36 indices, faces
// clockwise from outside as the engine's are) and leaves its vertex array bound.
inline void BindCube() {
  std::vector<float> vertices;
  std::vector<std::uint16_t> indices;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      float n[3] = {0, 0, 0};
      n[axis] = static_cast<float>(sign);
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      float corners[4][3];
      const float us[4] = {-1, -1, 1, 1}, vs[4] = {-1, 1, 1, -1};
      for (int c = 0; c < 4; ++c) {
        corners[c][axis] = n[axis];
        corners[c][u] = us[c];
        corners[c][v] = vs[c];
      }
      // Clockwise on a left-handed screen: (c1 - c0) x (c2 - c0) points along the normal.
      float a[3], b[3];
      for (int k = 0; k < 3; ++k) a[k] = corners[1][k] - corners[0][k], b[k] = corners[2][k] - corners[0][k];
      const float cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      if (cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] < 0) std::swap(corners[1], corners[3]);
      const auto base = static_cast<std::uint16_t>(vertices.size() / 6);
      for (auto& c : corners) vertices.insert(vertices.end(), {c[0], c[1], c[2], n[0], n[1], n[2]});
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + k));
    }
  }
  GLuint vao = 0, buffers[2] = {};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
}

// Links the lit program and puts it in use. Its uniforms: "world" and "view_projection"
// (column-major 4x4), "light" (position xyz, range w).
inline GLuint UseLitProgram() {
  const char* vs = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 world;
uniform mat4 view_projection;
uniform vec4 light;  // xyz, range
out vec4 color;
void main() {
  vec4 p = world * vec4(position, 1.0);
  gl_Position = view_projection * p;
  vec3 n = normalize(mat3(world) * normal);
  vec3 to_light = light.xyz - p.xyz;
  float d = length(to_light);
  float lit = d > light.w ? 0.0 : max(dot(n, to_light / d), 0.0);
  color = vec4(clamp(vec3(0.3) + vec3(lit), 0.0, 1.0), 1.0);
})";
  const char* fs = R"(#version 330 core
in vec4 color;
out vec4 pixel;
void main() { pixel = color; })";
  const GLuint program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    glAttachShader(program, s);
  }
  glLinkProgram(program);
  glUseProgram(program);
  return program;
}

}  // namespace plain_gl
