/*
 * Builds a message from plain child controls of the parent window, kept in one list with the text
 * first and the buttons after it. Showing creates them hidden and without a size, gives them the
 * font, places them and only then reveals them. Hiding destroys them and empties the list, while
 * the font stays for the next message until the destructor.
 */
#include "shell/win/Notice.h"

namespace yanhai::win {
namespace {

// The size of a control, in pixels at the window's DPI.
int scaled(HWND window, int logical) {
  UINT dpi = GetDpiForWindow(window);
  // At 144 DPI, 48 becomes 72; a DPI of 0, the answer for an invalid window, leaves the size
  // unscaled.
  return MulDiv(logical, dpi == 0 ? 96 : static_cast<int>(dpi), 96);
}

}  // namespace

Notice::~Notice() {
  hide();
  if (font_ != nullptr) DeleteObject(font_);
}

void Notice::show(const std::wstring& text, const std::vector<Button>& buttons) {
  // Without this, a second message would be appended and its text laid out as a button.
  hide();
  if (font_ == nullptr) {
    // The font of message boxes, which the user's settings choose.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // On failure the font stays null: the controls keep their default one, and the next show tries
    // again.
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                   GetDpiForWindow(parent_))) {
      font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    }
  }
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent_, GWLP_HINSTANCE));
  controls_.push_back(CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | SS_CENTER, 0, 0, 0, 0,
                                      parent_, nullptr, instance, nullptr));
  for (const Button& button : buttons) {
    controls_.push_back(CreateWindowExW(
        0, L"BUTTON", button.label.c_str(), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
        parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)), instance, nullptr));
  }
  for (HWND control : controls_) {
    if (font_ != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  layout();
  for (HWND control : controls_) ShowWindow(control, SW_SHOW);
  focus();
}

void Notice::focus() {
  if (controls_.size() > 1) SetFocus(controls_[1]);
}

void Notice::hide() {
  for (HWND control : controls_) DestroyWindow(control);
  controls_.clear();
}

void Notice::layout() {
  if (controls_.empty()) return;
  RECT area;
  GetClientRect(parent_, &area);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  const int text_height = scaled(parent_, 48);
  const int button_width = scaled(parent_, 104);
  const int button_height = scaled(parent_, 30);
  const int gap = scaled(parent_, 12);
  const int buttons = static_cast<int>(controls_.size()) - 1;
  // At 96 DPI, a client area 800 x 600 gives top 255; two buttons make a row of 220, starting at
  // 290 and 406.
  const int top = (height - text_height - gap - button_height) / 2;
  MoveWindow(controls_[0], gap, top, width - 2 * gap, text_height, TRUE);
  const int row = buttons * button_width + (buttons - 1) * gap;
  for (int i = 0; i < buttons; ++i) {
    MoveWindow(controls_[static_cast<std::size_t>(i) + 1],
               (width - row) / 2 + i * (button_width + gap), top + text_height + gap, button_width,
               button_height, TRUE);
  }
}

}  // namespace yanhai::win
