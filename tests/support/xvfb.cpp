/*
 * Starts a private Xvfb, connects to it and offers helpers that look at its windows from outside.
 * Start learns the display number from a file that the server writes, then opens the connection
 * that the helpers are handed as a Display; Stop undoes this in reverse. A request about a window
 * that has just vanished ends in RecordXError, and the helper returns an empty result instead of
 * Xlib ending the process. The XvfbSuite fixture shares one such server among its tests.
 */
#include "support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>

#include "support/child_process.h"

// A later success does not reset this. Xlib learns of a failed request only when it reads from the
// server, so a request without a reply needs an XSync before its error shows here.
int last_x_error = 0;

void ClearXError() { last_x_error = 0; }

namespace {

XvfbServer suite_server;

int RecordXError(Display* /*display*/, XErrorEvent* event) {
  last_x_error = event->error_code;
  return 0;
}

// A property's data when it holds items of `format` bits and of `type`
// (AnyPropertyType for any): `read` gets Xlib's copy of them and their
// count. False, without calling `read`, otherwise.
bool ReadProperty(
    Display* display, Window window, Atom property, Atom type, int format,
    const std::function<void(const unsigned char*, size_t)>& read) {
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so 1 << 20 asks for at most 4 MiB from the start of the
  // property.
  const int status =
      XGetWindowProperty(display, window, property, 0, 1 << 20, False, type,
                         &actual_type, &actual_format, &count, &left, &data);
  // A missing property still gives Success, but with format 0, which the comparison turns down.
  const bool found =
      status == Success && data != nullptr && actual_format == format;
  if (found) read(data, count);
  // Xlib may have allocated data even where the format did not match, so it is freed whether or
  // not it was read.
  if (data != nullptr) XFree(data);
  return found;
}

// A property's bytes when it holds 8-bit data of `type`, "" otherwise.
std::string ByteProperty(Display* display, Window window, Atom property,
                         Atom type) {
  std::string text;
  ReadProperty(display, window, property, type, 8,
               [&](const unsigned char* data, size_t count) {
                 text.assign(reinterpret_cast<const char*>(data), count);
               });
  return text;
}

// Walks the tree depth first, a window before its children. One whose two names both match is
// added once.
void CollectNamed(Display* display, Window window, const std::string& name,
                  std::vector<Window>* found) {
  if (WmName(display, window) == name || NetWmName(display, window) == name) {
    found->push_back(window);
  }
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  // A window that is destroyed meanwhile simply has no children.
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
    return;
  }
  for (unsigned int i = 0; i < count; ++i) {
    CollectNamed(display, children[i], name, found);
  }
  if (children != nullptr) XFree(children);
}

// The 8-bit value of the channel that `mask` selects in `pixel`.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // With no bit set, the loop that looks for the lowest one would not end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long top = (1ul << bits) - 1;
  // Scales narrower or wider channels to 0..255. For mask 0xF800, shift is 11, bits 5 and top 31,
  // so a value of 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
  return static_cast<uint32_t>(bits == 8 ? value : value * 255 / top);
}

}  // namespace

bool XvfbServer::Start() {
  Stop();
  error_.clear();
  folder_ = std::make_unique<TempDir>();
  // Xvfb writes the display number and a newline to -displayfd once it
  // accepts clients; its messages go to its standard error.
  const std::string number_file = folder_->Path("display");
  ServerCommand command;
  // Descriptor 1 is the server's standard output, which command.output sends to number_file.
  command.argv = {"Xvfb", "-displayfd",  "1",         "-screen",
                  "0",    "1024x768x24", "-nolisten", "tcp"};
  command.log = folder_->Path("Xvfb.log");
  command.output = number_file;
  std::string number;
  if (!process_.Start("Xvfb", command, [&] {
        number = ReadFile(number_file);
        // Waiting for the newline keeps a half-written number, such as the 1 of 12, from being
        // taken for the whole.
        return number.find('\n') != std::string::npos;
      })) {
    error_ = process_.error();
    Stop();
    return false;
  }
  display_name_ = ":" + number.substr(0, number.find('\n'));

  // The handler is one for the whole process, not for this connection.
  XSetErrorHandler(RecordXError);
  display_ = XOpenDisplay(display_name_.c_str());
  if (display_ == nullptr) {
    // The log lies in folder_, so its end must be read before Stop removes the folder.
    error_ = "cannot open display " + display_name_ + "; Xvfb's log ends:\n" +
             process_.LogTail();
    Stop();
    return false;
  }
  return true;
}

// A failed start is not reported here; SetUp finds the server not running and fails each test with
// its error.
void XvfbSuite::SetUpTestSuite() { suite_server.Start(); }

void XvfbSuite::TearDownTestSuite() { suite_server.Stop(); }

void XvfbSuite::SetUp() {
  ASSERT_TRUE(suite_server.running()) << suite_server.error();
}

const XvfbServer& XvfbSuite::server() { return suite_server; }

// The connection is closed while the server still runs, since Xlib treats a lost server as fatal.
// The folder goes last because the server's log and output file are in it.
void XvfbServer::Stop() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
    display_ = nullptr;
  }
  process_.Stop();
  folder_.reset();
}

std::vector<uint32_t> CardinalProperty(Display* display, Window window,
                                       const std::string& name) {
  std::vector<uint32_t> words;
  ReadProperty(display, window, XInternAtom(display, name.c_str(), False),
               XA_CARDINAL, 32, [&](const unsigned char* data, size_t count) {
                 // Xlib hands 32-bit items over as longs, which may come
                 // sign-extended.
                 const long* longs = reinterpret_cast<const long*>(data);
                 for (size_t i = 0; i < count; ++i) {
                   // The cast keeps the low 32 bits: 0xFF000000 that arrived as 0xFFFFFFFFFF000000
                   // is 0xFF000000 again.
                   words.push_back(static_cast<uint32_t>(longs[i]));
                 }
               });
  return words;
}

std::string WmName(Display* display, Window window) {
  // Accepts any type, since WM_NAME may be STRING or another text encoding; the bytes are returned
  // undecoded.
  return ByteProperty(display, window, XA_WM_NAME, AnyPropertyType);
}

std::string NetWmName(Display* display, Window window) {
  return ByteProperty(display, window,
                      XInternAtom(display, "_NET_WM_NAME", False),
                      XInternAtom(display, "UTF8_STRING", False));
}

std::string WmClass(Display* display, Window window) {
  // Both pointers start as null so that the frees below are right even when the call fills in
  // nothing.
  XClassHint hint{nullptr, nullptr};
  std::string name;
  if (XGetClassHint(display, window, &hint) != 0 && hint.res_class != nullptr) {
    name = hint.res_class;
  }
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return name;
}

std::vector<Window> FindWindowsNamed(Display* display,
                                     const std::string& name) {
  std::vector<Window> found;
  CollectNamed(display, DefaultRootWindow(display), name, &found);
  return found;
}

std::vector<Window> ViewableWindowsNamed(Display* display,
                                         const std::string& name) {
  std::vector<Window> viewable;
  for (Window window : FindWindowsNamed(display, name)) {
    XWindowAttributes attributes;
    // A window destroyed since the search makes this call return 0 and is left out.
    if (XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      viewable.push_back(window);
    }
  }
  return viewable;
}

std::vector<uint32_t> CaptureWindowRgb(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return {};
  }
  // XGetImage fails with BadMatch if part of the window lies off the screen; the null image then
  // gives an empty result.
  XImage* image = XGetImage(
      display, window, 0, 0, static_cast<unsigned int>(attributes.width),
      static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<uint32_t> rgb;
  rgb.reserve(static_cast<size_t>(attributes.width) *
              static_cast<size_t>(attributes.height));
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Red 0x12, green 0x34 and blue 0x56 pack into 0x123456, whatever layout the image's masks
      // describe.
      rgb.push_back(Channel(pixel, image->red_mask) << 16 |
                    Channel(pixel, image->green_mask) << 8 |
                    Channel(pixel, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return rgb;
}

void SendDeleteWindow(Display* display, Window window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With NoEventMask the event goes to the client that created the window, whatever events it
  // selected.
  XSendEvent(display, window, False, NoEventMask, &event);
  // Waits for the server to process the event, not for the program to act on it.
  XSync(display, False);
}

bool TakesDeleteWindow(Display* display, Window window) {
  const Atom wanted = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* protocols = nullptr;
  int count = 0;
  bool found = false;
  if (XGetWMProtocols(display, window, &protocols, &count) != 0) {
    for (int i = 0; i < count; ++i) found = found || protocols[i] == wanted;
    XFree(protocols);
  }
  return found;
}
