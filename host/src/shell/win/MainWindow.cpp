#include "shell/win/MainWindow.h"

#include <dwmapi.h>

#include "shell/win/StartupError.h"
#include "shell/win/WebView.h"
#include "shell/win/Wide.h"

namespace yanhai::win {
namespace {

constexpr wchar_t kClassName[] = L"yanhai.MainWindow";
constexpr int kIconResource = 1;  // the icon group of yanhai.rc
// DWMWA_USE_IMMERSIVE_DARK_MODE, which older mingw-w64 headers lack.
constexpr DWORD kDarkTitleBar = 20;

// Whether the user chose the dark theme for apps (Settings > Personalisation > Colours).
bool dark_theme() {
  DWORD light = 1;
  DWORD size = sizeof light;
  RegGetValueW(HKEY_CURRENT_USER,
               L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
               L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return light == 0;
}

// The title bar follows the theme, as the page does through prefers-color-scheme.
void follow_theme(HWND window) {
  BOOL dark = dark_theme() ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kDarkTitleBar, &dark, sizeof dark);
}

// The page's own background and text colours (its stylesheet's root, light and dark), so that
// nothing changes colour when the page paints over the window.
COLORREF page_background() { return dark_theme() ? RGB(0x2f, 0x2f, 0x2f) : RGB(0xf6, 0xf6, 0xf6); }
COLORREF page_text() { return dark_theme() ? RGB(0xf6, 0xf6, 0xf6) : RGB(0x0f, 0x0f, 0x0f); }

// What shows before the page paints and while the window grows: the page's own background.
void paint_background(HWND window, HDC dc) {
  RECT area;
  GetClientRect(window, &area);
  HBRUSH brush = CreateSolidBrush(page_background());
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

void register_class(HINSTANCE instance) {
  WNDCLASSEXW cls{};
  if (GetClassInfoExW(instance, kClassName, &cls)) return;
  cls.cbSize = sizeof cls;
  cls.style = CS_HREDRAW | CS_VREDRAW;
  cls.lpfnWndProc = &DefWindowProcW;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The large icon at the system's size: the icon group's best image for it.
  cls.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXICON),
                                            GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  cls.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  cls.lpszClassName = kClassName;
  if (RegisterClassExW(&cls) == 0) {
    throw StartupError(describe_failure("the window class cannot be registered",
                                        HRESULT_FROM_WIN32(GetLastError())));
  }
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, const WindowConfig& config) {
  register_class(instance);
  DWORD style = config.decorated ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  if (!config.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  window_ = CreateWindowExW(0, kClassName, widen(config.title).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, config.width, config.height, nullptr, nullptr, instance,
                            nullptr);
  if (window_ == nullptr) {
    throw StartupError(describe_failure("the window \"" + config.label + "\" cannot be created",
                                        HRESULT_FROM_WIN32(GetLastError())));
  }
  // The inner size is in logical pixels: scaled to the DPI of the monitor the window landed on,
  // then grown by the frame.
  UINT dpi = GetDpiForWindow(window_);
  if (dpi == 0) dpi = 96;
  RECT frame{0, 0, MulDiv(config.width, static_cast<int>(dpi), 96),
             MulDiv(config.height, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  follow_theme(window_);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::procedure));
  if (config.visible) {
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    if (config.focused) SetForegroundWindow(window_);
  }
}

MainWindow::~MainWindow() {
  view_.reset();
  if (window_ != nullptr && IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

bool MainWindow::raise_running() {
  HWND running = FindWindowW(kClassName, nullptr);
  if (running == nullptr) return false;
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  SetForegroundWindow(running);
  return true;
}

void MainWindow::attach(std::unique_ptr<WebView> view) { view_ = std::move(view); }

void MainWindow::detach() { view_.reset(); }

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, w, l);
  switch (message) {
    case WebView::kRepliesWaiting:
      if (self->view_) self->view_->deliver_replies();
      return 0;
    case WebView::kRecreate:
      if (self->view_) self->view_->recreate();
      return 0;
    case WM_SIZE:
      if (self->view_) {
        // SIZE_MAXHIDE and SIZE_MAXSHOW tell of other windows; this one's state is unchanged.
        if (w == SIZE_MINIMIZED || w == SIZE_RESTORED || w == SIZE_MAXIMIZED) {
          self->view_->minimized(w == SIZE_MINIMIZED);
        }
        self->view_->fit();
      }
      return 0;
    case WM_MOVE:
      if (self->view_) self->view_->moved();
      return 0;
    case WM_ERASEBKGND:
      paint_background(window, reinterpret_cast<HDC>(w));
      return 1;
    case WM_CTLCOLORSTATIC: {
      // The notice's text, on the window's background.
      static HBRUSH brush = nullptr;
      static COLORREF colour = 0;
      if (brush == nullptr || colour != page_background()) {
        if (brush != nullptr) DeleteObject(brush);
        colour = page_background();
        brush = CreateSolidBrush(colour);
      }
      SetTextColor(reinterpret_cast<HDC>(w), page_text());
      SetBkColor(reinterpret_cast<HDC>(w), colour);
      return reinterpret_cast<LRESULT>(brush);
    }
    case WM_COMMAND:
      if (self->view_ && HIWORD(w) == BN_CLICKED) self->view_->command(LOWORD(w));
      return 0;
    case WM_SETTINGCHANGE:
      if (l != 0 && lstrcmpW(reinterpret_cast<const wchar_t*>(l), L"ImmersiveColorSet") == 0) {
        follow_theme(window);
        InvalidateRect(window, nullptr, TRUE);
      }
      return DefWindowProcW(window, message, w, l);
    case WM_SETFOCUS:
      // The window takes the focus when shown or activated; the page is what should have it.
      if (self->view_) self->view_->focus();
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY:
      // The last window is gone: the event loop ends and the process exits with status 0.
      self->view_.reset();
      self->window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

}  // namespace yanhai::win
