/*
 * Filters a caller's RGBA bytes in place: each call copies them into an image owned by MagickCore
 * or GEGL, runs the operation there and writes the result back over the input. The free functions
 * at the end reach one static wrapper object per library, whose constructor starts the library and
 * whose destructor shuts it down at exit. When a library hands back no output image, the caller's
 * bytes stay as they were.
 */
#include "baselines/library_baselines.h"

#include <gegl.h>
#include <magick/MagickCore.h>

#include <cstdint>
#include <cstdio>

namespace baselines {
namespace {

class Magick {
 public:
  Magick() {
    // MagickFalse keeps the library from installing its own signal handlers.
    MagickCoreGenesis(nullptr, MagickFalse);
    ex_ = AcquireExceptionInfo();
  }
  ~Magick() {
    // Released before the terminus call, which must come last.
    DestroyExceptionInfo(ex_);
    MagickCoreTerminus();
  }
  static int threads() { return int(GetMagickResourceLimit(ThreadResource)); }

  // kind 0: the two-dimensional Gaussian kernel; 1: the separable blur.
  void blur(uint8_t* rgba, int w, int h, double sigma, int kind) {
    Image* in = read(rgba, w, h);
    if (!in) return;
    // Radius 0 lets the library derive the kernel's size from sigma. Both calls return a new
    // image, so the input is freed separately.
    Image* out = kind == 0 ? GaussianBlurImage(in, 0, sigma, ex_) : BlurImage(in, 0, sigma, ex_);
    DestroyImage(in);
    write(out, rgba, w, h);
  }
  // modulate takes brightness, saturation and hue in percent; hue 100 is
  // no turn and 200 half a turn.
  void modulate(uint8_t* rgba, int w, int h, const char* args) {
    Image* in = read(rgba, w, h);
    if (!in) return;
    // Changes the image itself, so the same one is written back and freed by write().
    ModulateImage(in, args);
    write(in, rgba, w, h);
  }

 private:
  Image* read(const uint8_t* rgba, int w, int h) {
    Image* in = ConstituteImage(size_t(w), size_t(h), "RGBA", CharPixel, rgba, ex_);
    if (!in) std::fprintf(stderr, "MagickCore could not take the picture\n");
    return in;
  }
  // Takes ownership of the image and accepts null, which a failed blur returns.
  void write(Image* out, uint8_t* rgba, int w, int h) {
    if (!out) return;
    ExportImagePixels(out, 0, 0, size_t(w), size_t(h), "RGBA", CharPixel, rgba, ex_);
    DestroyImage(out);
  }
  ExceptionInfo* ex_ = nullptr;
};

class Gegl {
 public:
  Gegl() { gegl_init(nullptr, nullptr); }
  ~Gegl() { gegl_exit(); }
  static int threads() {
    int n = 0;
    g_object_get(gegl_config(), "threads", &n, nullptr);
    return n;
  }

  void blur(uint8_t* rgba, int w, int h, double sigma) {
    run(rgba, w, h, "gegl:gaussian-blur", "std-dev-x", sigma, "std-dev-y", sigma);
  }
  void hueChroma(uint8_t* rgba, int w, int h, double hue, double chroma) {
    run(rgba, w, h, "gegl:hue-chroma", "hue", hue, "chroma", chroma);
  }

 private:
  void run(uint8_t* rgba, int w, int h, const char* op, const char* k1, double v1, const char* k2, double v2) {
    const Babl* fmt = babl_format("R'G'B'A u8");
    const GeglRectangle rect = {0, 0, w, h};
    GeglBuffer* in = gegl_buffer_new(&rect, fmt);
    gegl_buffer_set(in, &rect, 0, fmt, rgba, GEGL_AUTO_ROWSTRIDE);
    GeglNode* graph = gegl_node_new();
    GeglNode* src = gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", in, nullptr);
    // The values travel through varargs, so they must be doubles to match the properties' type;
    // the null ends the list.
    GeglNode* filter = gegl_node_new_child(graph, "operation", op, k1, v1, k2, v2, nullptr);
    // The sink fills this in during processing, and the reference it leaves is released here.
    GeglBuffer* out = nullptr;
    GeglNode* sink = gegl_node_new_child(graph, "operation", "gegl:buffer-sink", "buffer", &out, nullptr);
    gegl_node_link_many(src, filter, sink, nullptr);
    gegl_node_process(sink);
    if (out) {
      gegl_buffer_get(out, &rect, 1.0, fmt, rgba, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
      g_object_unref(out);
    }
    g_object_unref(graph);
    g_object_unref(in);
  }
};

}  // namespace

Magick& magick() {
  static Magick m;
  return m;
}
Gegl& gegl() {
  static Gegl g;
  return g;
}

void magickBlur(uint8_t* rgba, int w, int h, double sigma, int kind) { magick().blur(rgba, w, h, sigma, kind); }
void magickModulate(uint8_t* rgba, int w, int h, const char* args) { magick().modulate(rgba, w, h, args); }
int magickThreads() {
  // Makes sure the library is started before its limit is read.
  magick();
  return Magick::threads();
}
void geglBlur(uint8_t* rgba, int w, int h, double sigma) { gegl().blur(rgba, w, h, sigma); }
void geglHueChroma(uint8_t* rgba, int w, int h, double hue, double chroma) { gegl().hueChroma(rgba, w, h, hue, chroma); }
int geglThreads() {
  gegl();
  return Gegl::threads();
}

}  // namespace baselines
