// A three-bone arm written with the B3D writer, and the place of its vertices at any time
// computed here from the same description in double precision: quaternion slerp and vector
// lerp between keys, parent-first chaining of rotations and positions, and each vertex carried
// from its bone's rest place to its posed place.
//
// Rotations are given as the engine applies them (a unit quaternion q turns v into q v q*);
// the file holds the conjugate, as the B3D reader's tests establish.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "b3dwriter.h"

namespace skeletal_test {

struct Vec {
  double x = 0, y = 0, z = 0;
};
struct Quat {
  double x = 0, y = 0, z = 0, w = 1;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }

inline Quat Mul(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Quat Conj(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }
inline Vec Rotate(Quat q, Vec v) {
  Quat r = Mul(Mul(q, Quat{v.x, v.y, v.z, 0}), Conj(q));
  return {r.x, r.y, r.z};
}
// About a unit axis, by degrees.
inline Quat AxisAngle(Vec axis, double degrees) {
  const double h = degrees * M_PI / 360.0;
  return {axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h)};
}
inline Quat Slerp(Quat a, Quat b, double t) {
  double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) {
    d = -d;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  double wa = 1 - t, wb = t;
  if (d < 1 - 1e-12) {
    const double angle = std::acos(d);
    wa = std::sin((1 - t) * angle) / std::sin(angle);
    wb = std::sin(t * angle) / std::sin(angle);
  }
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

struct ArmKey {
  int frame = 0;
  std::optional<Vec> position;
  std::optional<Quat> rotation;
};

struct ArmBone {
  std::string name;
  int parent = -1;  // index into the bones, parents first
  Vec rest_position;
  Quat rest_rotation;
  std::vector<ArmKey> keys;
  std::vector<int> vertices;  // weighted to this bone
};

struct Pose {
  Vec position;
  Quat rotation;
};

class Arm {
 public:
  std::vector<ArmBone> bones;
  std::vector<Vec> vertices;
  int first_frame = 0, last_frame = 20;
  float fps = 10;

  // Shoulder at the origin, elbow 2 up, wrist 2 further; a ring of four vertices at heights 0,
  // 2, 4 and 6. The shoulder is keyed in position and rotation, the elbow in rotation only
  // (with a rest turn of its own), the wrist not at all.
  static Arm Standard() {
    Arm a;
    for (int level = 0; level < 4; ++level)
      for (Vec c : {Vec{-0.5, 0, -0.5}, Vec{0.5, 0, -0.5}, Vec{0.5, 0, 0.5}, Vec{-0.5, 0, 0.5}})
        a.vertices.push_back(Vec{c.x, 2.0 * level, c.z});
    ArmBone shoulder{"Shoulder", -1, {0, 0, 0}, {}, {}, {0, 1, 2, 3}};
    shoulder.keys = {{0, Vec{0, 0, 0}, AxisAngle({0, 0, 1}, 0)},
                     {10, Vec{1, 0.5, 0}, AxisAngle({0, 0, 1}, 30)},
                     {20, Vec{2, 0, 0}, AxisAngle({0, 0, 1}, 60)}};
    ArmBone elbow{"Elbow", 0, {0, 2, 0}, AxisAngle({1, 0, 0}, 20), {}, {4, 5, 6, 7}};
    elbow.keys = {{0, std::nullopt, AxisAngle({1, 0, 0}, 20)}, {20, std::nullopt, AxisAngle({0, 1, 0}, 90)}};
    ArmBone wrist{"Wrist", 1, {0, 2, 0}, AxisAngle({0, 0, 1}, -15), {}, {8, 9, 10, 11, 12, 13, 14, 15}};
    a.bones = {shoulder, elbow, wrist};
    return a;
  }

  b3dw::Scene Scene(int version = 1) const {
    b3dw::Scene scene;
    scene.version = version;
    b3dw::Mesh mesh;
    mesh.flags = b3dw::Mesh::kNormals;
    for (const Vec& v : vertices) {
      b3dw::Vertex out;
      out.position = {float(v.x), float(v.y), float(v.z)};
      out.normal = {float(v.x), 0, float(v.z)};
      mesh.vertices.push_back(out);
    }
    b3dw::TriangleSet sides;
    for (int level = 0; level < 3; ++level)
      for (int c = 0; c < 4; ++c) {
        int p = level * 4 + c, q = level * 4 + (c + 1) % 4;
        sides.triangles.push_back({p, p + 4, q + 4});
        sides.triangles.push_back({p, q + 4, q});
      }
    mesh.tri_sets.push_back(sides);

    std::vector<b3dw::Node> nodes;
    for (const ArmBone& b : bones) {
      b3dw::Node n;
      n.name = b.name;
      n.position = {float(b.rest_position.x), float(b.rest_position.y), float(b.rest_position.z)};
      n.rotation = FileRotation(b.rest_rotation);
      std::vector<std::pair<int, float>> weights;
      for (int v : b.vertices) weights.emplace_back(v, 1.0f);
      n.bone = weights;
      b3dw::Keys positions{.flags = b3dw::Keys::kPosition, .keys = {}};
      b3dw::Keys rotations{.flags = b3dw::Keys::kRotation, .keys = {}};
      for (const ArmKey& k : b.keys) {
        if (k.position) positions.keys.push_back(b3dw::Key{.frame = k.frame,
                                                           .position = {float(k.position->x), float(k.position->y),
                                                                        float(k.position->z)}});
        if (k.rotation) rotations.keys.push_back(b3dw::Key{.frame = k.frame, .rotation = FileRotation(*k.rotation)});
      }
      if (!positions.keys.empty()) n.keys.push_back(positions);
      if (!rotations.keys.empty()) n.keys.push_back(rotations);
      nodes.push_back(n);
    }
    // Nest the chain: each bone below its parent.
    for (int i = static_cast<int>(bones.size()) - 1; i > 0; --i)
      nodes[static_cast<std::size_t>(bones[static_cast<std::size_t>(i)].parent)].children.push_back(nodes[static_cast<std::size_t>(i)]);

    b3dw::Node arm;
    arm.name = "Arm";
    arm.mesh = mesh;
    b3dw::Anim anim{.flags = 0, .frames = last_frame - first_frame + 1, .fps = fps, .sequences = {}};
    if (version == 2) anim.sequences = {{first_frame, last_frame, fps}};
    arm.anim = anim;
    arm.children.push_back(nodes[0]);
    scene.roots.push_back(arm);
    return scene;
  }

  static std::array<float, 4> FileRotation(Quat q) {
    Quat c = Conj(q);
    return {float(c.w), float(c.x), float(c.y), float(c.z)};
  }

  // A bone's local pose at `frame` (fractional): each channel between the keys that carry it,
  // held at the ends; the rest pose where no key carries it.
  Pose LocalPose(const ArmBone& b, double frame) const {
    Pose p{b.rest_position, b.rest_rotation};
    auto channel = [&](auto member, auto lerp, auto& out) {
      const ArmKey* before = nullptr;
      for (const ArmKey& k : b.keys) {
        if (!(k.*member)) continue;
        if (k.frame > frame) {
          if (before == nullptr) {
            out = *(k.*member);
          } else {
            const double u = (frame - before->frame) / double(k.frame - before->frame);
            out = lerp(*(before->*member), *(k.*member), u);
          }
          return;
        }
        before = &k;
      }
      if (before != nullptr) out = *(before->*member);
    };
    channel(&ArmKey::position, [](Vec a, Vec c, double u) { return a + (c - a) * u; }, p.position);
    channel(&ArmKey::rotation, [](Quat a, Quat c, double u) { return Slerp(a, c, u); }, p.rotation);
    return p;
  }

  // World poses of every bone, parents first, from local poses.
  std::vector<Pose> Chain(const std::vector<Pose>& local) const {
    std::vector<Pose> world(local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
      const int parent = bones[i].parent;
      if (parent < 0) {
        world[i] = local[i];
      } else {
        const Pose& p = world[static_cast<std::size_t>(parent)];
        world[i].position = p.position + Rotate(p.rotation, local[i].position);
        world[i].rotation = Mul(p.rotation, local[i].rotation);
      }
    }
    return world;
  }

  std::vector<Pose> LocalPoses(double frame) const {
    std::vector<Pose> local;
    for (const ArmBone& b : bones) local.push_back(LocalPose(b, frame));
    return local;
  }

  // Where each vertex lies at `frame`, in model space.
  std::vector<Vec> Posed(double frame) const { return PosedFrom(LocalPoses(frame)); }

  // Where each vertex lies with the bones at these local poses.
  std::vector<Vec> PosedFrom(const std::vector<Pose>& local) const {
    std::vector<Pose> rest_local;
    for (const ArmBone& b : bones) rest_local.push_back(Pose{b.rest_position, b.rest_rotation});
    const std::vector<Pose> rest = Chain(rest_local), posed = Chain(local);
    std::vector<Vec> out = vertices;
    for (std::size_t i = 0; i < bones.size(); ++i)
      for (int v : bones[i].vertices) {
        const Vec in_bone = Rotate(Conj(rest[i].rotation), vertices[static_cast<std::size_t>(v)] - rest[i].position);
        out[static_cast<std::size_t>(v)] = posed[i].position + Rotate(posed[i].rotation, in_bone);
      }
    return out;
  }
};

}  // namespace skeletal_test
