/*
 * Answers page requests on the app's own URI scheme from the asset server. register_on ties the
 * scheme to handle, which asks the server for a response and rebuilds it as a WebKit one: body to
 * bytes, bytes to stream, then status and headers. A request is finished once, with either that
 * response or an error.
 */
#include "shell/gtk/AppScheme.h"

#include <libsoup/soup.h>
#include <strings.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

#include "assets/AssetServer.h"
#include "shell/gtk/Owned.h"

namespace yanhai::gtk {
namespace {

using BytesPtr = Owned<GBytes, g_bytes_unref>;

// Hands the body to GLib without copying it.
BytesPtr take_bytes(std::string body) {
  // The string moves to the heap before its address is taken, because a short text is usually
  // stored inside the string object itself. The bytes then own it, and the callback deletes it
  // once their last reference is gone.
  auto owned = std::make_unique<std::string>(std::move(body));
  const auto* data = owned->data();
  const auto size = owned->size();
  return BytesPtr(g_bytes_new_with_free_func(
      data, size, [](gpointer text) { delete static_cast<std::string*>(text); }, owned.release()));
}

void fail(WebKitURISchemeRequest* request, const char* why) {
  const GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "%s", why));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

}  // namespace

void AppScheme::register_on(WebKitWebContext* context, const std::string& origin,
                            const AssetServer& server) {
  std::string scheme = origin.substr(0, origin.find(':'));
  // The server is passed without a destroy callback, so it stays the caller's. The const_cast only
  // satisfies the void pointer; handle reads it as const again.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &AppScheme::handle,
                                         const_cast<AssetServer*>(&server), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void AppScheme::handle(WebKitURISchemeRequest* request, void* data) {
  const auto& server = *static_cast<const AssetServer*>(data);
  HttpResponse response;
  try {
    // No exception may unwind into WebKit's C code, so each one ends as a failed request.
    response = server.serve(webkit_uri_scheme_request_get_uri(request));
  } catch (const std::exception& error) {
    return fail(request, error.what());
  } catch (...) {
    return fail(request, "the request could not be served");
  }
  // Taken now, because the next line moves the body away.
  const auto length = static_cast<gint64>(response.body.size());
  const BytesPtr bytes = take_bytes(std::move(response.body));
  const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  const GObjectPtr<WebKitURISchemeResponse> reply(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
  // set_http_headers replaces every header, so the content type travels among them too. The
  // response takes the headers over.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // Header names ignore case, so "content-type" has to match as well.
    if (strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(reply.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace yanhai::gtk
