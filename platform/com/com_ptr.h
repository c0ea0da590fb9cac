#pragma once
// C++ owners for the runtime's values, for code inside the libraries and
// programs (never across a boundary): an interface reference, a BSTR and a
// VARIANT, each released when it goes out of scope.
#include "platform/com/bstr.h"
#include "platform/com/com_interfaces.h"
#include "platform/com/variant.h"

#include <string_view>
#include <utility>

namespace quillory::com {

template <typename T> class ComPtr {
public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held and returns where to store.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  // Queries another interface of the same object.
  template <typename U> HRESULT As(REFIID riid, ComPtr<U>* other) const {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(riid, other->put_void());
  }

private:
  T* p_ = nullptr;
};

class Bstr {
public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text)
      : b_(qySysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
  ~Bstr() { qySysFreeString(b_); }

  BSTR get() const { return b_; }
  BSTR* put() {
    qySysFreeString(std::exchange(b_, nullptr));
    return &b_;
  }
  std::u16string_view view() const { return {b_ ? b_ : u"", qySysStringLen(b_)}; }

private:
  BSTR b_ = nullptr;
};

class Variant {
public:
  Variant() { qyVariantInit(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { qyVariantClear(&v_); }

  VARIANT* get() { return &v_; }
  const VARIANT* get() const { return &v_; }
  VARIANT* operator->() { return &v_; }
  const VARIANT* operator->() const { return &v_; }

private:
  VARIANT v_;
};

} // namespace quillory::com
