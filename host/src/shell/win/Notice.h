// A message the window itself shows where the page would be, with buttons: for when the page
// cannot (its process keeps failing, or it does not answer). The buttons report to the parent
// window as WM_COMMAND with their identifier.
//
//   Notice notice(window);
//   notice.show(L"页面没有响应。", {{Notice::kReload, L"重新加载"}, {Notice::kWait, L"等待"}});
//   ...WM_COMMAND kReload: notice.hide(); reload
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace yanhai::win {

class Notice {
 public:
  static constexpr int kReload = 101;
  static constexpr int kWait = 102;

  struct Button {
    int id;
    std::wstring label;
  };

  explicit Notice(HWND parent) : parent_(parent) {}
  ~Notice();
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;

  void show(const std::wstring& text, const std::vector<Button>& buttons);
  void hide();
  bool showing() const { return !controls_.empty(); }
  // Gives the keyboard to the first button: Enter or Space presses it.
  void focus();
  // Centres the notice in the parent's client area (after a resize).
  void layout();

 private:
  HWND parent_;
  HFONT font_ = nullptr;
  std::vector<HWND> controls_;  // the text first, then the buttons
};

}  // namespace yanhai::win
