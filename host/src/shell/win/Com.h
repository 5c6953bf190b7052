// The two COM helpers the WebView2 glue needs: an owning pointer and event handlers made from
// lambdas.
//
//   auto handler = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
//       IID_ICoreWebView2WebMessageReceivedEventHandler,
//       [](ICoreWebView2* view, ICoreWebView2WebMessageReceivedEventArgs* args) { ...; return S_OK;
//       });
#pragma once

#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace yanhai::win {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    reset();
    p_ = std::exchange(other.p_, nullptr);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Takes a new reference to p.
  static ComPtr share(T* p) {
    ComPtr out;
    out.p_ = p;
    if (p != nullptr) p->AddRef();
    return out;
  }

  void reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held first.
  T** put() {
    reset();
    return &p_;
  }

  // The interface `iid` of the same object, or an empty pointer.
  template <typename U>
  ComPtr<U> query(REFIID iid) const {
    ComPtr<U> out;
    if (p_ != nullptr) p_->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
    return out;
  }

 private:
  T* p_ = nullptr;
};

template <typename I, typename Invoke>
class Handler;

// One COM object implementing the single-method handler interface I with a function.
template <typename I, typename... Args>
class Handler<I, HRESULT (STDMETHODCALLTYPE I::*)(Args...)> final : public I {
 public:
  Handler(REFIID iid, std::function<HRESULT(Args...)> fn) : iid_(iid), fn_(std::move(fn)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(riid, iid_) || IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return fn_(args...);
    } catch (...) {
      return E_FAIL;  // nothing may unwind into the web view
    }
  }

 private:
  IID iid_;
  std::function<HRESULT(Args...)> fn_;
  std::atomic<ULONG> refs_{1};
};

template <typename I, typename F>
ComPtr<I> make_handler(REFIID iid, F&& fn) {
  using H = Handler<I, decltype(&I::Invoke)>;
  ComPtr<I> out;
  *out.put() = new H(iid, std::forward<F>(fn));
  return out;
}

}  // namespace yanhai::win
