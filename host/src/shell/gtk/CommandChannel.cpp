#include "shell/gtk/CommandChannel.h"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <exception>
#include <random>
#include <string>

#include "channel/CommandRouter.h"

namespace yanhai::gtk {
namespace {

constexpr char kHandlerName[] = "yanhai";

// Called with the channel's key (see sender_key): only this script, which runs in the top frame
// alone, knows it.
constexpr std::string_view kGlue = R"JS(((key) => {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.yanhai;
  if (!handler || window.yanhai) return;
  const post = handler.postMessage.bind(handler);
  const callbacks = new Map();
  let nextId = 1;
  const text = (value) =>
    typeof value === 'string' ? value : String((value && value.message) || value);
  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const callback = nextId++;
      const error = nextId++;
      const forget = () => { callbacks.delete(callback); callbacks.delete(error); };
      callbacks.set(callback, (payload) => { forget(); resolve(payload); });
      callbacks.set(error, (payload) => { forget(); reject(payload); });
      let wire;
      try {
        wire = JSON.stringify({ ...args, cmd, callback, error });
      } catch (e) {
        forget();
        reject(text(e));
        return;
      }
      post(key + wire).then((replyText) => {
        let reply = null;
        try { reply = JSON.parse(replyText); } catch (e) { /* answered below */ }
        const route = reply && callbacks.get(reply.id);
        if (route) {
          route(reply.payload);
        } else {
          forget();
          const why = reply && reply.payload;
          reject(typeof why === 'string' ? why : 'malformed reply from the host');
        }
      }, (e) => { forget(); reject(text(e)); });
    });
  }
  Object.defineProperty(window, 'yanhai', { value: Object.freeze({ invoke }), enumerable: true });
})
)JS";

// Owns the reply handle and the script context of one message. Both are main-thread objects:
// when the last owner lets go on a worker thread, the release is handed to the main thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, std::shared_ptr<bool> alive,
               std::thread::id main_thread)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        alive_(std::move(alive)),
        main_thread_(main_thread) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  ~PendingReply() {
    if (std::this_thread::get_id() == main_thread_) {
      release(reply_, context_);
      return;
    }
    auto* handles = new std::pair<WebKitScriptMessageReply*, JSCContext*>(reply_, context_);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* h = static_cast<std::pair<WebKitScriptMessageReply*, JSCContext*>*>(data);
          release(h->first, h->second);
          delete h;
          return G_SOURCE_REMOVE;
        },
        handles, nullptr);
  }

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Main thread only.
  void send(const std::string& reply_text) {
    if (!*alive_) return;
    JSCValue* value = jsc_value_new_string(context_, reply_text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  static void release(WebKitScriptMessageReply* reply, JSCContext* context) {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::shared_ptr<bool> alive_;
  std::thread::id main_thread_;
};

struct ReplyJob {
  std::shared_ptr<PendingReply> pending;
  std::string text;
};

void deliver(std::shared_ptr<PendingReply> pending, std::string reply_text) {
  if (pending->on_main_thread()) {
    pending->send(reply_text);
    return;
  }
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* job = static_cast<ReplyJob*>(data);
        job->pending->send(job->text);
        return G_SOURCE_REMOVE;
      },
      new ReplyJob{std::move(pending), std::move(reply_text)},
      [](gpointer data) { delete static_cast<ReplyJob*>(data); });
}

std::string refusal(std::string_view why) {
  return R"({"id":null,"ok":false,"payload":")" + std::string(why) + R"("})";
}

// WebKitGTK does not say which frame posted a message, and the handler is reachable from every
// frame. So the glue, injected into the top frame only, prefixes each message with a key made
// afresh for each channel; a message without it came from a subframe or from a script that
// bypassed the glue.
std::string sender_key() {
  std::random_device random;
  std::string key;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    key += part;
  }
  return key;
}

}  // namespace

CommandChannel::CommandChannel(WebKitWebView* view, CommandRouter& router, AddressPolicy policy)
    : view_(view),
      manager_(webkit_web_view_get_user_content_manager(view)),
      router_(router),
      policy_(std::move(policy)),
      main_thread_(std::this_thread::get_id()),
      alive_(std::make_shared<bool>(true)),
      key_(sender_key()) {
  g_object_ref(manager_);
  const std::string glue = std::string(kGlue) + "('" + key_ + "');\n";
  WebKitUserScript* script =
      webkit_user_script_new(glue.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager_, script);
  webkit_user_script_unref(script);
  // Connect before registering, so no message can arrive unheard.
  handler_id_ = g_signal_connect(manager_, "script-message-with-reply-received::yanhai",
                                 G_CALLBACK(&CommandChannel::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_, kHandlerName,
                                                                         nullptr);
}

CommandChannel::~CommandChannel() {
  *alive_ = false;
  g_signal_handler_disconnect(manager_, handler_id_);
  webkit_user_content_manager_unregister_script_message_handler(manager_, kHandlerName);
  g_object_unref(manager_);
}

std::string_view CommandChannel::glue_script() { return kGlue; }

int CommandChannel::on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, void* data) {
  auto* self = static_cast<CommandChannel*>(data);
  // Reply values must be made in the context the message came from.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value), self->alive_,
                                                self->main_thread_);
  const char* page = webkit_web_view_get_uri(self->view_);
  if (page == nullptr || !self->policy_.allows(page)) {
    deliver(std::move(pending), refusal("commands are accepted only from the app's own pages"));
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    deliver(std::move(pending), refusal("a command message must be a JSON text"));
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string wire(text);
  g_free(text);
  if (!wire.starts_with(self->key_)) {
    deliver(std::move(pending), refusal("commands are accepted only from the app's own pages"));
    return TRUE;
  }
  wire.erase(0, self->key_.size());
  try {
    self->router_.dispatch(wire, [pending](std::string reply_text) mutable {
      deliver(std::move(pending), std::move(reply_text));
    });
  } catch (...) {
    // The router answers every message itself; this only guards the GTK callback.
    deliver(std::move(pending), refusal("the host could not take the command"));
  }
  return TRUE;
}

}  // namespace yanhai::gtk
