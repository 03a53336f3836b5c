/*
 * Blocks until the X server has handled the requests sent; without X11 it does nothing.
 */
#include "tests/platform/window/window_server_sync.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

void syncWithWindowServer(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // False keeps events already queued, so SDL can still read them.
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) XSync(info.info.x11.display, False);
}
