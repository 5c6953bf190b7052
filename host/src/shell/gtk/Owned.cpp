/*
 * Forwards each named deleter to its GLib release function; unique_ptr calls a deleter only for a
 * non-null handle.
 */
#include "shell/gtk/Owned.h"

#include <glib-object.h>

namespace yanhai::gtk {

void GObjectUnref::operator()(void* object) const noexcept { g_object_unref(object); }
void GErrorFree::operator()(GError* error) const noexcept { g_error_free(error); }
void GFree::operator()(void* memory) const noexcept { g_free(memory); }
void GUriUnref::operator()(GUri* uri) const noexcept { g_uri_unref(uri); }

}  // namespace yanhai::gtk
