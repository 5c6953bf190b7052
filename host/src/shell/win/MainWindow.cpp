#include "shell/win/MainWindow.h"

#include "shell/win/StartupError.h"
#include "shell/win/WebView.h"
#include "shell/win/Wide.h"

namespace yanhai::win {
namespace {

constexpr wchar_t kClassName[] = L"yanhai.MainWindow";
constexpr int kIconResource = 1;  // the icon group of yanhai.rc

void register_class(HINSTANCE instance) {
  WNDCLASSEXW cls{};
  if (GetClassInfoExW(instance, kClassName, &cls)) return;
  cls.cbSize = sizeof cls;
  cls.style = CS_HREDRAW | CS_VREDRAW;
  cls.lpfnWndProc = &DefWindowProcW;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hIcon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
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
  // The inner size is in logical pixels: scaled to the screen's DPI, then grown by the frame.
  UINT dpi = GetDpiForSystem();
  RECT frame{0, 0, MulDiv(config.width, static_cast<int>(dpi), 96),
             MulDiv(config.height, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
  window_ = CreateWindowExW(0, kClassName, widen(config.title).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, instance, nullptr);
  if (window_ == nullptr) {
    throw StartupError(describe_failure("the window \"" + config.label + "\" cannot be created",
                                        HRESULT_FROM_WIN32(GetLastError())));
  }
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

void MainWindow::attach(std::unique_ptr<WebView> view) { view_ = std::move(view); }

void MainWindow::detach() { view_.reset(); }

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, w, l);
  switch (message) {
    case WebView::kRepliesWaiting:
      if (self->view_) self->view_->deliver_replies();
      return 0;
    case WM_SIZE:
      if (self->view_) self->view_->fit();
      return 0;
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
