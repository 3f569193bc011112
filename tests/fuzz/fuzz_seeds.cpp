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
#include "../library/abr_writer.h"
#include "aids/ruler_states.h"
#include "app/fast_export_slots.h"
#include "app/workspace_files.h"
#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "colourcorrection/colour_mask.h"
#include "colourcorrection/fraw.h"
#include "colourcorrection/fraw_files.h"
#include "document/anim_frames.h"
#include "document/usage_stats.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "files/recent_files.h"
#include "files/timelapse.h"
#include "library/arrangement_lists.h"
#include "library/brush_categories.h"
#include "library/colour_library_file.h"
#include "library/gradient_packages.h"
#include "library/library_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"

namespace {

namespace fs = std::filesystem;

// Widens byte by byte, so a path has to be plain ASCII to keep its meaning.
std::wstring wide(const fs::path& p) {
  const std::string s = p.string();
  return std::wstring(s.begin(), s.end());
}

// A file that is absent or cannot be opened gives an empty vector, which put() then turns into a
// test failure.
std::vector<uint8_t> bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The assertion leaves only this helper, so the test is marked failed but goes on to its next
// seed. A seed of the same name from an earlier run is replaced.
void put(const fs::path& root, const std::string& reader, const std::string& name,
         const std::vector<uint8_t>& bytes) {
  ASSERT_FALSE(bytes.empty()) << reader << "/" << name;
  fs::create_directories(root / reader);
  std::ofstream(root / reader / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Takes the file as it is on disk, so the writer must have closed it first; a missing or empty
// file fails in put().
void copyFile(const fs::path& root, const std::string& reader, const std::string& name,
              const fs::path& from) {
  put(root, reader, name, bytesOf(from));
}

// The first lines of a text file, enough to show its shape.
std::vector<uint8_t> headOf(const fs::path& p, int lines) {
  std::ifstream in(p, std::ios::binary);
  std::string line, out;
  // The count is tested before getline, so no line beyond the limit is read. getline drops the
  // newline and it is put back here, which also gives one to a last line that had none.
  for (int i = 0; i < lines && std::getline(in, line); ++i) out += line + "\n";
  return std::vector<uint8_t>(out.begin(), out.end());
}

// A small picture of channels bytes per pixel with a gradient and holes.
std::vector<uint8_t> picture(int w, int h, int channels) {
  // Each factor is widened before multiplying, so the product is not worked out in int.
  std::vector<uint8_t> px(size_t(w) * size_t(h) * size_t(channels));
  // The row number times 11 is mixed into a ramp of 37 per byte, so neighbouring rows differ. With
  // w 6 and 4 channels a row is 24 bytes: byte 25 is in row 1 and gives 925 ^ 11 = 918, stored as
  // 150.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 37) ^ (i / size_t(channels * w)) * 11);
  return px;
}

std::vector<uint8_t> png(int w, int h, int channels) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> px = picture(w, h, channels);
  // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal form. If
  // the encoder leaves nothing in out, put() reports that too.
  EXPECT_TRUE(pngEncode(px.data(), w, h, channels, out));
  return out;
}

// Callback for stb_image_write, which hands over a picture in pieces; context is the vector that
// collects them. It only appends, so the vector must be empty before a new picture starts.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

TEST(FuzzSeeds, MakeSeeds) {
  const char* target = std::getenv("CV_FUZZ_SEEDS");
  // Unset and empty count alike, and the test skips before it creates or changes anything.
  if (!target || !*target) GTEST_SKIP() << "CV_FUZZ_SEEDS names no folder";
  const fs::path root(target);
  const fs::path work = cvtest::freshFolder("seeds");
  const fs::path user = fs::path(cvtest::homeDir()) / "Corvendale";
  // The result of findReader is dereferenced at once, so the name has to be one that readers()
  // lists.
  cvfuzz::setUpProcess(*cvfuzz::findReader("brush_file"));

  // Curves and the curve presets file.
  _graphminibase line, bent;
  bent.resize(4);
  // Four points at x 0, 1/3, 2/3 and 1 with y going 0.2, 0.8, 0.2, 0.8. The handles lie 0.1 to
  // each side, so the first reaches x -0.1 and the last 1.1, outside the range of the points
  // themselves.
  for (int i = 0; i < 4; ++i) {
    _graphpoint& p = bent.points[size_t(i)];
    p.x = i / 3.0;
    p.y = (i % 2) ? 0.8 : 0.2;
    p.inx = p.x - 0.1, p.iny = p.y, p.outx = p.x + 0.1, p.outy = p.y;
  }
  for (auto [name, curve] : {std::pair{"line.bin", &line}, std::pair{"bent.bin", &bent}}) {
    FILE* f = std::fopen((work / name).c_str(), "wb");
    ASSERT_TRUE(writeGraphminibaseToFile(curve, f));
    // Closed before the copy, since the record may still sit in the stream's buffer and copyFile
    // reads the file from disk.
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
  // The same four-point curve goes into the brush and into its dynamics, so neither seed holds
  // just the curves that init() leaves.
  b.hardnessCurve = bent;
  b.ctrl[0].graph[0] = bent;
  ASSERT_TRUE(b.saveBrush(wide(work / "brush.dat").c_str()));
  copyFile(root, "brush_file", "brush.dat", work / "brush.dat");
  ASSERT_TRUE(b.saveBrushCtrl(wide(work / "dynamics.ctrl").c_str()));
  copyFile(root, "dynamics_file", "dynamics.ctrl", work / "dynamics.ctrl");
  // A preview that cannot be made is no failure: the dynamics_picture reader gets a PNG further
  // down in any case.
  if (b.saveBrushPreview(wide(work / "preview.png").c_str()))
    copyFile(root, "dynamics_picture", "preview.png", work / "preview.png");
  // Comes after the last of the writers that read b.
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
    // Emptied so that no bytes of the BMP can end up in front of the JPG.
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
    // The save functions take only a path; the document they write is the one that cd selects, so
    // cd is set before each save.
    cd = 1;
    d.init(40, 30, 2);
    d.layersCount = 2;
    d.layers[1].name = L"Top";
    uint8_t* t = d.layers[1].tileForWrite(80, 80);
    // Fills 20480 bytes in runs of 1024 equal values, rising by 17 from run to run. Run 15 holds
    // 255, and run 16 would be 272 and wraps to 16. The tile must be at least that large.
    for (int i = 0; i < 128 * 40 * 4; ++i) t[i] = uint8_t((i / 1024) * 17);
    // Writing through the raw tile pointer tells the layer nothing, so its box is set by hand
    // before the save.
    d.layers[1].optSetFullBox();
    ASSERT_TRUE(saveCvdFormat(wide(work / "two.cvd")));
    copyFile(root, "cvd", "two.cvd", work / "two.cvd");
    // The same document as PSD, and as PSD with a folder and a mask.
    ASSERT_TRUE(savePsdFormat(wide(work / "two.psd")));
    copyFile(root, "psd", "two.psd", work / "two.psd");
    // Two readers take PSD files, so each PSD seed is stored once for each of them.
    copyFile(root, "psd_file", "two.psd", work / "two.psd");
    _DOCUMENT& e = doc[2];
    cd = 2;
    e.init(24, 20, 3);
    e.layersCount = 3;
    // Layer 2 is the folder and comes after its two children in the array: layer 0, an ordinary
    // layer, and layer 1, the mask. Both name it by its index.
    e.layers[0].parent = 2;
    e.layers[2].isFolder = 1;
    e.layers[1].isMask = 1;
    e.layers[1].parent = 2;
    // Stops before layer 2, so the folder gets no pixels.
    for (int s = 0; s < 2; ++s) {
      uint8_t* m = e.layers[s].tileForWrite(80, 80);
      // The mask's bytes are the layer's plus 50, modulo 256, so the two can be told apart: byte
      // 40 is 280, stored as 24, in layer 0 and 330, stored as 74, in layer 1.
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
    // The negative offset puts part of the layer outside the 12 by 9 canvas.
    a.setOffset(-3, 2);
    a.setSize(6, 4);
    // The picture must match the size set above: 6 * 4 pixels of 4 bytes, 96 bytes in all.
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
    // The first 25 of the 60 bytes are 9, the rest climb by 3 from 75 to 177. Row 0 is thus one
    // single run, row 1 starts with a run of five and then changes at each byte, and row 2 has no
    // repeats.
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t(i < 25 ? 9 : i * 3);
    std::vector<uint8_t> coded;
    ASSERT_GT(_cvd::packRle(plane.data(), coded, rows, width), 0);
    // Put in front after packing, because packRle produces only the block. Storing the sizes less
    // one, here 2 and 19, lets a byte cover 1 to 256.
    coded.insert(coded.begin(), {uint8_t(rows - 1), uint8_t(width - 1)});
    put(root, "rle_block", "three-rows.bin", coded);
  }

  // Settings files of the user data folder.
  opt.saveOptions();
  // saveOptions chooses its own place, so the seed is fetched from the user data folder. Its
  // result is not looked at; a missing file shows up as a failure in put().
  copyFile(root, "options", "opt.dat", user / "Data/opt.dat");
  // Here, as with the other writers called inside an if, a refusal leaves the seed out without
  // failing the test.
  if (canvpres.savePresetsList()) copyFile(root, "canvas_presets", "canvp.dat", user / "Data/canvp.dat");
  _stabpresets stab;
  if (stab.savefile(wide(work / "presets.cvnstab")))
    copyFile(root, "stabiliser_presets", "presets.cvnstab", work / "presets.cvnstab");
  {
    _INTERFACE iface;
    // irf points at a local interface while the writer runs, and must be put back before iface
    // goes out of scope, or it would dangle.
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
    // A language is created and loaded only when the process has none yet.
    if (!loc) {
      createDefaultLanguageFile();
      loadLoc();
    }
    keyb = _keyboard();
    keyb.init();
    keyb.saveKeybPreset();
    // Both presets are saved to prs1.kbd, so this one has to be copied out before the second save
    // overwrites it.
    copyFile(root, "keyboard_preset", "default.kbd", user / "Data/prs1.kbd");
    // Undo's chord is handed to Fit Canvas first; the other way round, both entries would end up
    // with the new four-key chord.
    keyb.entries[kHkFitCanvas].chord = keyb.entries[kHkUndo].chord;
    keyb.entries[kHkUndo].chord = _definekeybase{{kKeyShift, kKeyCmd, kKeyAlt, kKeyZ}};
    keyb.saveKeybPreset();
    copyFile(root, "keyboard_preset", "changed.kbd", user / "Data/prs1.kbd");
    // Drops the changed chords, so they do not reach code that runs later in this process.
    keyb = _keyboard();
    irf = kept;
  }
  stabglob.save();
  // save() is called without looking at a result, so the file's existence decides whether there is
  // a seed.
  if (fs::exists(user / "Data/stg.dat")) copyFile(root, "stabiliser_settings", "stg.dat", user / "Data/stg.dat");

  // Installed files: a layout, and the heads of the language and tip files.
  const fs::path data(cvtest::dataDir());
  copyFile(root, "layout", "1.cvnui", data / "Defaults/1.cvnui");
  // Only the first 40 lines, which keeps the seed short.
  put(root, "language_file", "English.txt", headOf(data / "Local/English.txt", 40));
  put(root, "tooltip_file", "t-English.txt", headOf(data / "Tooltips/t-English.txt", 40));

  // A brush package of the current brush, when it stays small.
  if (writeBrushPackage(wide(work / "library.cvnbrushes"), 10) &&
      fs::file_size(work / "library.cvnbrushes") < 256 * 1024)
    copyFile(root, "brush_package", "library.cvnbrushes", work / "library.cvnbrushes");

  // A form pack the library writes.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(user / "Brush/Packs"))
    if (e.is_regular_file() && e.path().extension() == ".dat") {
      // One pack is enough. Directory order is unspecified, so which pack is taken can differ
      // between machines.
      copyFile(root, "form_pack", "pack.dat", e.path());
      break;
    }
  cvtest::resetLists();
  // Takes out the message capture that setUpProcess installed, so later tests do not have their
  // boxes answered by it.
  messageBoxHook = nullptr;
}

// The seeds of the readers of the library, the workspace and the small
// records, each from the writer the program saves that file with (ABR and
// ASE sets, which the program only reads, as the reader's tests write them).
TEST(FuzzSeeds, MakeSeedsOfTheLibraryAndWorkspace) {
  const char* target = std::getenv("CV_FUZZ_SEEDS");
  if (!target || !*target) GTEST_SKIP() << "CV_FUZZ_SEEDS names no folder";
  const fs::path root(target);
  const fs::path work = cvtest::freshFolder("seeds-more");
  const fs::path user = fs::path(cvtest::homeDir()) / "Corvendale";
  // Checks that a writer really left a file and names the reader when it did not. The failure is
  // not fatal, so the remaining seeds are still made. The size is asked for only once the file is
  // known to exist, as file_size throws otherwise.
  const auto keep = [&](const char* reader, const char* name, const fs::path& from) {
    if (fs::exists(from) && fs::file_size(from) > 0) copyFile(root, reader, name, from);
    else ADD_FAILURE() << reader << ": no file written at " << from;
  };
  cvfuzz::setUpProcess(*cvfuzz::findReader("category_icon"));

  {
    abrtest::Tip a, b;
    a.samples = abrtest::samplesOf(2, 2, 1);
    // The samples are made for the same 3 by 2 size as the tip. This second tip has its
    // compression set to 1, and only the v2 set includes it.
    b.w = 3, b.h = 2, b.compression = 1, b.samples = abrtest::samplesOf(3, 2, 2);
    put(root, "abr", "v2.abr", abrtest::setV12(2, {a, b}));
    put(root, "abr", "v6.abr", abrtest::setV6(2, {a}));
  }
  {
    // Group "Warm" holding an RGB and a grey colour.
    std::vector<uint8_t> b = {'A', 'S', 'E', 'F', 0, 1, 0, 0, 0, 0, 0, 4};
    // Numbers are stored high byte first: 0xc001 becomes c0 01. The two helpers below build on
    // this one, so they keep the same order.
    const auto u16 = [&](int v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); };
    const auto u32 = [&](uint32_t v) { u16(int(v >> 16)), u16(int(v & 0xffff)); };
    // Copies the float's bits unchanged into an integer: 0.25 is 0x3e800000 and is written as 3e
    // 80 00 00.
    const auto f = [&](float x) { uint32_t v; std::memcpy(&v, &x, 4); u32(v); };
    const auto block = [&](int type, const std::u16string& name, int values, const char* model) {
      u16(type);
      // The length counts what follows it: 2 bytes for the name's length, the name with its
      // closing zero at 2 bytes a character, and for a colour the model, the values and a last
      // 2-byte field. "Red" gives 2 + 8 + 4 + 12 + 2 = 28, the group "Warm" 2 + 10 = 12.
      u32(uint32_t(2 + 2 * (name.size() + 1) + (model ? 4 + 4 * values + 2 : 0)));
      // The closing zero, written after the characters, is counted as well.
      u16(int(name.size() + 1));
      for (char16_t c : name) u16(c);
      u16(0);
      // A group start ends with its name; only colours go on with a model and values.
      if (!model) return;
      // Exactly four characters are copied, so a shorter model name is padded with a space, as in
      // "RGB ".
      b.insert(b.end(), model, model + 4);
      for (int i = 0; i < values; ++i) f(0.25f * float(i + 1));
      u16(2);
    };
    block(0xc001, u"Warm", 0, nullptr);
    block(0x0001, u"Red", 3, "RGB ");
    block(0x0001, u"Grey", 1, "Gray");
    // The group's end has neither name nor contents, so it is written directly with length 0. It
    // is the fourth block, which makes up the 4 announced in the header.
    u16(0xc002), u32(0);
    put(root, "ase", "warm.ase", b);
  }
  {
    std::vector<_colorlib_color> items(3);
    // The positions run 2, 1, 0, against the order of the array, and the second item lies in the
    // folder at index 0. The seed thus holds nesting and an order that differs from storage.
    items[0].isFolder = 1, items[0].name = L"Folder", items[0].position = 2;
    items[1].parent = 0, items[1].position = 1, items[1].index = 1;
    items[2].position = 0, items[2].index = 2, items[2].colorMode = 1;
    put(root, "colour_library", "three.cvncollib", writeCollibBytes(items));
  }
  {
    // Made only if the process has none, and left in place after the test.
    if (!fraw) fraw = new _fraw;
    put(root, "colour_preset", "preset.dat", fraw->presetBytes(L"Seed"));
    const fs::path presets = work / "presets";
    fs::create_directories(presets);
    const std::vector<uint8_t> preset = fraw->presetBytes(L"Seed");
    // The stream is a temporary that closes at the end of this statement, so the preset is
    // complete on disk before exportBundle runs.
    std::ofstream(presets / "1.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(preset.data()), std::streamsize(preset.size()));
    // The folder is passed with a closing slash, which the path itself does not carry.
    ASSERT_TRUE(ccfiles::exportBundle(wide(presets) + L"/", wide(work / "bundle.cvnfraw"), nullptr));
    keep("colour_bundle", "bundle.cvnfraw", work / "bundle.cvnfraw");
    _colormaskrec mask;
    std::vector<uint8_t> record;
    mask.writeRecord(record);
    put(root, "colour_mask", "mask.dat", record);
  }
  {
    // The last numbers of the three stops are 0, 1 and 0.5, so they are not given in rising order.
    _gradientmini g = gradientTrack({{255, 0, 0, 0}, {0, 0, 255, 1}, {0, 255, 0, 0.5f}});
    g.flag = 3;
    ASSERT_TRUE(_gradientmini::writeFile(wide(work / "three.dat").c_str(), g));
    keep("gradient_file", "three.dat", work / "three.dat");
    fs::create_directories(user / "Gradients");
    // writeGradientPackage receives only its output path, so the gradients are put into the user's
    // folder beforehand. Overwriting is allowed because copy_file would otherwise throw when a.dat
    // is already there.
    fs::copy_file(work / "three.dat", user / "Gradients/a.dat", fs::copy_options::overwrite_existing);
    // The second gradient differs from the first only in its flag, -1 against 3.
    g.flag = -1;
    ASSERT_TRUE(_gradientmini::writeFile(wide(user / "Gradients/b.dat").c_str(), g));
    ASSERT_TRUE(writeGradientPackage(wide(work / "set.cvngrad")));
    keep("gradient_package", "set.cvngrad", work / "set.cvngrad");
  }
  {
    const fs::path data(cvtest::dataDir());
    copyFile(root, "layout_import", "1.cvnui", data / "Defaults/1.cvnui");
    std::vector<uint8_t> out;
    const std::vector<uint8_t> rgb = picture(13, 7, 3);
    ASSERT_TRUE(stbi_write_bmp_to_func(appendBytes, &out, 13, 7, 3, rgb.data()));
    put(root, "place_image", "rgb.bmp", out);
    put(root, "place_image", "rgba.png", png(9, 17, 4));
    out.clear();
    ASSERT_TRUE(jpegEncode(rgb.data(), 13, 7, 3, 3, 90, out));
    put(root, "place_image", "rgb.jpg", out);
  }
  {
    _DOCUMENT& d = doc[1];
    cd = 1;
    d.init(40, 30, 1);
    d.layersCount = 1;
    ASSERT_TRUE(saveCvdFormat(wide(work / "one.cvd")));
    keep("cvd_place", "one.cvd", work / "one.cvd");
    _rulerstates states;
    states.states.push_back(_rulerstates::capture(d, 0));
    states.states.push_back(_rulerstates::capture(d, 1));
    // An empty result means success. If the write fails, the test still goes on and keep() checks
    // for the file.
    EXPECT_TRUE(states.writeFile(wide(work / "rulers.cvnrstates")).empty());
    keep("ruler_states", "rulers.cvnrstates", work / "rulers.cvnrstates");
    _recentfilesN recent;
    _recfile r;
    r.path = L"/tmp/picture.cvd";
    r.iconWidth = 4, r.iconHeight = 3;
    // Four bytes for each pixel of the 4 by 3 icon, 48 in all; the count has to agree with the
    // width and height above.
    r.pixels.assign(4 * 3 * 4, 200);
    recent.list.push_back(r);
    if (recent.save()) keep("recent_files", "recfiles.dat", user / "Data/recfiles.dat");
    if (!script) script = new _script;
    if (script->save(wide(work / "steps.cvnscript"))) {
      keep("drawing_script", "steps.cvnscript", work / "steps.cvnscript");
      // The same script serves both readers, each under its own file name.
      keep("script_autosave", "autosavescript.cvnscript", work / "steps.cvnscript");
    }
  }
  {
    // The interface's files, from the windows as the program has them.
    _INTERFACE iface;
    _INTERFACE* const kept = irf;
    irf = &iface;
    _wnd* const keptWnd = wnd;
    // A fresh set of windows stands in for the global array while the files are built; each gets
    // its own index as id and z, so no two share one.
    wnd = new _wnd[kWindowCount];
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i;
    // These builders return bytes and take no arguments, so what they store comes from global
    // state. They must run while irf and wnd point at the objects set up above.
    put(root, "workspace_cur", "cur.dat", curFileBytes());
    put(root, "workspace_irf", "irf.dat", irfFileBytes());
    put(root, "workspace_irf_colours", "irfcolors.dat", irfColorsFileBytes());
    put(root, "workspace_swatches", "swatches.dat", swatchesFileBytes());
    put(root, "workspace_wndcolors", "wndcolors.dat", wndColorsFileBytes());
    put(root, "workspace_wnds", "wnds.dat", wndsFileBytes());
    put(root, "custom_panels", "customwnds.dat", customPanelsFileBytes());
    if (savePolzunsKeysTo(wide(work / "sliderskeys.dat"))) keep("slider_keys", "sliderskeys.dat", work / "sliderskeys.dat");
    saveQuickExportSettings();
    keep("fast_export", "fexp.dat", user / "Data/fexp.dat");
    // Both values of the flag, 1 and 0, occur in the first list.
    put(root, "folder_states", "folders.dat",
        _saveFolderNames::serialise({{L"Basic", 1}, {L"Mine", 0}}, {{L"Paper", 1}}));
    keyb = _keyboard();
    keyb.init();
    keyb.saveKeybPreset();
    // An exported preset has the same content as the saved one, so prs1.kbd is kept under the
    // import's extension.
    keep("keyboard_import", "default.cvnkbd", user / "Data/prs1.kbd");
    keyb = _keyboard();
    // Freed before the old pointer returns; after the next line wnd would name the kept array and
    // the delete would hit that one.
    delete[] wnd;
    wnd = keptWnd;
    irf = kept;
  }
  {
    if (mttool.saveTo(wide(work / "texttool.dat"))) keep("text_profile", "texttool.dat", work / "texttool.dat");
    const std::string line = "1.2.7\n";
    put(root, "version_file", "version.ini", std::vector<uint8_t>(line.begin(), line.end()));
    // The icon is saved for group 0, so the list must not be empty. The icon is then looked up in
    // the folder that group names.
    if (!brgroups.groups.empty() && brgroups.saveIconForBrushgroup(0))
      keep("category_icon", "ico.dtt", user / "Brush/Settings" / fs::path(brgroups.groups[0].folder) / "ico.dtt");
    // Replaces whatever separators were loaded with exactly two, so the file does not depend on
    // the user's lists.
    brgroups.seps.assign(2, {});
    brgroups.seps[0].pos = 1, brgroups.seps[1].pos = 3;
    if (brgroups.saveBrushGroupsSeparators()) keep("separators", "gsep.dat", user / "Data/gsep.dat");
    texarr.saveList();
    keep("arrangement", "texarr.dat", user / "Data/texarr.dat");
    if (animsteps.saveTo(wide(work / "anim.dat"))) keep("animation", "anim.dat", work / "anim.dat");
    // Unlike the other settings files, this one lies directly in the user data folder and not in
    // Data.
    if (globalstat.save(3, 14)) keep("statistics", "stats.dat", user / "stats.dat");
    if (globvideo.saveVideoOpt()) keep("video_options", "vopt.dat", user / "Data/vopt.dat");
    // Set before saveCrash, so that a last path is there when the record is written.
    autosave.lastPath = wide(user / "Autosaves/picture.cvd");
    if (autosave.saveCrash(true)) keep("crash_record", "cr.dat", user / "Data/cr.dat");
  }
  cvtest::resetLists();
  messageBoxHook = nullptr;
}

}  // namespace
