// The Windows program.
#include <windows.h>

#include "ui/frmSkarvel.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  skarvel::frmSkarvel form(instance);
  // Whatever Form_Load returns becomes the exit status of the process.
  return form.Form_Load();
}
