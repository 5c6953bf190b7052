// What the runtime does on its own and tells the shell by its events: resource requests,
// navigations and their documents, messages from the page, the ends of its processes.
#include <filesystem>
#include <fstream>

#include "Double.h"

namespace webview2_double {

// ---- resource requests -----------------------------------------------------------------------

namespace {

std::string read_all(IStream* stream) {
  std::string body;
  if (stream == nullptr) return body;
  LARGE_INTEGER zero{};
  stream->lpVtbl->Seek(stream, zero, STREAM_SEEK_SET, nullptr);
  char buffer[65536];
  ULONG got = 0;
  while (SUCCEEDED(stream->lpVtbl->Read(stream, buffer, sizeof buffer, &got)) && got > 0) {
    body.append(buffer, got);
  }
  return body;
}

bool filtered(const View* view, const std::string& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  for (const Filter& f : view->filters) {
    if ((f.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || f.context == context) &&
        wildcard_match(f.pattern.c_str(), uri.c_str())) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Asks the shell for `uri` as the runtime does for a filtered address; notes the answer and
// returns its status (0: not answered by the shell).
int fetch(const std::string& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
          const std::string& save) {
  View* view = state.view;
  if (!filtered(view, uri, context)) {
    note("unfiltered " + uri);
    return 0;
  }
  ResourceArgs* args = new_resource_args(new_request(uri), context);
  raise<ICoreWebView2WebResourceRequestedEventHandler>(
      view->resources, reinterpret_cast<ICoreWebView2*>(view),
      reinterpret_cast<ICoreWebView2WebResourceRequestedEventArgs*>(args));
  Response* r = args->response;
  if (r == nullptr) {
    note("response " + uri + " none");
    return 0;
  }
  std::string body = read_all(r->content);
  std::string headers = r->headers;
  for (std::size_t at = headers.find("\r\n"); at != std::string::npos; at = headers.find("\r\n")) {
    headers.replace(at, 2, "|");
  }
  note("response " + uri + " status=" + std::to_string(r->status) + " reason=" + r->reason +
       " bytes=" + std::to_string(body.size()) + " headers=" + headers);
  if (!save.empty() && !state.out_folder.empty()) {
    std::ofstream(std::filesystem::path(widen(state.out_folder + "\\" + save)), std::ios::binary)
        << body;
  }
  return r->status;
}

// ---- navigation and documents ------------------------------------------------------------------

// The runtime's navigation: NavigationStarting, then (not cancelled) the document's request,
// then a new document into which the scripts that are ready by now are run, then, once its
// content has loaded, NavigationCompleted.
void navigate_to(std::string uri, bool user) {
  View* view = state.view;
  if (view == nullptr || view->closed) return;
  NavigationArgs* args = new_navigation_args(uri, user);
  raise<ICoreWebView2NavigationStartingEventHandler>(
      view->navigation, reinterpret_cast<ICoreWebView2*>(view),
      reinterpret_cast<ICoreWebView2NavigationStartingEventArgs*>(args));
  note("navigation-starting " + uri + (args->cancel ? " cancelled" : ""));
  if (args->cancel) {
    complete_navigation(view, FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    return;
  }
  view->address = uri;
  if (state.render_launch_fails) {
    // The page's process does not start: the navigation ends in the runtime's error page.
    view->document.alive = false;
    note("process ended: render (launch-failed)");
    complete_navigation(view, FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR);
    process_fails(view, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                  COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED);
    return;
  }
  int status = fetch(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, "");
  Document& d = view->document;
  d = Document{};
  d.number = ++state.documents;
  d.uri = uri;
  d.token = random_token();
  d.alive = true;
  d.glue = !view->key.empty();
  note("document " + std::to_string(d.number) + " " + uri + " status=" + std::to_string(status) +
       " scripts=" + std::to_string(view->scripts.size()) +
       (d.glue ? " with-glue" : " without-glue"));
  complete_navigation(view, status >= 200 && status < 300 ? TRUE : FALSE,
                      status == 0 ? COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED
                                  : COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
}

// What the page receives from PostWebMessageAsString, handled as the glue would: a reply
// settles the post it names, in the document it names, or nothing.
void deliver_to_page(const std::string& text) {
  Document& d = state.view->document;
  if (!d.alive) {
    note("lost " + text);
    return;
  }
  const std::string mark = d.token + " ";
  if (text.compare(0, mark.size(), mark) != 0) {
    std::size_t space = text.find(' ');
    note((space == 32 ? "ignored, another document's: " : "ignored ") + text);
    return;
  }
  std::string rest = text.substr(mark.size());
  std::size_t space = rest.find(' ');
  std::string sequence = rest.substr(0, space);
  if (space == std::string::npos || d.waiting.erase(sequence) == 0) {
    note("unmatched " + text);
    return;
  }
  note("settled doc=" + std::to_string(d.number) + " post=" + sequence + " " +
       rest.substr(space + 1));
}

void page_posts(const std::string& source, const std::string& text, Collection* objects) {
  View* view = state.view;
  MessageArgs* args = new_message_args(source, text, objects);
  later([view, args] {
    raise<ICoreWebView2WebMessageReceivedEventHandler>(
        view->messages, reinterpret_cast<ICoreWebView2*>(view),
        reinterpret_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args));
  });
}

// The glue's message for a wire text: the document's mark, the post's number, the key, the wire.
std::string glue_message(const std::string& wire) {
  Document& d = state.view->document;
  std::string sequence = std::to_string(d.next_sequence++);
  d.waiting.insert(sequence);
  note("posted doc=" + std::to_string(d.number) + " post=" + sequence + " " + wire);
  return d.token + " " + sequence + " " + state.view->key + wire;
}

namespace {

const char* failure_name(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      return "browser";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      return "render";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      return "unresponsive";
    default:
      return "other";
  }
}

}  // namespace

// Raises ProcessFailed later, as the runtime does once it has seen the process go.
void process_fails(View* view, COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                   COREWEBVIEW2_PROCESS_FAILED_REASON reason) {
  later([view, kind, reason] {
    if (view->closed && kind != COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) return;
    FailureArgs* args = new_failure_args(kind, reason);
    note(std::string("process-failed event ") + failure_name(kind));
    raise<ICoreWebView2ProcessFailedEventHandler>(
        view->failures, reinterpret_cast<ICoreWebView2*>(view),
        reinterpret_cast<ICoreWebView2ProcessFailedEventArgs*>(args));
  });
}

// NavigationCompleted.
void complete_navigation(View* view, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  CompletedArgs* a = new_completed_args(success, status);
  // After the content: the page's own scripts have run by then.
  later_after(50, [view, a] {
    if (view->closed) return;
    note(std::string("navigation-completed ") + (a->success ? "ok" : "failed"));
    raise<ICoreWebView2NavigationCompletedEventHandler>(
        view->completions, reinterpret_cast<ICoreWebView2*>(view),
        reinterpret_cast<ICoreWebView2NavigationCompletedEventArgs*>(a));
  });
}

}  // namespace webview2_double
