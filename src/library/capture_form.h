// Turning the selected part of the current layer into a new tip form or
// texture of the library. `makeForm` cuts the image out (trimmed to the
// painted content unless the whole selection box is wanted, grey ink on
// white or colours with alpha); confirming writes it as a PNG into the
// chosen folder and adds the new record. The pixel steps are free
// functions so they are checked on plain buffers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/library_records.h"

// A rectangle of canvas pixels, right and bottom exclusive.
struct _capturebox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

// Fills n RGBA pixels of canvas row y from column x0.
using _capturerows = std::function<void(int y, int x0, int n, uint8_t* out)>;

namespace capture {

// The box of the mask's non-zero bytes in a W x H mask; empty when none.
_capturebox selectionBox(const uint8_t* mask, int W, int H);
// Ink of one RGBA pixel: colour 255 - alpha; grey its luminance laid over
// white, which may come out as 256 for white.
int inkValue(const uint8_t* rgba, bool colour);
// The smallest box inside `box` holding every pixel of ink below 253;
// empty when there is none.
_capturebox trimToContent(const _capturebox& box, const _capturerows& rows, bool colour);

// Why a size is refused: 0 accepted, 1 texture over 4096, 2 form over 1024,
// 3 both sides at most 9 (no message), 4 a side at most 0.
int checkSize(int width, int height, bool texture);
// The message of a refusal, empty for none.
const wchar_t* sizeMessage(int check);

// The image of the box: colour keeps red, green, blue and scales alpha by
// the selection; grey gives 255 - (255 - ink) * m / 255 on all three, alpha
// 255. W is the mask's row length.
void fillImage(const _capturebox& box, const uint8_t* mask, int W, const _capturerows& rows, bool colour,
               std::vector<uint8_t>& out);
// Channels of a texture file: 1 grey; 4 when some alpha is 253 or less,
// else 3.
int textureChannels(const std::vector<uint8_t>& rgba, bool colour);
// The image as the bytes of a file of `channels` channels: 1 the first
// byte of each pixel, 3 laid over white, 4 as it is.
std::vector<uint8_t> fileBytes(const std::vector<uint8_t>& rgba, int channels);

}  // namespace capture

class _captureform {
 public:
  uint32_t previewTexture = 0;     // made and freed by the capture window
  std::vector<uint8_t> pixels;     // width x height RGBA, rows from the top
  int32_t width = 0, height = 0;
  int32_t formFolder = 0;
  uint8_t useForBrush = 0;
  uint8_t wholeRect = 0;
  uint8_t rgbaCapture = 0;
  uint8_t asTexture = 0;
  int32_t textureFolder = 0;
  uint8_t alsoPaper = 0;
  std::wstring textureName;        // the capture window's name field

  // Builds the image from the current document's selection and layer;
  // non-zero when one was made. A refused size keeps the previous image.
  int makeForm(bool texture);
  // The same from a mask and layer rows of a W x H canvas.
  int makeFrom(bool texture, const uint8_t* mask, int W, int H, const _capturerows& rows);
  // "Texture " and a number 0..99.
  void createNewRandNameForTex();
  // Stores the image as a new tip form; false when nothing was stored.
  bool confirmForm();
  // Stores it as a new texture under `textureName`; false (nothing
  // written) for a refused name or a failed write.
  bool confirmTexture();
  // Index of the record the last confirmation added, -1 none.
  int32_t added = -1;
};

extern _captureform captureform;
