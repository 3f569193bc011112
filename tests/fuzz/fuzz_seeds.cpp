// Writes the seed inputs of the fuzz targets (tests/fuzz/seeds/<reader>/)
// with the program's own writers, so fuzzing starts from files the
// program really makes. Runs only when CV_FUZZ_SEEDS names the folder to
// fill:
//   CV_FUZZ_SEEDS=$PWD/tests/fuzz/seeds build/tests/test_fuzz_cases --gtest_filter='FuzzSeeds.*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../common/library_setup.h"
#include "../common/test_support.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "brush/brush.h"
#include "brush/curves.h"
#include "document/canvas_presets.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "files/cvd_format.h"
#include "files/image_files.h"
#include "files/psd.h"
#include "files/psd_document.h"
#include "brush/curve_records.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "library/brush_packages.h"
#include "fuzz_readers.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "stb_image_write.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"
#include "platform/window_placement.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

namespace {

namespace fs = std::filesystem;

std::wstring wide(const fs::path& p) {
  const std::string s = p.string();
  return std::wstring(s.begin(), s.end());
}

std::vector<uint8_t> bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& root, const std::string& reader, const std::string& name,
         const std::vector<uint8_t>& bytes) {
  ASSERT_FALSE(bytes.empty()) << reader << "/" << name;
  fs::create_directories(root / reader);
  std::ofstream(root / reader / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void copyFile(const fs::path& root, const std::string& reader, const std::string& name,
              const fs::path& from) {
  put(root, reader, name, bytesOf(from));
}

// The first lines of a text file, enough to show its shape.
std::vector<uint8_t> headOf(const fs::path& p, int lines) {
  std::ifstream in(p, std::ios::binary);
  std::string line, out;
  for (int i = 0; i < lines && std::getline(in, line); ++i) out += line + "\n";
  return std::vector<uint8_t>(out.begin(), out.end());
}

// A small picture of channels bytes per pixel with a gradient and holes.
std::vector<uint8_t> picture(int w, int h, int channels) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * size_t(channels));
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 37) ^ (i / size_t(channels * w)) * 11);
  return px;
}

std::vector<uint8_t> png(int w, int h, int channels) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> px = picture(w, h, channels);
  EXPECT_TRUE(pngEncode(px.data(), w, h, channels, out));
  return out;
}

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

TEST(FuzzSeeds, MakeSeeds) {
  const char* target = std::getenv("CV_FUZZ_SEEDS");
  if (!target || !*target) GTEST_SKIP() << "CV_FUZZ_SEEDS names no folder";
  const fs::path root(target);
  const fs::path work = cvtest::freshFolder("seeds");
  const fs::path user = fs::path(cvtest::homeDir()) / "Corvendale";
  cvfuzz::setUpProcess(*cvfuzz::findReader("brush_file"));

  // Curves and the curve presets file.
  _graphminibase line, bent;
  bent.resize(4);
  for (int i = 0; i < 4; ++i) {
    _graphpoint& p = bent.points[size_t(i)];
    p.x = i / 3.0;
    p.y = (i % 2) ? 0.8 : 0.2;
    p.inx = p.x - 0.1, p.iny = p.y, p.outx = p.x + 0.1, p.outy = p.y;
  }
  for (auto [name, curve] : {std::pair{"line.bin", &line}, std::pair{"bent.bin", &bent}}) {
    FILE* f = std::fopen((work / name).c_str(), "wb");
    ASSERT_TRUE(writeGraphminibaseToFile(curve, f));
    std::fclose(f);
    copyFile(root, "curve_record", name, work / name);
  }
  _graphminibase presets[3] = {line, bent, line};
  ASSERT_TRUE(writeGraphFile(wide(work / "graph.dat").c_str(), presets, 3, &bent));
  copyFile(root, "graph_file", "graph.dat", work / "graph.dat");

  // A brush, its dynamics and its pictures.
  _brush b;
  b.init();
  b.name = L"Seed";
  b.hardnessCurve = bent;
  b.ctrl[0].graph[0] = bent;
  ASSERT_TRUE(b.saveBrush(wide(work / "brush.dat").c_str()));
  copyFile(root, "brush_file", "brush.dat", work / "brush.dat");
  ASSERT_TRUE(b.saveBrushCtrl(wide(work / "dynamics.ctrl").c_str()));
  copyFile(root, "dynamics_file", "dynamics.ctrl", work / "dynamics.ctrl");
  if (b.saveBrushPreview(wide(work / "preview.png").c_str()))
    copyFile(root, "dynamics_picture", "preview.png", work / "preview.png");
  b.destructor();

  // Library pictures.
  for (const char* reader : {"group_icon", "brush_icon", "tip_form", "texture", "image_png"}) {
    put(root, reader, "grey.png", png(16, 12, 1));
    put(root, reader, "rgba.png", png(9, 17, 4));
  }
  put(root, "image_png", "rgb.png", png(20, 5, 3));
  put(root, "dynamics_picture", "rgba.png", png(9, 17, 4));

  // BMP and JPG as the picture writers make them.
  {
    std::vector<uint8_t> out;
    const std::vector<uint8_t> rgb = picture(13, 7, 3);
    ASSERT_TRUE(stbi_write_bmp_to_func(appendBytes, &out, 13, 7, 3, rgb.data()));
    put(root, "image_bmp", "rgb.bmp", out);
    out.clear();
    ASSERT_TRUE(jpegEncode(rgb.data(), 13, 7, 3, 3, 90, out));
    put(root, "image_jpg", "rgb.jpg", out);
    out.clear();
    const std::vector<uint8_t> grey = picture(16, 16, 1);
    ASSERT_TRUE(jpegEncode(grey.data(), 16, 16, 1, 1, 70, out));
    put(root, "image_jpg", "grey.jpg", out);
  }

  // A native document of two layers.
  {
    _DOCUMENT& d = doc[1];
    cd = 1;
    d.init(40, 30, 2);
    d.layersCount = 2;
    d.layers[1].name = L"Top";
    uint8_t* t = d.layers[1].tileForWrite(80, 80);
    for (int i = 0; i < 128 * 40 * 4; ++i) t[i] = uint8_t((i / 1024) * 17);
    d.layers[1].optSetFullBox();
    ASSERT_TRUE(saveCvdFormat(wide(work / "two.cvd")));
    copyFile(root, "cvd", "two.cvd", work / "two.cvd");
    // The same document as PSD, and as PSD with a folder and a mask.
    ASSERT_TRUE(savePsdFormat(wide(work / "two.psd")));
    copyFile(root, "psd", "two.psd", work / "two.psd");
    copyFile(root, "psd_file", "two.psd", work / "two.psd");
    _DOCUMENT& e = doc[2];
    cd = 2;
    e.init(24, 20, 3);
    e.layersCount = 3;
    e.layers[0].parent = 2;
    e.layers[2].isFolder = 1;
    e.layers[1].isMask = 1;
    e.layers[1].parent = 2;
    for (int s = 0; s < 2; ++s) {
      uint8_t* m = e.layers[s].tileForWrite(80, 80);
      for (int i = 0; i < 128 * 20 * 4; ++i) m[i] = uint8_t(i * 7 + s * 50);
      e.layers[s].optSetFullBox();
    }
    ASSERT_TRUE(savePsdFormat(wide(work / "folder.psd")));
    cd = 1;
    copyFile(root, "psd", "folder.psd", work / "folder.psd");
    copyFile(root, "psd_file", "folder.psd", work / "folder.psd");
  }
  // A file the PSD library writes raw.
  {
    psdlib::Psd p;
    p.width = 12;
    p.height = 9;
    psdlib::Layer a;
    a.setName("Raw");
    a.setOffset(-3, 2);
    a.setSize(6, 4);
    a.imageData = picture(6, 4, 4);
    p.layers = {a};
    std::vector<uint8_t> raw;
    ASSERT_EQ(p.writeToMemory(raw, psdlib::kRaw), psdlib::kOk);
    put(root, "psd", "raw.psd", raw);
    put(root, "psd_file", "raw.psd", raw);
  }

  // Run-length blocks: rows - 1, width - 1, then the block.
  {
    const int rows = 3, width = 20;
    std::vector<uint8_t> plane(size_t(rows * width));
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t(i < 25 ? 9 : i * 3);
    std::vector<uint8_t> coded;
    ASSERT_GT(_cvd::packRle(plane.data(), coded, rows, width), 0);
    coded.insert(coded.begin(), {uint8_t(rows - 1), uint8_t(width - 1)});
    put(root, "rle_block", "three-rows.bin", coded);
  }

  // Settings files of the user data folder.
  opt.saveOptions();
  copyFile(root, "options", "opt.dat", user / "Data/opt.dat");
  if (canvpres.savePresetsList()) copyFile(root, "canvas_presets", "canvp.dat", user / "Data/canvp.dat");
  _stabpresets stab;
  if (stab.savefile(wide(work / "presets.cvnstab")))
    copyFile(root, "stabiliser_presets", "presets.cvnstab", work / "presets.cvnstab");
  {
    _INTERFACE iface;
    _INTERFACE* const kept = irf;
    irf = &iface;
    hwndplace.x = 40, hwndplace.y = 30, hwndplace.width = 1200, hwndplace.height = 800;
    if (hwndplace.save()) copyFile(root, "window_placement", "wplace.dat", user / "Data/wplace.dat");
    irf = kept;
  }
  {
    // The default keyboard preset, and one with a chord of four keys moved.
    _INTERFACE iface;
    _INTERFACE* const kept = irf;
    irf = &iface;
    if (!loc) {
      createDefaultLanguageFile();
      loadLoc();
    }
    keyb = _keyboard();
    keyb.init();
    keyb.saveKeybPreset();
    copyFile(root, "keyboard_preset", "default.kbd", user / "Data/prs1.kbd");
    keyb.entries[kHkFitCanvas].chord = keyb.entries[kHkUndo].chord;
    keyb.entries[kHkUndo].chord = _definekeybase{{kKeyShift, kKeyCmd, kKeyAlt, kKeyZ}};
    keyb.saveKeybPreset();
    copyFile(root, "keyboard_preset", "changed.kbd", user / "Data/prs1.kbd");
    keyb = _keyboard();
    irf = kept;
  }
  stabglob.save();
  if (fs::exists(user / "Data/stg.dat")) copyFile(root, "stabiliser_settings", "stg.dat", user / "Data/stg.dat");

  // Installed files: a layout, and the heads of the language and tip files.
  const fs::path data(cvtest::dataDir());
  copyFile(root, "layout", "1.cvnui", data / "Defaults/1.cvnui");
  put(root, "language_file", "English.txt", headOf(data / "Local/English.txt", 40));
  put(root, "tooltip_file", "t-English.txt", headOf(data / "Tooltips/t-English.txt", 40));

  // A brush package of the current brush, when it stays small.
  if (writeBrushPackage(wide(work / "library.cvnbrushes"), 10) &&
      fs::file_size(work / "library.cvnbrushes") < 256 * 1024)
    copyFile(root, "brush_package", "library.cvnbrushes", work / "library.cvnbrushes");

  // A form pack the library writes.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(user / "Brush/Packs"))
    if (e.is_regular_file() && e.path().extension() == ".dat") {
      copyFile(root, "form_pack", "pack.dat", e.path());
      break;
    }
  cvtest::resetLists();
  messageBoxHook = nullptr;
}

}  // namespace
