#include "platform/gpu/device.h"

namespace pgpu {

DWORD Object::AddRef() {
  if (owner_) return owner_->AddRef();
  if (refs_++ == 0) OnFirstRef();
  return refs_;
}

DWORD Object::Release() {
  if (owner_) return owner_->Release();
  if (refs_ == 0) return 0;
  if (--refs_ > 0) return refs_;
  if (binds_ == 0) {
    delete this;
    return 0;
  }
  // Still bound: the device lets it go when the binding changes. This may end the object.
  OnLastRelease();
  return 0;
}

void Object::Bind() {
  if (owner_) {
    owner_->Bind();
    return;
  }
  ++binds_;
}

void Object::Unbind() {
  if (owner_) {
    owner_->Unbind();
    return;
  }
  if (binds_ > 0) --binds_;
  DieIfUnused();
}

void Object::DieIfUnused() {
  if (refs_ == 0 && binds_ == 0) delete this;
}

Resource::Resource(Device* device) : device_(device) { device_->AddRef(); }

Resource::~Resource() {
  if (holds_device_) device_->Release();
}

void Resource::OnFirstRef() {
  if (holds_device_) return;
  holds_device_ = true;
  device_->AddRef();
}

void Resource::MakeDeviceOwned() {
  refs_ = 0;
  binds_ = 1;
  holds_device_ = false;
  device_->Release();
}

void Resource::OnLastRelease() {
  if (!holds_device_) return;
  holds_device_ = false;
  device_->Release();
}

}  // namespace pgpu
