// A document as a PSD file and back: layers, folders, masks, clipping, blend
// modes, opacity, visibility, the resolution and the current layer.
#pragma once
#include <cstdint>
#include <string>

namespace psdlib {
class Psd;
}
class _layer;

// ---- Export (psd_export.cpp) ----
// Writes the current document; true only when the file is complete and in
// place. A failure says so ("Can not write file " and the path).
bool savePsdFormat(const std::wstring& path);
// The background save's writer (declared with the save controller).
// Fills p from document docIndex; inBackground takes the tiles through the
// save controller's handshake. False when the document cannot be written.
bool buildPsdFromDocument(int docIndex, psdlib::Psd& p, bool inBackground);
// Creates or patches the document's image-resource block (resolution and
// target layer).
void createImageResources(int docIndex);
// The position of the current layer's record among the written records,
// counted from the bottom.
int getSubFoldsNum(int docIndex);
// The PSD key of blend mode mode ("norm" for an unknown one), and the mode of
// a key (fallback when the key is not one of ours).
const char* psdBlendKey(int mode);
// The key a document layer's record is written with: a folder's says how the
// stack composites it (pass-through), every other layer's its blend mode.
// Both saves take it from here.
const char* psdRecordBlendKey(const _layer& l);
int psdBlendMode(const std::string& key, int fallback);

// ---- Import (psd_import.cpp) ----
// Opens a file as a document (the current one when it is to be replaced, else
// a new one); 1 when the document was built. A file that cannot be read
// shows a message and changes nothing.
int loadPsdFormat(const std::wstring& path);
// The file's merged image into the current layer; 1 on success.
int loadPsdFormatOnlyImageResource(const std::wstring& path);
// The current document's resolution from its kept image resources.
void getDpiFromPsd();
// A layer name as stored: UTF-8, or Latin-1 when it is not valid UTF-8.
std::wstring psdNameToWide(const std::string& name);
