// The app-local origin: a custom URI scheme whose every request the host answers from the
// embedded page files through the AssetServer.
#pragma once

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace yanhai {

class AssetServer;

namespace gtk {

class AppScheme {
 public:
  // Registers the scheme of origin (e.g. "app" of "app://localhost") on the context, as a
  // secure and CORS-enabled scheme. The server must outlive the context.
  static void register_on(WebKitWebContext* context, const std::string& origin,
                          const AssetServer& server);

 private:
  static void handle(WebKitURISchemeRequest* request, void* server);
};

}  // namespace gtk
}  // namespace yanhai
