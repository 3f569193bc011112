// A document's settings as one value: background, colour mode and paper
// texture; copying and comparing them, and the settings record the
// settings windows keep from the moment they opened.
//
// A `_docset` is a value: its paper texture never owns the GL texture or the
// scaled bytes of the texture it was copied from. Copies go through the
// equateDocsets family, which copies settings only.
#pragma once
#include <cstdint>
#include <string>

#include "document/paper_texture.h"
#include "foundation/types.h"

struct _docset {
  int32_t bgMode = 0;     // 0 white, 1 black, 2 bgColor
  int32_t colorMode = 0;  // 0 RGB, 1 LAB, 2 LAB with the native format's tables
  _rgba bgColor{255, 255, 255, 255};
  _doctex tex;

  _docset() = default;
  _docset(const _docset&) = delete;
  _docset& operator=(const _docset&) = delete;
};

// The settings of the current document as they were when the settings or
// paper-texture window opened; changeDocSet compares and records against it.
extern _docset docsetSaved;

// The settings part of a paper texture (everything but the GL texture, the
// bytes, the scaled size, the pixel offsets and the owning document).
void copyTextureSettings(_doctex& to, const _doctex& from);

// Background, colour mode and the texture's settings from `from` into `to`.
void equateDocsets(_docset* to, const _docset* from);
// The same from the current document.
void equateDocsets(_docset* to);
// The same into the current document.
void equateDocsets_cd(const _docset* from);
// Only the paper texture's settings into the current document.
void equateDocsets_cd_texonly(const _docset* from);
// Whether the paper textures of a and b agree. When their enabled flags
// agree, b's texture index first becomes that of the library texture named
// texName (0 when none is); background and colour mode are not compared.
bool isEqualeDocsets(const _docset* a, _docset* b, const std::wstring& texName);
