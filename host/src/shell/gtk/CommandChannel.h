// The page-to-host command channel of one web view.
//
// At document start the top frame gets a script that defines window.yanhai.invoke(cmd, args).
// Only messages that script posts are routed: subframes, and other origins, get a refusal.
// Each call posts one wire message, the JSON text {cmd, callback, error, ...args}, through the
// script message handler "yanhai" with a reply; the host routes it through the CommandRouter and
// answers with the router's reply text {id, ok, payload}, which the script routes to the one-shot
// callback named by id. Texts travel both ways, never script objects: a large result costs far
// less as one string than as a tree of values built on the main thread.
//
// Messages arrive on the main thread; bridge commands reply from a worker thread, and their
// replies are handed back to the main thread before they reach the page.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "shell/common/AddressPolicy.h"
#include "shell/gtk/Owned.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _JSCValue JSCValue;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;

namespace yanhai {

class CommandRouter;

namespace gtk {

class CommandChannel {
 public:
  // Installs the script and the message handler on the view's content manager; call it before
  // the view loads its first page. Only pages the policy allows may send commands.
  CommandChannel(WebKitWebView* view, const CommandRouter& router, AddressPolicy policy);
  ~CommandChannel();
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

 private:
  static int on_message(WebKitUserContentManager* manager, JSCValue* value,
                        WebKitScriptMessageReply* reply, void* self);

  WebKitWebView* view_;
  GObjectPtr<WebKitUserContentManager> manager_;
  const CommandRouter& router_;
  AddressPolicy policy_;
  unsigned long handler_id_ = 0;
  std::thread::id main_thread_;
  // Cleared when the channel goes, so late replies from workers are dropped, not delivered.
  std::shared_ptr<bool> alive_;
  // Prefixed to every message by the top frame's glue (channel_glue.js), and by nothing else.
  std::string key_;
};

}  // namespace gtk
}  // namespace yanhai
