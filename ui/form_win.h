// What the windows of the program share.
#pragma once

#include <windows.h>

namespace skarvel {

// The form a window belongs to: the object given at its creation. Null for
// the few messages that come before WM_NCCREATE.
template <typename Form>
Form* FormOfWindow(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->window_ = window;
    return form;
  }
  return reinterpret_cast<Form*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace skarvel
