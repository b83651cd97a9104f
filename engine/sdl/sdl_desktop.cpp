// Backend: asks the X server, through Xlib, whether an EWMH window manager
// runs. Needs: SDL's X11 video driver and libX11 at build time (PELVARO_HAVE_X11).
// Cannot: tell anything on other video drivers (Wayland, the dummy driver),
// where the answer is always yes, which is what SDL assumes there too.
#include "engine/sdl/sdl_desktop.h"

#include <SDL_syswm.h>

#ifdef PELVARO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace eng {

#ifdef PELVARO_HAVE_X11
namespace {

int g_xErrors = 0;
int countError(Display*, XErrorEvent*) {
  ++g_xErrors;
  return 0;
}

// The window named by `w`'s property `prop`, or 0. A window that has gone
// since it was named (a crashed manager) is an X error, not a quit.
Window windowProperty(Display* dpy, Window w, Atom prop) {
  g_xErrors = 0;
  XSync(dpy, False);
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(countError);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  const int rc = XGetWindowProperty(dpy, w, prop, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                    &left, &data);
  XSync(dpy, False);
  if (rc == Success && g_xErrors == 0 && type == XA_WINDOW && format == 32 && count == 1 && data)
    found = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  XSetErrorHandler(previous);
  return found;
}

}  // namespace
#endif

bool desktopHasWindowManager(SDL_Window* window) {
#ifdef PELVARO_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return true;
  Display* dpy = info.info.x11.display;
  if (!dpy) return true;
  // The manager names a window of its own on the root, and that window names
  // itself again (the EWMH's check that the first is no leftover).
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const Window child = windowProperty(dpy, DefaultRootWindow(dpy), check);
  return child != 0 && windowProperty(dpy, child, check) == child;
#else
  (void)window;
  return true;
#endif
}

}  // namespace eng
