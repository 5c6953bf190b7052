// Owners for the GLib, GTK and WebKit handles the shell holds: a unique_ptr whose deleter drops
// the reference or frees the memory, so no path can skip the release.
//
//   GObjectPtr<WebKitSettings> settings(webkit_settings_new());
//   Owned<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new(...));
//
// The named deleters are defined out of line, so headers can hold owners without GLib.
#pragma once

#include <memory>

typedef struct _GError GError;
typedef struct _GUri GUri;

namespace yanhai::gtk {

struct GObjectUnref {
  void operator()(void* object) const noexcept;
};
struct GErrorFree {
  void operator()(GError* error) const noexcept;
};
struct GFree {
  void operator()(void* memory) const noexcept;
};
struct GUriUnref {
  void operator()(GUri* uri) const noexcept;
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharPtr = std::unique_ptr<char, GFree>;
using GUriPtr = std::unique_ptr<GUri, GUriUnref>;

// A handle released by its own function (webkit_user_script_unref, g_bytes_unref, …).
template <auto Release>
struct ReleaseWith {
  template <class T>
  void operator()(T* handle) const noexcept {
    Release(handle);
  }
};
template <class T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<Release>>;

// For C functions that hand out a new handle through a T** argument:
//   GErrorPtr error;  g_uri_parse(text, flags, OutPtr(error));
template <class Owner>
class OutPtr {
 public:
  explicit OutPtr(Owner& owner) : owner_(owner) {}
  OutPtr(const OutPtr&) = delete;
  OutPtr& operator=(const OutPtr&) = delete;
  ~OutPtr() { owner_.reset(raw_); }
  operator typename Owner::pointer *() { return &raw_; }

 private:
  Owner& owner_;
  typename Owner::pointer raw_ = nullptr;
};

}  // namespace yanhai::gtk
