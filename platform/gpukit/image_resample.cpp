#include "platform/gpukit/image_resample.h"

#include <algorithm>
#include <cmath>

#include "platform/gpukit/image.h"

namespace pgpukit {

namespace {

constexpr pgpu::DWORD kMirrorU = 0x10000, kMirrorV = 0x20000, kMirrorW = 0x40000;

struct Tap {
  std::uint32_t index;
  float weight;
};

std::uint32_t Address(long j, long n, bool mirror) {
  if (mirror) {
    const long m = ((j % (2 * n)) + 2 * n) % (2 * n);
    return static_cast<std::uint32_t>(m < n ? m : 2 * n - 1 - m);
  }
  return static_cast<std::uint32_t>(((j % n) + n) % n);
}

// For each destination index along one axis, the source texels it reads and their weights.
std::vector<std::vector<Tap>> TapsFor(std::uint32_t src, std::uint32_t dst, pgpu::DWORD type, bool mirror) {
  std::vector<std::vector<Tap>> taps(dst);
  const double scale = double(src) / double(dst);
  const long n = static_cast<long>(src);
  for (std::uint32_t i = 0; i < dst; ++i) {
    std::vector<Tap>& t = taps[i];
    const double centre = (i + 0.5) * scale - 0.5;
    switch (type) {
      case D3DX_FILTER_POINT: {
        const long j = std::min<long>(n - 1, static_cast<long>(std::floor((i + 0.5) * scale)));
        t.push_back({static_cast<std::uint32_t>(j), 1.0f});
        break;
      }
      case D3DX_FILTER_LINEAR: {
        const double j0 = std::floor(centre), f = centre - j0;
        t.push_back({Address(static_cast<long>(j0), n, mirror), static_cast<float>(1.0 - f)});
        t.push_back({Address(static_cast<long>(j0) + 1, n, mirror), static_cast<float>(f)});
        break;
      }
      case D3DX_FILTER_BOX: {
        const double lo = i * scale, hi = (i + 1) * scale;
        for (long j = static_cast<long>(std::floor(lo)); j < static_cast<long>(std::ceil(hi)); ++j) {
          const double overlap = std::min(hi, double(j + 1)) - std::max(lo, double(j));
          if (overlap > 0) t.push_back({static_cast<std::uint32_t>(std::min(j, n - 1)), static_cast<float>(overlap)});
        }
        break;
      }
      default: {  // triangle
        const double support = std::max(1.0, scale);
        for (long j = static_cast<long>(std::floor(centre - support)); j <= static_cast<long>(std::ceil(centre + support)); ++j) {
          const double w = 1.0 - std::fabs(j - centre) / support;
          if (w > 0) t.push_back({Address(j, n, mirror), static_cast<float>(w)});
        }
        break;
      }
    }
    float sum = 0;
    for (const Tap& tap : t) sum += tap.weight;
    for (Tap& tap : t) tap.weight /= sum;
  }
  return taps;
}

struct FloatVolume {
  std::uint32_t size[3] = {0, 0, 1};
  std::vector<float> v;  // a, r, g, b per texel
};

FloatVolume ToFloat(const ArgbVolume& in) {
  FloatVolume f;
  f.size[0] = in.width, f.size[1] = in.height, f.size[2] = in.depth;
  f.v.resize(in.pixels.size() * 4);
  for (std::size_t i = 0; i < in.pixels.size(); ++i)
    for (int c = 0; c < 4; ++c) f.v[i * 4 + c] = static_cast<float>((in.pixels[i] >> (24 - 8 * c)) & 0xFF);
  return f;
}

ArgbVolume FromFloat(const FloatVolume& f) {
  ArgbVolume out;
  out.width = f.size[0], out.height = f.size[1], out.depth = f.size[2];
  out.pixels.resize(f.v.size() / 4);
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    std::uint32_t p = 0;
    for (int c = 0; c < 4; ++c) {
      const float x = std::clamp(f.v[i * 4 + c], 0.0f, 255.0f);
      p |= static_cast<std::uint32_t>(x + 0.5f) << (24 - 8 * c);
    }
    out.pixels[i] = p;
  }
  return out;
}

// The volume seen along one axis is [outer][n][inner]: inner the texels below the axis
// (contiguous), outer those above. Each destination index adds its taps' whole inner runs.
FloatVolume ResampleAxis(const FloatVolume& in, int axis, std::uint32_t dst, pgpu::DWORD type, bool mirror) {
  FloatVolume out = in;
  out.size[axis] = dst;
  out.v.assign(std::size_t{out.size[0]} * out.size[1] * out.size[2] * 4, 0.0f);
  const std::vector<std::vector<Tap>> taps = TapsFor(in.size[axis], dst, type, mirror);
  std::size_t inner = 4, outer = 1;
  for (int k = 0; k < axis; ++k) inner *= in.size[k];
  for (int k = axis + 1; k < 3; ++k) outer *= in.size[k];
  const std::size_t n = in.size[axis];
  for (std::size_t o = 0; o < outer; ++o) {
    const float* src = &in.v[o * n * inner];
    float* dst_run = &out.v[o * dst * inner];
    for (std::uint32_t i = 0; i < dst; ++i, dst_run += inner) {
      for (const Tap& tap : taps[i]) {
        const float* s = src + tap.index * inner;
        const float w = tap.weight;
        for (std::size_t e = 0; e < inner; ++e) dst_run[e] += s[e] * w;
      }
    }
  }
  return out;
}

// The box filter halving every axis that is above 1, in integers: the rounded mean of the 2,
// 4 or 8 texels below each one.
bool HalveByBox(const ArgbVolume& in, ArgbVolume* out) {
  const std::uint32_t size[3] = {in.width, in.height, in.depth};
  std::uint32_t half[3], step[3];
  for (int k = 0; k < 3; ++k) {
    if (size[k] > 1 && size[k] % 2 != 0) return false;
    half[k] = std::max(1u, size[k] / 2);
    step[k] = size[k] > 1 ? 2 : 1;
  }
  const std::uint32_t count = step[0] * step[1] * step[2];
  out->width = half[0], out->height = half[1], out->depth = half[2];
  out->pixels.assign(std::size_t{half[0]} * half[1] * half[2], 0);
  std::size_t at = 0;
  for (std::uint32_t z = 0; z < half[2]; ++z)
    for (std::uint32_t y = 0; y < half[1]; ++y)
      for (std::uint32_t x = 0; x < half[0]; ++x) {
        std::uint32_t sum[4] = {0, 0, 0, 0};
        for (std::uint32_t dz = 0; dz < step[2]; ++dz)
          for (std::uint32_t dy = 0; dy < step[1]; ++dy)
            for (std::uint32_t dx = 0; dx < step[0]; ++dx) {
              const std::uint32_t p = in.pixels[(std::size_t{z * step[2] + dz} * in.height + y * step[1] + dy) * in.width +
                                                x * step[0] + dx];
              for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
            }
        std::uint32_t p = 0;
        for (int c = 0; c < 4; ++c) p |= ((sum[c] + count / 2) / count) << (8 * c);
        out->pixels[at++] = p;
      }
  return true;
}

ArgbVolume CopyWithoutScaling(const ArgbVolume& in, std::uint32_t w, std::uint32_t h, std::uint32_t d) {
  ArgbVolume out{w, h, d, std::vector<std::uint32_t>(std::size_t{w} * h * d, 0)};
  for (std::uint32_t z = 0; z < std::min(d, in.depth); ++z)
    for (std::uint32_t y = 0; y < std::min(h, in.height); ++y)
      std::copy_n(&in.pixels[(std::size_t{z} * in.height + y) * in.width], std::min(w, in.width),
                  &out.pixels[(std::size_t{z} * h + y) * w]);
  return out;
}

}  // namespace

ArgbVolume Resample(const ArgbVolume& source, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                    pgpu::DWORD filter) {
  if (width == source.width && height == source.height && depth == source.depth) return source;
  const pgpu::DWORD type = filter & 0xFF;
  if (type == D3DX_FILTER_NONE) return CopyWithoutScaling(source, width, height, depth);
  FloatVolume f = ToFloat(source);
  const std::uint32_t target[3] = {width, height, depth};
  const bool mirror[3] = {(filter & kMirrorU) != 0, (filter & kMirrorV) != 0, (filter & kMirrorW) != 0};
  for (int axis = 0; axis < 3; ++axis)
    if (f.size[axis] != target[axis]) f = ResampleAxis(f, axis, target[axis], type, mirror[axis]);
  return FromFloat(f);
}

ArgbVolume NextMipLevel(const ArgbVolume& level, pgpu::DWORD filter) {
  if ((filter & 0xFF) == D3DX_FILTER_NONE) filter = (filter & ~0xFFu) | D3DX_FILTER_POINT;
  ArgbVolume halved;
  if ((filter & 0xFF) == D3DX_FILTER_BOX && HalveByBox(level, &halved)) return halved;
  return Resample(level, std::max(1u, level.width / 2), std::max(1u, level.height / 2),
                  std::max(1u, level.depth / 2), filter);
}

}  // namespace pgpukit
