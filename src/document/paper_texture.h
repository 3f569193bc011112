// The paper texture of a document and the document-tab preview. Minimal until
// the paper texture lands: the records, their defaults and their release.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _doctex {
 public:
  int32_t docIndex = -100;
  uint32_t glTexture = 0;
  uint8_t enabled = 0;
  uint8_t* brushData = nullptr;
  uint8_t* paperData = nullptr;
  int32_t textureIndex = 0;
  int32_t width = 0, height = 0;
  int32_t size = 512;
  _property sizeValue{512, 512, 0, 4096};
  _property contrast{100, 100, 0, 200};
  _property brightness{100, 100, 0, 200};
  _property offsetX{0, 0, 0, 1}, offsetY{0, 0, 0, 1};
  _property overOpacity{1, 1, 0, 1};
  _property underOpacity{1, 1, 0, 1};
  uint8_t invert = 0;
  int32_t offsetXPx = 0, offsetYPx = 0;
  uint8_t mirrored = 0;
  uint8_t overOn = 0;
  uint8_t underOn = 1;
  int32_t overBlend = 12;
  int32_t underBlend = 3;

  _doctex() = default;
  ~_doctex() { destroy(); }
  _doctex(const _doctex&) = delete;
  _doctex& operator=(const _doctex&) = delete;

  // The defaults for document `index`; releases nothing and keeps paperData.
  void init(int index);
  // Deletes the GL texture and frees both buffers.
  void destroy();
};

// The small picture of a document shown in the document tabs.
class _docmenuprev {
 public:
  uint32_t glTexture = 0;
  int32_t docIndex = 0;
  int32_t width = 0, height = 0;

  ~_docmenuprev() { deleteTexture(); }
  void deleteTexture();
  // Renders the document into a picture fitted into size x size.
  void makeTexture(float size);
};
