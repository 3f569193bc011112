// Photoshop document files (version 1, 8 bits per channel) in memory: the
// header values, the colour-mode data, the image resources, the layer
// records with their channels, and the merged image. `psdlib` knows nothing
// about documents; the PSD export and import map a document onto it.
//
// The reader reads the whole file into one block and checks every length,
// count, size and offset against its section and the file before it uses
// it; a bad file gives a result code and the object is not to be used.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace psdlib {

// Result codes of the reader and writer.
enum Result : int {
  kOk = 0,
  kCannotOpen = 2,       // the file cannot be opened for reading
  kShortRead = 3,        // fewer bytes were read than the file's size
  kCannotCreate = 4,     // the file cannot be written
  kBadSignature = 5,     // not "8BPS" version 1
  kBadColorMode = 6,     // colour mode other than bitmap, RGB or Lab
  kMissingData = 7,      // writing: a length is set but its bytes are missing
  kNoBlendSignature = 8, // a record or an additional block lacks "8BIM"
  kBadCompression = 9,   // a compression other than raw or RLE
  kBadDepth = 10,        // not 8 bits per channel
  kCorrupt = 11,         // a length, count, size or offset does not fit the file
  kTruncated = 12,       // the file ends before the sections it states
  kTooLarge = 13,        // the picture is wider or taller than kMaxSide
};

enum Compression : int16_t { kRaw = 0, kRle = 1 };
enum FolderType : int32_t { kNoFolder = 0, kOpenFolder = 1, kClosedFolder = 2, kDivider = 3 };

// The largest side of a PSD version 1 picture or layer, and the most pixels
// a single plane may have.
constexpr int32_t kMaxSide = 30000;
constexpr int64_t kMaxPlanePixels = int64_t(1) << 28;

struct ChannelInfo {
  int16_t id = 0;              // -2 mask, -1 transparency, 0 red, 1 green, 2 blue
  uint32_t length = 0;         // as stored, the compression word included
  std::vector<uint8_t> data;   // the decoded plane
};

class Layer {
 public:
  std::vector<uint8_t> imageData;  // A, R, G, B per pixel of the rectangle, row by row
  std::vector<uint8_t> rleAlpha, rleRed, rleGreen, rleBlue, rleMask;
  std::vector<uint8_t> maskData;   // one byte per pixel of the mask rectangle
  bool hasMask = false;
  int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
  uint8_t maskDefaultColor = 0;
  uint8_t maskFlags = 0;           // bit 0 relative to layer, bit 1 disabled, bit 2 invert
  uint8_t clipping = 0;
  FolderType folderType = kNoFolder;
  std::string name = "new layer";
  int32_t top = 0, left = 0, bottom = 100, right = 100;
  std::string blendModeKey = "norm";
  uint8_t opacity = 255;
  uint8_t flags = 0;               // bit 0 transparency protected, bit 1 hidden
  bool isSection = false;
  int16_t channelCount = 4;
  std::vector<ChannelInfo> channelInfos;
  int64_t channelDataLength = 0;

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  void setName(const std::string& n) { name = n; }
  void setBlendModeKey(const std::string& key) { blendModeKey = key; }
  void setOpacity(uint8_t o) { opacity = o; }
  void setVisible(bool visible);
  void setLoocking(bool locked);
  void setOffset(int32_t x, int32_t y);
  void setSize(int32_t w, int32_t h);
  void setFolderType(FolderType type);
  // imageData from the decoded channels 0, 1, 2 (and -1).
  void createImageData();
  // Packs the four planes of imageData, and maskData when hasMask. A plane
  // whose rows cannot be counted in 16 bits is left empty: it is written raw.
  void packRleImageData();
};

class Psd {
 public:
  bool noLayerInfo = false;
  std::vector<uint8_t> resources;
  std::vector<uint8_t> colorModeData;
  std::vector<Layer> layers;       // bottom layer first
  std::vector<uint8_t> mergedImage;  // reader: R, G, B, 255; writer: ignored, R, G, B
  int32_t colorMode = 3;
  int32_t targetLayer = 0;
  int32_t width = 454, height = 340;
  uint16_t channelCount = 3;
  int16_t depth = 8;
  bool firstAlphaIsTransparency = false;
  int16_t imageCompression = -1;

  int loadPsd(const std::wstring& path);
  // The header and the merged image only; false for any fault.
  bool loadPsdOnlyImagedata(const std::wstring& path);
  // The same two over bytes in memory.
  int loadFromMemory(const uint8_t* data, size_t bytes);
  bool loadOnlyImagedataFromMemory(const uint8_t* data, size_t bytes);
  void loadOnlyBackground();
  // Writes through a temporary file renamed over path.
  int savePsd(const std::wstring& path, int compression);
  // The whole file into out.
  int writeToMemory(std::vector<uint8_t>& out, int compression);

 private:
  int parseHeaderSection(const uint8_t* p, size_t bytes);
  int parseLayerInfo(const uint8_t* p, size_t bytes);
  int parseLayerRecords(const uint8_t* p, size_t bytes, size_t& used);
  int parseLayerImages(const uint8_t* p, size_t bytes);
  int parseImageDataSection(const uint8_t* p, size_t bytes);
  // Whether the image data section's planes fit the bytes left.
  int checkImageData(const uint8_t* p, size_t bytes) const;
  int readTargetLayer();
};

// Packs rows x width bytes, one row at a time; out gets the row counts and
// the rows. Returns the packed length, or -1 when a row needs more than
// 65535 bytes.
int packRle(const uint8_t* in, std::vector<uint8_t>& out, int rows, int width);
// Decodes a block of at most sourceBytes into rows x width bytes, each row
// from its own packets. Returns the bytes the block occupies, or -1 when its
// counts claim more than sourceBytes or a row does not come to its width.
int unpackRle(const uint8_t* src, size_t sourceBytes, uint8_t* dst, int rows, int width);

// Walks an image-resource block: calls visit(id, data offset, data size) for
// each record while the records stay inside the block.
template <class F>
void walkResources(const uint8_t* block, size_t bytes, F visit) {
  size_t at = 0;
  while (at + 12 <= bytes && block[at] == '8' && block[at + 1] == 'B' && block[at + 2] == 'I' &&
         block[at + 3] == 'M') {
    const int id = (block[at + 4] << 8) | block[at + 5];
    const size_t nameLen = block[at + 6];
    size_t sizeAt = at + 7 + nameLen;
    sizeAt += sizeAt & 1;
    if (sizeAt + 4 > bytes) return;
    const size_t size = (size_t(block[sizeAt]) << 24) | (size_t(block[sizeAt + 1]) << 16) |
                        (size_t(block[sizeAt + 2]) << 8) | size_t(block[sizeAt + 3]);
    const size_t dataAt = sizeAt + 4;
    if (size > bytes - dataAt) return;
    if (!visit(id, dataAt, size)) return;
    at = dataAt + size + (size & 1);
  }
}

}  // namespace psdlib
