/*
 * The global application object runs the whole program from its initialisation; the exit code is
 * always 0.
 */
#include <windows.h>

#include "quillon_app.h"

namespace {

CQuillonApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  theApp.InitInstance(instance);
  return 0;
}
