/*
 * Carries commands from the page to the router and the replies back. The constructor injects the
 * glue script and registers the handler; on_message then checks the page's address, the value's
 * type and the key prefix before it dispatches. Refusals and results alike go through deliver,
 * which sends at once on the main thread and otherwise queues the send there. A PendingReply holds
 * what the answer needs, and the shared alive flag can still be read after the channel has gone.
 */
#include "shell/gtk/CommandChannel.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "channel/Call.h"
#include "channel/ChannelGlue.h"
#include "channel/CommandRouter.h"
#include "shell/gtk/Owned.h"

namespace yanhai::gtk {
namespace {

constexpr char kHandlerName[] = "yanhai";
// What the glue posts to: WebKit's handler of that name.
constexpr char kHandler[] =
    "window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.yanhai";

// Runs `task` once on the main loop, which also destroys it.
void run_on_main_loop(std::function<void()> task) {
  // The task outlives this call, so it lives on the heap. GLib calls the destroy function after
  // the source is removed, so whatever the task captured is released on the main loop too; the
  // PendingReply destructor relies on that.
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

using ReplyHandle = Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// Owns the reply handle and the script context of one message. Both are main-thread objects:
// when the last owner lets go on a worker thread, the release is handed to the main thread.
class PendingReply {
 public:
  // Takes its own references, because the signal only lends both objects and the reply may be sent
  // after the handler has returned.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, std::shared_ptr<bool> alive,
               std::thread::id main_thread)
      : handles_{ReplyHandle(webkit_script_message_reply_ref(reply)),
                 GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context)))},
        alive_(std::move(alive)),
        main_thread_(main_thread) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  ~PendingReply() {
    if (on_main_thread()) return;
    // The empty task exists only to carry the handles to the main loop and drop them there. They
    // sit in a shared_ptr because std::function needs a copyable callable.
    run_on_main_loop([handles = std::make_shared<Handles>(std::move(handles_))] {});
  }

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Main thread only.
  void send(const std::string& reply_text) {
    // Tested when the send runs, not when it was queued, since the channel may be destroyed in
    // between.
    if (!*alive_) return;
    GObjectPtr<JSCValue> value(jsc_value_new_string(handles_.context.get(), reply_text.c_str()));
    webkit_script_message_reply_return_value(handles_.reply.get(), value.get());
  }

 private:
  struct Handles {
    ReplyHandle reply;
    GObjectPtr<JSCContext> context;
  };

  Handles handles_;
  std::shared_ptr<bool> alive_;
  std::thread::id main_thread_;
};

void deliver(std::shared_ptr<PendingReply> pending, std::string reply_text) {
  if (pending->on_main_thread()) {
    pending->send(reply_text);
    return;
  }
  run_on_main_loop(
      [pending = std::move(pending), text = std::move(reply_text)] { pending->send(text); });
}

}  // namespace

// Must run on the thread of the main loop: the thread recorded here decides later whether a reply
// is sent directly or queued.
CommandChannel::CommandChannel(WebKitWebView* view, const CommandRouter& router,
                               AddressPolicy policy)
    : view_(view),
      manager_(WEBKIT_USER_CONTENT_MANAGER(
          g_object_ref(webkit_web_view_get_user_content_manager(view)))),
      router_(router),
      policy_(std::move(policy)),
      main_thread_(std::this_thread::get_id()),
      alive_(std::make_shared<bool>(true)),
      key_(channel_key()) {
  const Owned<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new(
      channel_glue_script(key_, kHandler).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  // The null lists in the script put no limit on addresses, so it enters whatever page the top
  // frame loads; on_message therefore still checks the address.
  webkit_user_content_manager_add_script(manager_.get(), script.get());
  // Connect before registering, so no message can arrive unheard.
  handler_id_ = g_signal_connect(manager_.get(), "script-message-with-reply-received::yanhai",
                                 G_CALLBACK(&CommandChannel::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_.get(),
                                                                         kHandlerName, nullptr);
}

CommandChannel::~CommandChannel() {
  *alive_ = false;
  // The handler was connected with a bare this, so it must be cut off before the members go.
  // manager_ holds its own reference and stays valid even if the view is gone.
  g_signal_handler_disconnect(manager_.get(), handler_id_);
  webkit_user_content_manager_unregister_script_message_handler(manager_.get(), kHandlerName);
}

int CommandChannel::on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, void* data) {
  auto* self = static_cast<CommandChannel*>(data);
  // Reply values must be made in the context the message came from.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value), self->alive_,
                                                self->main_thread_);
  // This is the address of the view, not of the sending frame, so a subframe inside an allowed
  // page passes here and is stopped by the key check below.
  const char* page = webkit_web_view_get_uri(self->view_);
  if (page == nullptr || !self->policy_.allows(page)) {
    deliver(std::move(pending),
            Call::error_reply(nullptr, "commands are accepted only from the app's own pages"));
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    deliver(std::move(pending),
            Call::error_reply(nullptr, "a command message must be a JSON text"));
    return TRUE;
  }
  // wire only points into text, so text has to stay in scope until dispatch returns.
  const GCharPtr text(jsc_value_to_string(value));
  std::string_view wire(text.get());
  if (!wire.starts_with(self->key_)) {
    deliver(std::move(pending),
            Call::error_reply(nullptr, "commands are accepted only from the app's own pages"));
    return TRUE;
  }
  wire.remove_prefix(self->key_.size());
  // The callback holds its own share of pending, so the reply may come after this method has
  // returned and from another thread.
  self->router_.dispatch(wire, [pending](std::string reply_text) mutable {
    deliver(std::move(pending), std::move(reply_text));
  });
  return TRUE;
}

}  // namespace yanhai::gtk
