// Flat pictures and the codecs shared with the native format.
//
// Contents: JPEG codec | PNG codec | opening a picture | saving the picture |
// the drawing-step snapshot | raw decoding
#include "files/image_files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "brush/picture_file.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/new_document.h"
#include "document/tile_grid.h"
#include "files/background_save.h"
#include "files/fast_export.h"
#include "files/files_globals.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/picture_checks.h"
#include "foundation/worker_pool.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/scratch_record.h"
#include "stb_image.h"
#include "stb_image_write.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

// ---- JPEG codec ------------------------------------------------------------------

namespace {

// libjpeg reports errors through a callback that must not return: it jumps
// back to the setjmp of the call that started the coder.
struct _jpegerror {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool cut = false;  // the data ended before the picture did
};

void jpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<_jpegerror*>(info->err)->jump, 1);
}
// Messages stay quiet, but the warning of data ending early is kept: the
// library then pads the picture with grey and reports success.
void jpegQuiet(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<_jpegerror*>(info->err)->cut = true;
}

// The coder in a function of plain values only, so that the jump back skips
// no destructor.
bool jpegCompress(const uint8_t* pixels, int w, int h, int components, int stride, int quality,
                  uint8_t* row, unsigned char** outData, unsigned long* outSize) {
  jpeg_compress_struct c;
  _jpegerror err;
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, outData, outSize);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
  if (components == 3) {
    // Both chroma channels halved in both directions.
    c.comp_info[0].h_samp_factor = 2;
    c.comp_info[0].v_samp_factor = 2;
    c.comp_info[1].h_samp_factor = c.comp_info[1].v_samp_factor = 1;
    c.comp_info[2].h_samp_factor = c.comp_info[2].v_samp_factor = 1;
  }
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    const uint8_t* src = pixels + size_t(c.next_scanline) * size_t(w) * size_t(stride);
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k) row[x * components + k] = src[x * stride + k];
    JSAMPROW r = row;
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

// One row of C, M, Y, K as R, G, B. Files with an Adobe marker store the
// inks inverted (255 is no ink), which is what nearly every writer does.
void cmykRowToRgb(const uint8_t* cmyk, uint8_t* rgb, int w, bool inverted) {
  for (int x = 0; x < w; ++x, cmyk += 4, rgb += 3) {
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int i = 0; i < 3; ++i) {
      const int c = inverted ? cmyk[i] : 255 - cmyk[i];
      rgb[i] = uint8_t((c * k + 127) / 255);
    }
  }
}

// Reads the header (decode false) or the whole picture into out, which the
// caller sized from a header read before. A picture whose data ends early
// is refused, and *cut (when given) says so. A CMYK picture asked for as
// three components comes through cmykRow (4 bytes a pixel) as RGB.
bool jpegDecompress(const uint8_t* data, size_t bytes, int components, bool decode, int* w, int* h,
                    int* comps, uint8_t* out, bool* cut = nullptr, uint8_t* cmykRow = nullptr) {
  jpeg_decompress_struct d;
  _jpegerror err;
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.emit_message = jpegQuiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    if (cut) *cut = err.cut;
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data, static_cast<unsigned long>(bytes));
  jpeg_read_header(&d, TRUE);
  *w = int(d.image_width);
  *h = int(d.image_height);
  *comps = d.num_components;
  if (decode) {
    const bool cmyk = components == 3 && cmykRow &&
                      (d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK);
    d.out_color_space = cmyk ? JCS_CMYK : components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&d);
    if (int(d.output_width) != *w || int(d.output_height) != *h ||
        d.output_components != (cmyk ? 4 : components)) {
      jpeg_destroy_decompress(&d);
      return false;
    }
    while (d.output_scanline < d.output_height && !err.cut) {
      JSAMPROW r = out + size_t(d.output_scanline) * size_t(*w) * size_t(components);
      if (!cmyk) {
        jpeg_read_scanlines(&d, &r, 1);
        continue;
      }
      JSAMPROW c = cmykRow;
      if (jpeg_read_scanlines(&d, &c, 1) == 1) cmykRowToRgb(cmykRow, r, *w, d.saw_Adobe_marker);
    }
    // Every row came from the file: what the finishing read meets is no cut.
    const bool rowsCut = err.cut;
    if (!rowsCut) jpeg_finish_decompress(&d);
    err.cut = rowsCut;
  }
  jpeg_destroy_decompress(&d);
  if (cut) *cut = err.cut;
  return !err.cut;
}

}  // namespace

bool jpegEncode(const uint8_t* pixels, int w, int h, int components, int stride, int quality,
                std::vector<uint8_t>& out) {
  if (w <= 0 || h <= 0 || (components != 1 && components != 3) || stride < components) return false;
  std::vector<uint8_t> row(size_t(w) * size_t(components));
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const bool ok = jpegCompress(pixels, w, h, components, stride, quality, row.data(), &data, &size);
  if (ok) out.assign(data, data + size);
  std::free(data);
  return ok;
}

bool jpegInfo(const uint8_t* data, size_t bytes, int& w, int& h, int& components) {
  return bytes > 0 && jpegDecompress(data, bytes, 3, false, &w, &h, &components, nullptr);
}

bool jpegDecode(const uint8_t* data, size_t bytes, int components, std::vector<uint8_t>& out,
                int& w, int& h, size_t maxPixels, bool* cut) {
  int n = 0;
  if (cut) *cut = false;
  if (components != 1 && components != 3) return false;
  if (!jpegInfo(data, bytes, w, h, n) || w <= 0 || h <= 0) return false;
  if (size_t(w) * size_t(h) > maxPixels) return false;
  out.assign(size_t(w) * size_t(h) * size_t(components), 0);
  std::vector<uint8_t> cmykRow(n == 4 ? size_t(w) * 4 : 0);
  int w2 = 0, h2 = 0;
  return jpegDecompress(data, bytes, components, true, &w2, &h2, &n, out.data(), cut,
                        cmykRow.empty() ? nullptr : cmykRow.data()) &&
         w2 == w && h2 == h;
}

// ---- PNG codec ----------------------------------------------------------------

namespace {

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

}  // namespace

bool pngEncode(const uint8_t* pixels, int w, int h, int channels, std::vector<uint8_t>& out) {
  out.clear();
  if (w <= 0 || h <= 0 || channels < 1 || channels > 4) return false;
  return stbi_write_png_to_func(appendBytes, &out, w, h, channels, pixels, w * channels) != 0 &&
         !out.empty();
}

// ---- Opening a picture ---------------------------------------------------------------

namespace {

// A decoded picture of n channels per pixel.
struct _picture {
  std::vector<uint8_t> pixels;
  int w = 0, h = 0, n = 0;
};

// A picture opened as a document must fit the layer grid beside the canvas
// origin, like a native file. Beyond the decoded picture and its copy a
// pixel costs its four bytes as B, G, R, A (or R, G, B, A when placed), in
// the layer's tiles and in the document's picture, and a second copy when
// a caller takes the picture as a buffer.
constexpr _picturelimits kDocumentLimits{tilegrid::gridPixels - tilegrid::gridMargin,
                                         int64_t(kMaxPicturePixels), 16};

// A run-length packed BMP through the library's BMP decoder, which gives
// palette indices and the palette; the checks have passed before.
bool decodeBmpPacked(const std::vector<uint8_t>& file, _picture& p) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_BMP);
  if (!codec) return false;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // The decoder reads a little past the data it is given.
  std::vector<uint8_t> padded(file.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(padded.data(), file.data(), file.size());
  bool ok = c && packet && frame;
  if (ok) {
    c->max_pixels = int64_t(kMaxPicturePixels);
    packet->data = padded.data();
    packet->size = int(file.size());
    ok = avcodec_open2(c, codec, nullptr) == 0 && avcodec_send_packet(c, packet) == 0 &&
         avcodec_receive_frame(c, frame) == 0 && frame->format == AV_PIX_FMT_PAL8 && frame->data[1] &&
         frame->width > 0 && frame->height > 0;
  }
  if (ok) {
    p.w = frame->width;
    p.h = frame->height;
    p.n = 3;
    p.pixels.resize(size_t(p.w) * size_t(p.h) * 3);
    uint32_t palette[256];
    std::memcpy(palette, frame->data[1], sizeof palette);
    for (int y = 0; y < p.h; ++y) {
      const uint8_t* s = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
      uint8_t* d = p.pixels.data() + size_t(y) * size_t(p.w) * 3;
      for (int x = 0; x < p.w; ++x, d += 3) {
        const uint32_t argb = palette[s[x]];
        d[0] = uint8_t(argb >> 16), d[1] = uint8_t(argb >> 8), d[2] = uint8_t(argb);
      }
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&c);
  return ok;
}

bool isPackedBmp(const std::vector<uint8_t>& file) {
  if (file.size() < 34 || file[14] < 40) return false;
  const uint32_t compression = uint32_t(file[30]) | uint32_t(file[31]) << 8;
  return compression == 1 || compression == 2;
}

// Decodes a PNG or BMP (the formats in `formats`) after checking its header.
// *why tells a refusal.
bool decodeStb(const std::vector<uint8_t>& file, uint32_t formats, _picture& p,
               const char** why = nullptr) {
  const char* reason = nullptr;
  const char** out = why ? why : &reason;
  int w = 0, h = 0, n = 0;
  if (!checkPictureBytes(file.data(), file.size(), formats & (kPicturePng | kPictureBmp),
                         kDocumentLimits, w, h, n, out))
    return false;
  *out = "the picture cannot be decoded";
  if (pictureFormatOf(file.data(), file.size()) == kPictureBmp && isPackedBmp(file))
    return decodeBmpPacked(file, p);
  const int bytes = int(file.size());
  uint8_t* data = stbi_load_from_memory(file.data(), bytes, &w, &h, &n, 0);
  if (!data) return false;
  p.w = w;
  p.h = h;
  p.n = n;
  p.pixels.assign(data, data + size_t(w) * size_t(h) * size_t(n));
  stbi_image_free(data);
  return true;
}

// Grey JPEGs arrive as one channel, every other JPEG (CMYK ones converted)
// as three. *cut tells a file that ends inside its picture, *why a refusal.
bool decodeJpeg(const std::vector<uint8_t>& file, _picture& p, bool* cut = nullptr,
                const char** why = nullptr) {
  const char* reason = nullptr;
  const char** out = why ? why : &reason;
  int w = 0, h = 0, n = 0;
  *out = "the picture cannot be decoded";
  if (pictureFormatOf(file.data(), file.size()) != kPictureJpg) return false;
  if (!jpegInfo(file.data(), file.size(), w, h, n)) return false;
  if (w > kDocumentLimits.maxSide || h > kDocumentLimits.maxSide ||
      size_t(w) * size_t(h) > kMaxPicturePixels) {
    *out = kPictureTooLarge;
    return false;
  }
  if (n != 1 && n != 3 && n != 4) {
    *out = "this JPEG colour form (neither grey, RGB nor CMYK) is not supported";
    return false;
  }
  p.n = n == 1 ? 1 : 3;
  if (const char* refusal = pictureMemoryRefusal(w, h, 2 * int64_t(p.n) + kDocumentLimits.heldPerPixel, freeMemoryBytes())) {
    *out = refusal;
    return false;
  }
  return jpegDecode(file.data(), file.size(), p.n, p.pixels, p.w, p.h, kMaxPicturePixels, cut);
}

// The picture by its content, whatever its name says; a refusal gives the
// reason the artist reads.
bool decodePicture(const std::wstring& path, int kind, _picture& p, std::wstring& why) {
  std::vector<uint8_t> file;
  if (!readWholeFile(path, file)) {
    why = L"the file cannot be read";
    return false;
  }
  const char* reason = nullptr;
  bool cut = false, ok = false;
  switch (pictureFormatOf(file.data(), file.size())) {
    case kPictureJpg: ok = decodeJpeg(file, p, &cut, &reason); break;
    case kPicturePng:
    case kPictureBmp: ok = decodeStb(file, kPicturePng | kPictureBmp, p, &reason); break;
    default: {
      const wchar_t* named = kind == 0 ? L"BMP" : kind == 1 ? L"JPG" : L"PNG";
      why = std::wstring(L"the file is not a ") + named + L" picture";
      return false;
    }
  }
  if (ok) return true;
  if (cut) reason = "the file is truncated";
  else if (reason == kPictureTooLarge) reason = "the picture is larger than the canvas limit";
  why.assign(reason, reason + std::strlen(reason));
  return false;
}

// The picture as B, G, R, A; a picture with an alpha channel (PNG, 32-bit
// BMP) keeps it, all others are opaque.
std::vector<uint8_t> toBgra(const _picture& p) {
  const size_t count = size_t(p.w) * size_t(p.h);
  std::vector<uint8_t> out(count * 4);
  const uint8_t* s = p.pixels.data();
  uint8_t* d = out.data();
  switch (p.n) {
    case 1:
      for (size_t i = 0; i < count; ++i, s += 1, d += 4) d[0] = d[1] = d[2] = s[0], d[3] = 255;
      break;
    case 2:
      for (size_t i = 0; i < count; ++i, s += 2, d += 4) d[0] = d[1] = d[2] = s[0], d[3] = s[1];
      break;
    case 3:
      for (size_t i = 0; i < count; ++i, s += 3, d += 4) d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
      break;
    default:
      for (size_t i = 0; i < count; ++i, s += 4, d += 4) d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
      break;
  }
  return out;
}

}  // namespace

bool loadBmpJpg(const std::wstring& path, _layer* layer, bool asNewDocument, int kind) {
  mthr.saver.waitForFileSaving_withHDD();
  _picture p;
  std::wstring why;
  if (!decodePicture(path, kind, p, why)) {
    MessageBoxW(0, (L"Error opening file: " + why).c_str(), L"Error", 0);
    gtemp.reopenFl = 0;
    return false;
  }
  std::vector<uint8_t> bgra = toBgra(p);
  std::vector<uint8_t>().swap(p.pixels);

  _DOCUMENT* d = doc ? &doc[cd] : nullptr;
  if (d && (gtemp.reopenFl || (d->isOpen() && d->modified == 1))) {
    d->newCanvas(p.w, p.h, L"Load");
  } else if (asNewDocument) {
    if (newDoc(p.w, p.h, L"Load") < 0) {
      MessageBoxW(0, L"Too many documents. Please close some", L"Warning", 0);
      gtemp.reopenFl = 0;
      return false;
    }
    d = &doc[cd];
    d->centerCanvas();
  }
  gtemp.reopenFl = 0;

  if (!asNewDocument) {
    if (!layer) return false;
    if (d && d->isColorModeLAB())
      for (size_t i = 0; i < bgra.size(); i += 4) {
        uint8_t rgb[4] = {bgra[i + 2], bgra[i + 1], bgra[i], 255};
        _mlab::RGB2LAB_table(rgb);
        bgra[i + 2] = rgb[0], bgra[i + 1] = rgb[1], bgra[i] = rgb[2];
      }
    layer->loadFon(p.w, p.h, bgra.data());
    return true;
  }
  if (!d || !d->isOpen()) return false;
  _layer& target = d->layers[d->currentLayer];
  target.loadFon(p.w, p.h, bgra.data());
  target.makePreviewTexture();
  d->refresh();
  return true;
}

// ---- Saving the picture ----------------------------------------------------------------

namespace {

void labToRgb(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) _mlab::LAB2RGB_table(pixels + i * 4);
}

bool writeBmp(const std::wstring& path, const uint8_t* rgba, int w, int h) {
  // Three channels: stb writes the 24-bit form with its 54-byte headers.
  const size_t count = size_t(w) * size_t(h);
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[i * 3], rgba + i * 4, 3);
  std::vector<uint8_t> out;
  if (!stbi_write_bmp_to_func(appendBytes, &out, w, h, 3, rgb.data()) || out.empty()) return false;
  return writeFileThroughTemporary(path, out.data(), out.size());
}

bool writeJpg(const std::wstring& path, const uint8_t* rgba, int w, int h, int quality) {
  std::vector<uint8_t> out;
  return jpegEncode(rgba, w, h, 3, 4, quality, out) &&
         writeFileThroughTemporary(path, out.data(), out.size());
}

bool writePng(const std::wstring& path, const uint8_t* rgba, int w, int h) {
  std::vector<uint8_t> out;
  return pngEncode(rgba, w, h, 4, out) && writeFileThroughTemporary(path, out.data(), out.size());
}

}  // namespace

bool saveBmpJpg(const std::wstring& path, int kind) {
  if (!doc || !doc[cd].isOpen() || !doc[cd].renderdata) return false;
  _DOCUMENT& d = doc[cd];
  const int w = d.canvas.width, h = d.canvas.height;
  const size_t count = size_t(w) * size_t(h);
  _doctex& tex = d.paperTexture;
  if (tex.enabled && tex.overOn) {
    d.refresh();
    d.makeRenderData();
    tex.addOverlayLayer(d.renderdata, 0, 0, w, h, false);
    d.refresh();
  }
  std::vector<uint8_t> pixels;
  if (kind == 2 && !(tex.enabled && tex.underOn)) {
    // Without the paper under the layers the picture keeps its transparency.
    pixels.assign(count * 4, 0);
    _rectd whole{0, 0, w, h};
    if (d.layersCount > 0 &&
        !d.createBufferForPngFromTo_withMaskFolds(0, d.layersCount - 1, whole, pixels.data(), 0))
      return false;
    if (tex.enabled && tex.overOn) tex.addOverlayLayer(pixels.data(), 0, 0, w, h, false);
  } else {
    pixels.assign(d.renderdata, d.renderdata + count * 4);
  }
  if (d.isColorModeLAB()) labToRgb(pixels.data(), count);

  const size_t slash = path.find_last_of(L'/');
  fastexport.lastSaveFolder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  bool ok = false;
  if (kind == 0) ok = writeBmp(path, pixels.data(), w, h);
  else if (kind == 1) ok = writeJpg(path, pixels.data(), w, h, int(fastexport.jpgQuality));
  else ok = writePng(path, pixels.data(), w, h);
  if (kind == 2) {
    d.refresh();
    d.rebuildRenderData_split0();
  }
  return ok;
}

// ---- The drawing-step snapshot ------------------------------------------------------------

bool saveJpgFormat_THREAD(const std::wstring& path) {
  _savepsdthread& s = mthr.saver;
  const int index = s.docIndex.load();
  if (!doc || index < 0 || index >= kDocumentCount || !doc[index].renderdata) {
    s.releaseDocument();
    return false;
  }
  const _DOCUMENT& d = doc[index];
  const int w = d.canvas.width, h = d.canvas.height;
  const size_t count = size_t(w) * size_t(h);
  std::vector<uint8_t> copy(d.renderdata, d.renderdata + count * 4);
  const bool lab = d.isColorModeLAB();
  // From here on the main thread may change the document.
  s.releaseDocument();
  if (lab) labToRgb(copy.data(), count);
  return writeJpg(path, copy.data(), w, h, 100);
}

// ---- Raw decoding ------------------------------------------------------------------------

uint8_t* loadRastorToBuffer(const std::wstring& path, int* width, int* height, int* channels) {
  std::vector<uint8_t> file;
  if (!readWholeFile(path, file)) return nullptr;
  _picture p;
  if (!decodeStb(file, kPicturePng | kPictureBmp, p) && !decodeJpeg(file, p)) return nullptr;
  auto* out = new uint8_t[p.pixels.size()];
  std::memcpy(out, p.pixels.data(), p.pixels.size());
  *width = p.w;
  *height = p.h;
  *channels = p.n;
  return out;
}
