// No script engine runs here. A script (YANHAI_WEBVIEW2_SCRIPT, one step per line) plays the
// page: it posts what the page's glue would post and loads what the page would load; the double
// writes what the shell did to a transcript (YANHAI_WEBVIEW2_TRANSCRIPT) and checks the
// script's expectations against it. Steps:
//   expect TEXT             wait until a later transcript line contains TEXT
//   absent TEXT             no transcript line so far contains TEXT
//   wait MS                 let time pass
//   hold-controller         controller creation completes only when the parent window goes
//   click TEXT              the user presses the window's button labelled TEXT
//   panel TEXT              wait until the window's own controls show TEXT ("panel: A | B")
//   count-lines LINE N      exactly N transcript lines so far are LINE
//   ctrl-wheel              the user turns the mouse wheel up with Ctrl held, over the page
//   context-menu WHERE      the user asks for the context menu: page (a selection), field, blank
//   unresponsive N          the page's process hangs: N UNRESPONSIVE failures, 300 ms apart
//   get PATH [NAME]         the page loads PATH (or a full address); body saved as NAME
//   post WIRE               the glue posts a wire message, from the current document
//   post-from URI WIRE      the same, the message's source being URI
//   post-bare TEXT          a script without the glue posts TEXT (a subframe, say)
//   drop PATH               files dropped on the page: the glue's drop message with the files
//   navigate URI            the page navigates (a link); reload: the user reloads
//   new-window URI          the page asks for a new window
//   process-failed KIND [REASON]  browser | render: that process of the runtime ends;
//                           REASON crashed (default) | launch-failed | out-of-memory
//   move DX DY / resize W H the parent window is moved / resized
//   minimize / restore / maximize   the parent window is shown so (ShowWindow)
//   second-instance         starts yanhai again and waits for that process to end
//   pixel                   notes the colour at the centre of the parent's client area
//   window-close            the page calls window.close()
//   close                   the user closes the window
// Directives, anywhere in the script, shape the runtime before the shell starts it:
//   hold-controller         as the step above
//   old-runtime             the view lacks ICoreWebView2_19, as runtimes that predate it do
//   memory-target-fails     the view refuses every memory usage target level (E_FAIL)
//   render-launch-fails     every page's render process fails to launch (RENDER_PROCESS_EXITED,
//                           LAUNCH_FAILED), the first one and every one after a recovery
// A failed expectation writes "FAIL: ..." and closes the window; the last line of a finished
// script is "script ended".
#include "Double.h"

namespace webview2_double {

void fail(const std::string& why) {
  note("FAIL: " + why);
  state.ended = true;
  state.pc = state.steps.size();
  if (state.parent != nullptr) PostMessageW(state.parent, WM_CLOSE, 0, 0);
}

namespace {

std::pair<std::string, std::string> split(const std::string& line) {
  std::size_t space = line.find(' ');
  if (space == std::string::npos) return {line, ""};
  return {line.substr(0, space), line.substr(space + 1)};
}

std::string absolute(const std::string& address) {
  if (address.find("://") != std::string::npos) return address;
  return origin_of(state.view->document.uri) + address;
}

// One step; false while it waits.
bool run_step(const std::string& line) {
  auto [verb, rest] = split(line);
  if (verb == "expect") {
    for (std::size_t i = state.cursor; i < transcript.lines.size(); ++i) {
      if (transcript.lines[i].find(rest) != std::string::npos) {
        state.cursor = i + 1;
        return true;
      }
    }
    return false;
  }
  if (verb == "absent") {
    for (const std::string& seen : transcript.lines) {
      if (seen.find(rest) != std::string::npos && seen.rfind("step ", 0) != 0) {
        fail("\"" + rest + "\" was seen: " + seen);
        return true;
      }
    }
    return true;
  }
  if (verb == "wait") return GetTickCount64() - state.step_started >= std::stoull(rest);
  if (verb == "hold-controller") {
    state.hold_controller = true;
    return true;
  }
  if (verb == "close") {
    PostMessageW(state.parent, WM_CLOSE, 0, 0);
    return true;
  }
  if (verb == "move" || verb == "resize") {
    auto [a, b] = split(rest);
    RECT r;
    GetWindowRect(state.parent, &r);
    if (verb == "move") {
      SetWindowPos(state.parent, nullptr, r.left + std::stoi(a), r.top + std::stoi(b), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(state.parent, nullptr, 0, 0, std::stoi(a), std::stoi(b),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
  }
  if (verb == "minimize" || verb == "restore" || verb == "maximize") {
    // Through Win32, as the title bar's buttons or the taskbar do: the shell sees its WM_SIZE.
    ShowWindow(state.parent, verb == "minimize"  ? SW_MINIMIZE
                             : verb == "restore" ? SW_RESTORE
                                                 : SW_MAXIMIZE);
    note("window " + verb + (IsIconic(state.parent) ? ", iconic" : ", shown"));
    return true;
  }
  if (verb == "second-instance") {
    // The user starts yanhai again while it runs. The second process gets no script.
    static HANDLE process = nullptr;
    if (process == nullptr) {
      wchar_t exe[MAX_PATH];
      GetModuleFileNameW(nullptr, exe, MAX_PATH);
      SetEnvironmentVariableW(L"YANHAI_WEBVIEW2_SCRIPT", nullptr);
      SetEnvironmentVariableW(L"YANHAI_WEBVIEW2_TRANSCRIPT", nullptr);
      STARTUPINFOW start{};
      start.cb = sizeof start;
      PROCESS_INFORMATION info{};
      std::wstring command = L"\"" + std::wstring(exe) + L"\"";
      if (!CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                          &info)) {
        fail("the second instance cannot be started");
        return true;
      }
      CloseHandle(info.hThread);
      process = info.hProcess;
    }
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) return false;
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    int windows = 0;
    for (HWND w = FindWindowW(L"yanhai.MainWindow", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"yanhai.MainWindow", nullptr)) {
      ++windows;
    }
    note("second instance ended with status " + std::to_string(status) +
         "; main windows: " + std::to_string(windows));
    return true;
  }
  if (verb == "count-lines") {
    std::size_t space = rest.rfind(' ');
    const std::string wanted = rest.substr(0, space);
    const long want = std::stol(rest.substr(space + 1));
    long seen = 0;
    for (const std::string& seen_line : transcript.lines) seen += seen_line == wanted ? 1 : 0;
    if (seen != want) {
      fail("\"" + wanted + "\" " + std::to_string(seen) + " times, not " + std::to_string(want));
    }
    return true;
  }
  if (verb == "click" || verb == "panel") {
    // The window's own controls over the view: what the user sees there, and presses.
    std::vector<HWND> children;
    EnumChildWindows(
        state.parent,
        [](HWND child, LPARAM list) -> BOOL {
          if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    std::string texts;
    for (HWND child : children) {
      wchar_t text[256];
      GetWindowTextW(child, text, 256);
      std::string label = narrow(text);
      if (verb == "click" && label == rest) {
        note("clicked " + rest);
        PostMessageW(state.parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED),
                     reinterpret_cast<LPARAM>(child));
        return true;
      }
      texts += (texts.empty() ? "" : " | ") + label;
    }
    if (verb == "click") {
      fail("no button \"" + rest + "\" in the window");
      return true;
    }
    const std::string shown = "panel: " + (texts.empty() ? std::string("none") : texts);
    if (shown.find(rest) == std::string::npos) return false;
    note(shown);
    return true;
  }
  if (verb == "pixel") {
    // What the window shows where the view is not painting yet: its client area's centre.
    RECT area;
    GetClientRect(state.parent, &area);
    HDC dc = GetDC(state.parent);
    COLORREF c = GetPixel(dc, area.right / 2, area.bottom / 2);
    ReleaseDC(state.parent, dc);
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    note(std::string("client pixel ") + text);
    return true;
  }
  View* view = state.view;
  if (view == nullptr || !view->document.alive) {
    fail("no page for \"" + line + "\"");
    return true;
  }
  if (verb == "get") {
    auto [address, save] = split(rest);
    later([uri = absolute(address), save] {
      fetch(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH, save);
    });
  } else if ((verb == "post" || verb == "post-from" || verb == "drop") && !view->document.glue) {
    fail("document " + std::to_string(view->document.number) +
         " has no glue: window.yanhai is undefined and every call of the page fails");
  } else if (verb == "post") {
    page_posts(view->document.uri, glue_message(rest), nullptr);
  } else if (verb == "post-from") {
    auto [source, wire] = split(rest);
    page_posts(source, glue_message(wire), nullptr);
  } else if (verb == "post-bare") {
    page_posts(view->document.uri, rest, nullptr);
  } else if (verb == "drop") {
    // The glue's drop listener: the event's files go as the message's additional objects.
    Collection* files = new_collection();
    files->items.push_back(reinterpret_cast<IUnknown*>(new_file(rest)));
    Document& d = view->document;
    page_posts(d.uri, d.token + " 0 " + view->key + "drop", files);
  } else if (verb == "navigate") {
    later([uri = absolute(rest)] { navigate_to(uri, true); });
  } else if (verb == "reload") {
    later([] { navigate_to(state.view->address, true); });
  } else if (verb == "new-window") {
    later([view, uri = rest] {
      NewWindowArgs* args = new_new_window_args(uri);
      raise<ICoreWebView2NewWindowRequestedEventHandler>(
          view->new_window, reinterpret_cast<ICoreWebView2*>(view),
          reinterpret_cast<ICoreWebView2NewWindowRequestedEventArgs*>(args));
      note("new-window " + uri +
           (args->handled      ? " handled"
            : args->new_window ? " given"
                               : " OPENED"));
    });
  } else if (verb == "window-close") {
    later([view] {
      raise<ICoreWebView2WindowCloseRequestedEventHandler>(view->close_requests,
                                                           reinterpret_cast<ICoreWebView2*>(view),
                                                           static_cast<IUnknown*>(nullptr));
      note("window-close requested");
    });
  } else if (verb == "process-failed") {
    auto [kind, why] = split(rest);
    bool browser = kind == "browser";
    COREWEBVIEW2_PROCESS_FAILED_REASON reason =
        why == "launch-failed"   ? COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED
        : why == "out-of-memory" ? COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY
                                 : COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED;
    // The page is gone at once; the event follows.
    view->document.alive = false;
    note(std::string("process ended: ") + rest);
    if (browser) {
      // "The WebView automatically moves to the Closed state."
      view->closed = true;
      state.controller->closed = true;
    }
    process_fails(view,
                  browser ? COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED
                          : COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                  reason);
  } else if (verb == "unresponsive") {
    // The page hangs; the runtime says so every few seconds until it answers again.
    note("page hangs");
    const int times = std::stoi(rest);
    for (int i = 0; i < times; ++i) {
      later_after(300 * static_cast<ULONGLONG>(i), [view] {
        process_fails(view, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
                      COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE);
      });
    }
  } else if (verb == "ctrl-wheel") {
    later([view] {
      auto& values = view->settings->values;
      const bool runtime_zooms =
          values.count("IsZoomControlEnabled") == 0 || values["IsZoomControlEnabled"] != FALSE;
      note(runtime_zooms ? "the runtime zoomed the view; the page still says 100 %"
                         : "the page gets ctrl+wheel");
    });
  } else if (verb == "context-menu") {
    later([view, where = rest] {
      MenuArgs* args = new_menu_args(where);
      raise<ICoreWebView2ContextMenuRequestedEventHandler>(
          view->menus, reinterpret_cast<ICoreWebView2*>(view),
          reinterpret_cast<ICoreWebView2ContextMenuRequestedEventArgs*>(args));
      std::string shown;
      for (const MenuItem* item : args->items->items) {
        shown += (shown.empty() ? "" : ",") + item->item_name;
      }
      note(args->handled ? std::string("context menu: none shown")
                         : "context menu: " + (shown.empty() ? std::string("empty") : shown));
    });
  } else {
    fail("unknown step \"" + line + "\"");
  }
  return true;
}

}  // namespace

void advance() {
  while (!state.ended && state.pc < state.steps.size()) {
    const std::string& line = state.steps[state.pc];
    if (!run_step(line)) {
      if (GetTickCount64() - state.step_started > 30000) fail("timed out at \"" + line + "\"");
      return;
    }
    if (state.ended) return;
    ++state.pc;
    state.step_started = GetTickCount64();
  }
  if (!state.ended) {
    state.ended = true;
    note("script ended");
  }
}

}  // namespace webview2_double
