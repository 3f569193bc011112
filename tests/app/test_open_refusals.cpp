// Files that File > Open refuses: each says why in its message, and the
// open documents stay as they were.
#include "app/file_commands.h"
#include "../files/files_fixture.h"
#include "files/psd.h"
#include "files/psd_document.h"
#include "platform/file_choosers.h"
#include "stb_image_write.h"

namespace {

// A static inside a function, so that the chooser hook, which captures nothing, and the test share
// one path.
std::wstring& refusedChoice() {
  static std::wstring c;
  return c;
}

// The picture writer may call this several times for one file, so each piece is added after the
// last.
void appendTo(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Overwrites four bytes in place, lowest first, as BMP stores numbers; at + 3 must lie within the
// buffer. The function below writes highest first for PNG: 100000 becomes 00 01 86 a0.
void putLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void putBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// A PSD of count one-pixel layers, or one layer at (left, 0).
std::vector<uint8_t> psdOfLayers(int count, int32_t left) {
  psdlib::Psd p;
  p.width = 8;
  p.height = 8;
  psdlib::Layer l;
  l.setOffset(left, 0);
  l.setSize(1, 1);
  l.imageData = {255, 1, 2, 3};
  p.layers.assign(size_t(count), l);
  std::vector<uint8_t> out;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to return
  // the bytes.
  EXPECT_EQ(p.writeToMemory(out, psdlib::kRle), psdlib::kOk);
  return out;
}

class OpenRefusals : public FilesTest {
 protected:
  // Document 1 gets values that are easy to recognise: its size, a layer name, a changed mark and
  // a path. The test reads them back after each refusal.
  void SetUp() override {
    FilesTest::SetUp();
    fileChooserHook = [](int, const std::wstring&) { return refusedChoice(); };
    doc[0].init(20, 20, 1);
    doc[0].layersCount = 1;
    _DOCUMENT& d = doc[1];
    d.init(40, 30, 2);
    d.layersCount = 2;
    d.layers[1].name = L"Kept";
    paintRect(d.layers[1], 3, 4, 10, 10, _rgba{200, 10, 10, 255});
    d.refresh();
    d.makeRenderData();
    d.modified = 2;
    d.path = L"/nowhere/kept.cvd";
    cd = 1;
  }
  void TearDown() override {
    fileChooserHook = nullptr;
    FilesTest::TearDown();
  }
};

}  // namespace

TEST_F(OpenRefusals, EachSaysWhyAndChangesNothing) {
  const std::wstring dir = folder("refusals");
  ASSERT_TRUE(savePsdFormat(dir + L"good.psd"));
  const std::vector<uint8_t> psd = fileBytes(dir + L"good.psd");
  // Guards the edits at fixed offsets below, which need the whole header to be there.
  ASSERT_GT(psd.size(), 300u);

  std::vector<uint8_t> deep = psd, huge = psd;
  // In the PSD header the height is at bytes 14 to 17 and the bit depth at 22 and 23, highest byte
  // first. 0x9c40 is 40000.
  deep[23] = 16;
  huge[14] = 0, huge[15] = 0, huge[16] = 0x9c, huge[17] = 0x40;  // 40000 rows
  // The first channel of the first layer record packed with ZIP.
  const std::vector<uint8_t> layered = psdOfLayers(1, 0);
  std::vector<uint8_t> zipped = layered;
  {
    // header 26, three empty-ish lengths; the records of one layer without
    // a mask: 18 + 4 * 6 + 16 + extra, then the channel data.
    const size_t info = 26 + 4 + 4 + 4 + 4;  // colour data, resources, section, info lengths
    const size_t record = info + 2;
    const size_t extraAt = record + 18 + 4 * 6 + 12;
    const size_t extra = (size_t(zipped[extraAt]) << 24) | (size_t(zipped[extraAt + 1]) << 16) |
                         (size_t(zipped[extraAt + 2]) << 8) | zipped[extraAt + 3];
    const size_t data = extraAt + 4 + extra;
    ASSERT_LT(data + 1, zipped.size());
    // Finding the RLE mark here confirms the offset. The compression word has two bytes, highest
    // first, so the value is in the second.
    ASSERT_EQ(zipped[data + 1], psdlib::kRle);
    zipped[data + 1] = 2;
  }

  std::vector<uint8_t> rgb(16 * 8 * 3, 90), bmp, png;
  ASSERT_TRUE(stbi_write_bmp_to_func(appendTo, &bmp, 16, 8, 3, rgb.data()));
  ASSERT_TRUE(stbi_write_png_to_func(appendTo, &png, 16, 8, 3, rgb.data(), 16 * 3));
  // A row is 16 * 3 = 48 bytes, already a multiple of four and so without padding; cutting 48
  // removes exactly one row.
  std::vector<uint8_t> shortBmp(bmp.begin(), bmp.end() - 16 * 3), jpegBmp = bmp, unknownShort = bmp,
      packedShort = bmp, hugePng = png, hugeBmp = bmp;
  // Bytes 30 to 33 of a BMP hold its compression, where 4 means JPEG.
  putLe32(jpegBmp, 30, 4);
  // An unknown compression word with rows missing: refused before decoding.
  unknownShort.resize(60);
  putLe32(unknownShort, 30, 9);
  // 8-bit run-length packing without the bytes of its rows.
  packedShort.resize(54 + 8);
  // Byte 28 holds the bits per pixel, and compression 1 is the run-length packing for 8 bits.
  // Eight bytes remain after the 54 of the headers.
  packedShort[28] = 8;
  putLe32(packedShort, 30, 1);
  // The width follows the 8-byte signature and the length and type of the first chunk, so it
  // starts at 16. The chunk's checksum is left as it was; the message expected is still the one
  // about size.
  putBe32(hugePng, 16, 100000);
  putLe32(hugeBmp, 18, 100000);

  const std::vector<uint8_t> cut(psd.begin(), psd.begin() + std::ptrdiff_t(psd.size() / 2));
  struct Case {
    const char* what;
    const wchar_t* name;
    std::vector<uint8_t> file;
    const wchar_t* message;
  };
  // The file name matters as much as the bytes: the last case is a readable PSD refused for being
  // named .png.
  const std::vector<Case> cases = {
      {"truncated PSD", L"cut.psd", cut, L"Error opening file: the file is truncated"},
      {"PSD of 40000 rows", L"huge.psd", huge, L"Error opening file: the picture is larger than the canvas limit"},
      {"PNG of 100000 columns", L"huge.png", hugePng, L"Error opening file: the picture is larger than the canvas limit"},
      {"BMP of 100000 columns", L"huge.bmp", hugeBmp, L"Error opening file: the picture is larger than the canvas limit"},
      {"400 layers", L"many.psd", psdOfLayers(400, 0), L"Error opening file: too many layers for one document"},
      {"a layer 10241 px left of the canvas", L"far.psd", psdOfLayers(1, -10241),
       L"Error opening file: a layer lies too far outside the canvas"},
      {"16 bits", L"deep.psd", deep, L"Can not load file. Wrong Color Depth. Corvendale support only 8bit per channel"},
      {"ZIP channel", L"zip.psd", zipped, L"Error opening file: the file uses a compression other than raw and RLE (such as ZIP)"},
      {"BMP with JPEG inside", L"jpeg.bmp", jpegBmp, L"Error opening file: BMP with JPEG compression is not supported"},
      {"BMP short of its last row", L"short.bmp", shortBmp,
       L"Error opening file: the file is truncated: the BMP is too short for its rows"},
      {"packed BMP short of its rows", L"packed.bmp", packedShort,
       L"Error opening file: the file is truncated: the BMP is too short for its rows"},
      {"unknown BMP compression", L"unknown.bmp", unknownShort,
       L"Error opening file: the BMP's compression is not one this program reads"},
      {"a PSD named .png", L"psd.png", layered, L"Error opening file: the file is not a PNG picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    refusedChoice() = dir + c.name;
    writeBytes(refusedChoice(), c.file);
    // Emptied for each case, so that exactly one message must come from this attempt.
    shownMessages().clear();
    cd = 1;
    EXPECT_FALSE(LoadFile());
    // ASSERT, because the next line reads the first message and there must be one.
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0], c.message);
    EXPECT_EQ(cd, 1);
    for (int i = 2; i < kDocumentCount; ++i) EXPECT_FALSE(doc[i].isOpen()) << "document " << i;
    const _DOCUMENT& d = doc[1];
    EXPECT_EQ(d.layersCount, 2);
    EXPECT_EQ(d.layers[1].name, L"Kept");
    EXPECT_EQ(d.canvas.width, 40);
    EXPECT_EQ(d.modified, 2);
    EXPECT_EQ(d.path, L"/nowhere/kept.cvd");
  }
}
