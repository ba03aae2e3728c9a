// Textures, surfaces and buffers: locks, copies, targets, and what draws read from them.
#include "gpu_fixture.h"

namespace pgpu::testing {
namespace {

using ResourceTest = DeviceTest;

}  // namespace
}  // namespace pgpu::testing
