// Merging layers into one, dropping a layer's pixels into the layer below and
// duplicating layers and folders, on a document's stack. Each is one undo
// step; a refused command changes nothing and records nothing.
#pragma once
#include <cstdint>
#include <string>

class _DOCUMENT;

// ---- Merge (layer_merge.cpp, layer_merge_bundle.cpp) ----
// The current layer into the layer below (a mask into its owner); a
// selection of several layers goes to collapseLayersBundle.
void collapseLayer(_DOCUMENT& d);
// Every selected layer into the lowest selected one.
void collapseLayersBundle(_DOCUMENT& d);
// A selection with a folder or two clipped layers rendered into one new
// layer; false when the selection holds neither (nothing changed).
bool collapseMulti(_DOCUMENT& d);
// The visible content of the current folder as a new layer in its place.
void mergeGroup(_DOCUMENT& d);

// ---- Drop (layer_drop.cpp) ----
void dropToDownLayer(_DOCUMENT& d);
void dropToDownLayerBundle(_DOCUMENT& d);

// ---- Duplicate (layer_duplicate.cpp) ----
void duplicateLayer(_DOCUMENT& d);
void duplicateBundle(_DOCUMENT& d);
void duplicateFolder(_DOCUMENT& d);
// The name the copy in `slot`, still named like its source, takes: " copy"
// added once, an earlier count cut off, then the number of other live
// layers whose names contain that name.
std::wstring copyLayerName(const _DOCUMENT& d, int slot);

// ---- The per-pixel rules, shared by the commands and their tests ----
namespace mergerule {

// s over d (R, G, B, A bytes) with a = the source's effective alpha 0..1.
// hidden: the target's own alpha does not count (it is being replaced);
// clip: the result may only be as opaque as d was; rounded: the
// multi-layer form (+0.5 and alpha 255 above 0.999) instead of the
// truncating merge down. viaBlend mixes through the program-wide blend mode
// (modes above 0, or a layer weighed by its mask).
void pixel(const uint8_t* s, uint8_t* d, float a, bool viaBlend, bool hidden, bool clip, bool rounded);
// The factor of a layer's opacity for its 8-bit alpha, rounded to single.
inline float opacityFactor(float opacity) { return float(double(opacity) * 0.0039215686); }
// A byte as 0..1 the way the merge reads alphas and selections.
inline float unit(uint8_t v) { return float(double(v) * 0.0039215686); }

}  // namespace mergerule
