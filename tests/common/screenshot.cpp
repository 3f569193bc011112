// The end-to-end scripts' screenshot: the root window of $DISPLAY written as
// an RGB PNG. It takes the picture in one request and compresses it lightly,
// a few times faster than a general image tool, which matters because the
// scripts take thousands of screenshots in a test run.
//
//   cv_screenshot out.png
//
// The file is written beside its name and renamed over it, so a script that
// reads the last screenshot while the next is taken never sees half a file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int shiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // Interface pictures are mostly flat: the fastest level with the
  // left-neighbour filter keeps them small.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, rgb.data() + size_t(y) * size_t(w) * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cv_screenshot out.png\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "cv_screenshot: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(dpy);
  XWindowAttributes attrs;
  XGetWindowAttributes(dpy, root, &attrs);
  XImage* img = XGetImage(dpy, root, 0, 0, unsigned(attrs.width), unsigned(attrs.height), AllPlanes, ZPixmap);
  // The pixels are read as native 32-bit words: a little-endian image.
  if (!img || img->bits_per_pixel != 32 || img->byte_order != LSBFirst) {
    std::fprintf(stderr, "cv_screenshot: cannot read a 24-bit root window\n");
    return 1;
  }
  const int w = img->width, h = img->height;
  const int rs = shiftOf(img->red_mask), gs = shiftOf(img->green_mask), bs = shiftOf(img->blue_mask);
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(img->data + size_t(y) * size_t(img->bytes_per_line));
    uint8_t* dst = rgb.data() + size_t(y) * size_t(w) * 3;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = src[x];
      dst[3 * x] = uint8_t(p >> rs);
      dst[3 * x + 1] = uint8_t(p >> gs);
      dst[3 * x + 2] = uint8_t(p >> bs);
    }
  }
  XDestroyImage(img);
  XCloseDisplay(dpy);
  const std::string target = argv[1], temp = target + ".part";
  if (!writePng(temp, w, h, rgb) || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "cv_screenshot: cannot write %s\n", target.c_str());
    return 1;
  }
  return 0;
}
