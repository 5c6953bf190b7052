// The objects the view's events carry, and the web resource response the shell makes: each a
// C vtable over the pinned SDK's interface, with what the shell may read or put.
#include "Double.h"

namespace webview2_double {

namespace {

// Response, request, resource arguments.
HRESULT STDMETHODCALLTYPE response_get_status(void* p, int* out) {
  *out = self<Response>(p)->status;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE response_get_reason(void* p, LPWSTR* out) {
  *out = co_string(self<Response>(p)->reason);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE response_get_content(void* p, IStream** out) {
  IStream* s = self<Response>(p)->content;
  if (s != nullptr) s->lpVtbl->AddRef(s);
  *out = s;
  return S_OK;
}

}  // namespace

HRESULT STDMETHODCALLTYPE environment_create_response(void*, IStream* content, int status,
                                                      LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** out) {
  static ICoreWebView2WebResourceResponseVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2WebResourceResponseVtbl>();
    set(t->get_StatusCode, &response_get_status);
    set(t->get_ReasonPhrase, &response_get_reason);
    set(t->get_Content, &response_get_content);
    return t;
  }();
  auto* r = new Response{};
  r->vtbl = v;
  r->name = "ICoreWebView2WebResourceResponse";
  r->iids = {&IID_ICoreWebView2WebResourceResponse};
  r->refs = 1;
  if (content != nullptr) content->lpVtbl->AddRef(content);
  r->content = content;
  r->status = status;
  r->reason = narrow(reason);
  r->headers = narrow(headers);
  *out = reinterpret_cast<ICoreWebView2WebResourceResponse*>(r);
  return S_OK;
}

namespace {

HRESULT STDMETHODCALLTYPE request_get_uri(void* p, LPWSTR* out) {
  *out = co_string(self<Request>(p)->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE request_get_method(void*, LPWSTR* out) {
  *out = co_string("GET");
  return S_OK;
}

}  // namespace

Request* new_request(const std::string& uri) {
  static ICoreWebView2WebResourceRequestVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2WebResourceRequestVtbl>();
    set(t->get_Uri, &request_get_uri);
    set(t->get_Method, &request_get_method);
    return t;
  }();
  auto* r = new Request{};
  r->vtbl = v;
  r->name = "ICoreWebView2WebResourceRequest";
  r->iids = {&IID_ICoreWebView2WebResourceRequest};
  r->uri = uri;
  return r;
}

namespace {

HRESULT STDMETHODCALLTYPE resource_get_request(void* p, ICoreWebView2WebResourceRequest** out) {
  auto* r = self<ResourceArgs>(p)->request;
  ++r->refs;
  *out = reinterpret_cast<ICoreWebView2WebResourceRequest*>(r);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE resource_put_response(void* p, ICoreWebView2WebResourceResponse* r) {
  if (r != nullptr) r->lpVtbl->AddRef(r);
  self<ResourceArgs>(p)->response = reinterpret_cast<Response*>(r);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE resource_get_context(void* p, COREWEBVIEW2_WEB_RESOURCE_CONTEXT* out) {
  *out = self<ResourceArgs>(p)->context;
  return S_OK;
}

}  // namespace

ResourceArgs* new_resource_args(Request* request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  static ICoreWebView2WebResourceRequestedEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2WebResourceRequestedEventArgsVtbl>();
    set(t->get_Request, &resource_get_request);
    set(t->put_Response, &resource_put_response);
    set(t->get_ResourceContext, &resource_get_context);
    return t;
  }();
  auto* a = new ResourceArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2WebResourceRequestedEventArgs";
  a->iids = {&IID_ICoreWebView2WebResourceRequestedEventArgs};
  a->request = request;
  a->context = context;
  return a;
}

namespace {

// Navigation and new-window arguments.
HRESULT STDMETHODCALLTYPE navigation_get_uri(void* p, LPWSTR* out) {
  *out = co_string(self<NavigationArgs>(p)->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_get_user(void* p, BOOL* out) {
  *out = self<NavigationArgs>(p)->user;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_put_cancel(void* p, BOOL cancel) {
  self<NavigationArgs>(p)->cancel = cancel;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_get_cancel(void* p, BOOL* out) {
  *out = self<NavigationArgs>(p)->cancel;
  return S_OK;
}

}  // namespace

NavigationArgs* new_navigation_args(const std::string& uri, bool user) {
  static ICoreWebView2NavigationStartingEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2NavigationStartingEventArgsVtbl>();
    set(t->get_Uri, &navigation_get_uri);
    set(t->get_IsUserInitiated, &navigation_get_user);
    set(t->put_Cancel, &navigation_put_cancel);
    set(t->get_Cancel, &navigation_get_cancel);
    return t;
  }();
  auto* a = new NavigationArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2NavigationStartingEventArgs";
  a->iids = {&IID_ICoreWebView2NavigationStartingEventArgs};
  a->uri = uri;
  a->user = user ? TRUE : FALSE;
  return a;
}

namespace {

HRESULT STDMETHODCALLTYPE new_window_get_uri(void* p, LPWSTR* out) {
  *out = co_string(self<NewWindowArgs>(p)->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE new_window_put_handled(void* p, BOOL handled) {
  self<NewWindowArgs>(p)->handled = handled;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE new_window_get_handled(void* p, BOOL* out) {
  *out = self<NewWindowArgs>(p)->handled;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE new_window_put_window(void* p, ICoreWebView2* window) {
  self<NewWindowArgs>(p)->new_window = window;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE new_window_get_user(void*, BOOL* out) {
  *out = TRUE;
  return S_OK;
}

}  // namespace

NewWindowArgs* new_new_window_args(const std::string& uri) {
  static ICoreWebView2NewWindowRequestedEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2NewWindowRequestedEventArgsVtbl>();
    set(t->get_Uri, &new_window_get_uri);
    set(t->put_Handled, &new_window_put_handled);
    set(t->get_Handled, &new_window_get_handled);
    set(t->put_NewWindow, &new_window_put_window);
    set(t->get_IsUserInitiated, &new_window_get_user);
    return t;
  }();
  auto* a = new NewWindowArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2NewWindowRequestedEventArgs";
  a->iids = {&IID_ICoreWebView2NewWindowRequestedEventArgs};
  a->uri = uri;
  return a;
}

namespace {

// Web messages, with their additional objects.
HRESULT STDMETHODCALLTYPE file_get_path(void* p, LPWSTR* out) {
  *out = co_string(self<File>(p)->path);
  return S_OK;
}

}  // namespace

File* new_file(const std::string& path) {
  static ICoreWebView2FileVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2FileVtbl>();
    set(t->get_Path, &file_get_path);
    return t;
  }();
  auto* f = new File{};
  f->vtbl = v;
  f->name = "ICoreWebView2File";
  f->iids = {&IID_ICoreWebView2File};
  f->path = path;
  return f;
}

namespace {

HRESULT STDMETHODCALLTYPE collection_get_count(void* p, UINT32* out) {
  *out = static_cast<UINT32>(self<Collection>(p)->items.size());
  return S_OK;
}
HRESULT STDMETHODCALLTYPE collection_get_value(void* p, UINT32 index, IUnknown** out) {
  auto& items = self<Collection>(p)->items;
  if (index >= items.size()) return E_INVALIDARG;
  items[index]->lpVtbl->AddRef(items[index]);
  *out = items[index];
  return S_OK;
}

}  // namespace

Collection* new_collection() {
  static ICoreWebView2ObjectCollectionViewVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2ObjectCollectionViewVtbl>();
    set(t->get_Count, &collection_get_count);
    set(t->GetValueAtIndex, &collection_get_value);
    return t;
  }();
  auto* c = new Collection{};
  c->vtbl = v;
  c->name = "ICoreWebView2ObjectCollectionView";
  c->iids = {&IID_ICoreWebView2ObjectCollectionView};
  return c;
}

namespace {

HRESULT STDMETHODCALLTYPE message_get_source(void* p, LPWSTR* out) {
  *out = co_string(self<MessageArgs>(p)->source);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE message_try_string(void* p, LPWSTR* out) {
  *out = co_string(self<MessageArgs>(p)->text);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE message_get_objects(void* p, ICoreWebView2ObjectCollectionView** out) {
  Collection* c = self<MessageArgs>(p)->objects;
  if (c == nullptr) c = new_collection();
  ++c->refs;
  *out = reinterpret_cast<ICoreWebView2ObjectCollectionView*>(c);
  return S_OK;
}

}  // namespace

MessageArgs* new_message_args(const std::string& source, const std::string& text,
                              Collection* objects) {
  static ICoreWebView2WebMessageReceivedEventArgs2Vtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2WebMessageReceivedEventArgs2Vtbl>();
    set(t->get_Source, &message_get_source);
    set(t->TryGetWebMessageAsString, &message_try_string);
    set(t->get_AdditionalObjects, &message_get_objects);
    return t;
  }();
  auto* a = new MessageArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2WebMessageReceivedEventArgs";
  a->iids = {&IID_ICoreWebView2WebMessageReceivedEventArgs,
             &IID_ICoreWebView2WebMessageReceivedEventArgs2};
  a->source = source;
  a->text = text;
  a->objects = objects;
  return a;
}

namespace {

HRESULT STDMETHODCALLTYPE failure_get_kind(void* p, COREWEBVIEW2_PROCESS_FAILED_KIND* out) {
  *out = self<FailureArgs>(p)->kind;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE failure_get_reason(void* p, COREWEBVIEW2_PROCESS_FAILED_REASON* out) {
  *out = self<FailureArgs>(p)->reason;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE failure_get_exit_code(void*, int* out) {
  *out = 1;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE failure_get_description(void*, LPWSTR* out) {
  *out = co_string("");
  return S_OK;
}

}  // namespace

FailureArgs* new_failure_args(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                              COREWEBVIEW2_PROCESS_FAILED_REASON reason) {
  static ICoreWebView2ProcessFailedEventArgs2Vtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2ProcessFailedEventArgs2Vtbl>();
    set(t->get_ProcessFailedKind, &failure_get_kind);
    set(t->get_Reason, &failure_get_reason);
    set(t->get_ExitCode, &failure_get_exit_code);
    set(t->get_ProcessDescription, &failure_get_description);
    return t;
  }();
  auto* a = new FailureArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2ProcessFailedEventArgs";
  a->iids = {&IID_ICoreWebView2ProcessFailedEventArgs, &IID_ICoreWebView2ProcessFailedEventArgs2};
  a->kind = kind;
  a->reason = reason;
  return a;
}

namespace {

// NavigationCompleted.
HRESULT STDMETHODCALLTYPE completed_get_success(void* p, BOOL* out) {
  *out = self<CompletedArgs>(p)->success;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE completed_get_status(void* p, COREWEBVIEW2_WEB_ERROR_STATUS* out) {
  *out = self<CompletedArgs>(p)->status;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE completed_get_id(void*, UINT64* out) {
  *out = static_cast<UINT64>(state.documents);
  return S_OK;
}

}  // namespace

CompletedArgs* new_completed_args(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  static ICoreWebView2NavigationCompletedEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2NavigationCompletedEventArgsVtbl>();
    set(t->get_IsSuccess, &completed_get_success);
    set(t->get_WebErrorStatus, &completed_get_status);
    set(t->get_NavigationId, &completed_get_id);
    return t;
  }();
  auto* a = new CompletedArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2NavigationCompletedEventArgs";
  a->iids = {&IID_ICoreWebView2NavigationCompletedEventArgs};
  a->success = success ? TRUE : FALSE;
  a->status = status;
  return a;
}

namespace {

// The context menu: its items and their collection.
HRESULT STDMETHODCALLTYPE menu_item_get_name(void* p, LPWSTR* out) {
  *out = co_string(self<MenuItem>(p)->item_name);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_item_get_kind(void* p, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* out) {
  *out = self<MenuItem>(p)->item_name == "separator" ? COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR
                                                     : COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
  return S_OK;
}

MenuItem* new_menu_item(const std::string& name) {
  static ICoreWebView2ContextMenuItemVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2ContextMenuItemVtbl>();
    set(t->get_Name, &menu_item_get_name);
    set(t->get_Label, &menu_item_get_name);
    set(t->get_Kind, &menu_item_get_kind);
    return t;
  }();
  auto* m = new MenuItem{};
  m->vtbl = v;
  m->name = "ICoreWebView2ContextMenuItem";
  m->iids = {&IID_ICoreWebView2ContextMenuItem};
  m->item_name = name;
  return m;
}

HRESULT STDMETHODCALLTYPE menu_items_get_count(void* p, UINT32* out) {
  *out = static_cast<UINT32>(self<MenuItems>(p)->items.size());
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_items_get(void* p, UINT32 index,
                                         ICoreWebView2ContextMenuItem** out) {
  auto& items = self<MenuItems>(p)->items;
  if (index >= items.size()) return E_INVALIDARG;
  ++items[index]->refs;
  *out = reinterpret_cast<ICoreWebView2ContextMenuItem*>(items[index]);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_items_remove(void* p, UINT32 index) {
  auto& items = self<MenuItems>(p)->items;
  if (index >= items.size()) return E_INVALIDARG;
  items.erase(items.begin() + index);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE menu_get_items(void* p, ICoreWebView2ContextMenuItemCollection** out) {
  MenuItems* items = self<MenuArgs>(p)->items;
  ++items->refs;
  *out = reinterpret_cast<ICoreWebView2ContextMenuItemCollection*>(items);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_put_handled(void* p, BOOL handled) {
  self<MenuArgs>(p)->handled = handled;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_get_handled(void* p, BOOL* out) {
  *out = self<MenuArgs>(p)->handled;
  return S_OK;
}

}  // namespace

// The runtime's default menu: where the page has a selection, in a text field, or on the page
// with neither.
MenuArgs* new_menu_args(const std::string& where) {
  static ICoreWebView2ContextMenuItemCollectionVtbl* items_v = [] {
    auto* t = new_vtable<ICoreWebView2ContextMenuItemCollectionVtbl>();
    set(t->get_Count, &menu_items_get_count);
    set(t->GetValueAtIndex, &menu_items_get);
    set(t->RemoveValueAtIndex, &menu_items_remove);
    return t;
  }();
  static ICoreWebView2ContextMenuRequestedEventArgsVtbl* v = [] {
    auto* t = new_vtable<ICoreWebView2ContextMenuRequestedEventArgsVtbl>();
    set(t->get_MenuItems, &menu_get_items);
    set(t->put_Handled, &menu_put_handled);
    set(t->get_Handled, &menu_get_handled);
    return t;
  }();
  auto* items = new MenuItems{};
  items->vtbl = items_v;
  items->name = "ICoreWebView2ContextMenuItemCollection";
  items->iids = {&IID_ICoreWebView2ContextMenuItemCollection};
  const std::vector<std::string> names =
      where == "field" ? std::vector<std::string>{"emoji",     "separator", "undo",
                                                  "redo",      "separator", "cut",
                                                  "copy",      "paste",     "pasteAndMatchStyle",
                                                  "selectAll", "separator", "inspectElement"}
      : where == "page"
          ? std::vector<std::string>{"back",      "forward",   "reload",
                                     "separator", "saveAs",    "print",
                                     "separator", "copy",      "copyLinkToHighlight",
                                     "selectAll", "separator", "inspectElement"}
          : std::vector<std::string>{"back",   "forward", "reload",    "separator",
                                     "saveAs", "print",   "separator", "inspectElement"};
  for (const std::string& name : names) items->items.push_back(new_menu_item(name));
  auto* a = new MenuArgs{};
  a->vtbl = v;
  a->name = "ICoreWebView2ContextMenuRequestedEventArgs";
  a->iids = {&IID_ICoreWebView2ContextMenuRequestedEventArgs};
  a->items = items;
  return a;
}

}  // namespace webview2_double
