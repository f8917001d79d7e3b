/*
 * Takes a picture of an X window as it appears on screen. It maps the window's origin to root
 * coordinates and clips its size to the screen. It then reads that rectangle from the root window
 * and copies it pixel by pixel into an RGB32 QImage. Any failure along the way gives a null image.
 */
#include "window_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace sb::e2e {

QImage WindowPicture(const std::string& display, unsigned long window) {
    Display* dpy = XOpenDisplay(display.c_str());
    // If the display cannot be opened, the result is a null QImage.
    if (!dpy) return {};
    QImage out;
    XWindowAttributes a;
    Window child;
    int x = 0, y = 0;
    const Window root = DefaultRootWindow(dpy);
    // Read from the root window, so that what child windows and the web
    // view drew is in the picture as it shows.
    if (XGetWindowAttributes(dpy, window, &a) && XTranslateCoordinates(dpy, window, root, 0, 0, &x, &y, &child)) {
        // This clips the rectangle to the screen. For example, a 300-pixel-wide window at x=1800
        // on a 1920-pixel screen gives a width of 120.
        const int width = std::min(a.width, WidthOfScreen(a.screen) - x);
        const int height = std::min(a.height, HeightOfScreen(a.screen) - y);
        // A window that starts off-screen to the left or top, or that has no visible area left,
        // gets no image request, and the result stays null.
        XImage* image = width > 0 && height > 0 && x >= 0 && y >= 0
                            ? XGetImage(dpy, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        AllPlanes, ZPixmap)
                            : nullptr;
        if (image) {
            out = QImage(width, height, QImage::Format_RGB32);
            for (int row = 0; row < height; ++row)
                for (int col = 0; col < width; ++col) {
                    const unsigned long p = XGetPixel(image, col, row);
                    // Each channel is masked and then shifted by 16, 8 or 0, which brings it to
                    // 0..255 where red, green and blue occupy bits 16–23, 8–15 and 0–7.
                    out.setPixel(col, row, qRgb(static_cast<int>((p & image->red_mask) >> 16),
                                                static_cast<int>((p & image->green_mask) >> 8),
                                                static_cast<int>(p & image->blue_mask)));
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(dpy);
    return out;
}

}  // namespace sb::e2e
