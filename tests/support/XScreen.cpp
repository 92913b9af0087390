#include "tests/support/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
// A failed request (the server gone, a root of another depth) is the
// caller's false, never the end of the test program, which is what the
// library's own handler does.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

bool ReadXScreen(const std::string& display, int& width, int& height, std::vector<uint32_t>& pixels) {
    // A connection of its own for each look: the server of a finished test
    // may be gone, and its number taken by the next one's.
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XErrorHandler old = XSetErrorHandler(IgnoreXError);
    const Window root = DefaultRootWindow(x);
    XWindowAttributes a;
    bool ok = false;
    if (XGetWindowAttributes(x, root, &a)) {
        if (XImage* image = XGetImage(x, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
            width = image->width;
            height = image->height;
            pixels.resize(size_t(width) * size_t(height));
            const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                               image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
            for (int y = 0; y < height; ++y) {
                uint32_t* to = pixels.data() + size_t(y) * size_t(width);
                if (plain) {
                    const auto* row = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
                    for (int px = 0; px < width; ++px) to[px] = row[px] & 0xFFFFFF;
                    continue;
                }
                for (int px = 0; px < width; ++px) {
                    const unsigned long v = XGetPixel(image, px, y);
                    auto channel = [v](unsigned long mask) {
                        if (!mask) return 0u;
                        unsigned long m = mask, c = v & mask;
                        while (!(m & 1)) m >>= 1, c >>= 1;
                        return unsigned(c * 255 / m);
                    };
                    to[px] = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
                }
            }
            XDestroyImage(image);
            ok = true;
        }
    }
    XSync(x, False);
    XSetErrorHandler(old);
    XCloseDisplay(x);
    return ok;
}

bool XDisplayOpens(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (x) XCloseDisplay(x);
    return x != nullptr;
}
