// The layers that multi-layer commands act on: moving and aligning,
// deleting, grouping, clearing, live opacity. Never empty where it is read:
// an empty bundle first receives the current layer. After every add and
// remove the current layer is the lowest member, masks are members only
// with their owners, and a folder that is a member with anything else has
// all its members in.
#pragma once
#include <cstdint>
#include <vector>

class _DOCUMENT;

class _lbundle {
 public:
  std::vector<int32_t> slots;  // ascending arrange order; lowest is the current layer
  uint8_t lock = 0;            // while 1, reset leaves the bundle unchanged
  int32_t grabbed = 0;         // row by which the layer list drags the bundle
  // Axis of a drag with the left Shift key held: 0 horizontal, 1 vertical,
  // 2 not decided yet (set back to 2 when a drag starts).
  static inline int32_t axisMode = 2;

  // ---- Membership (layer_bundle.cpp) ----
  // Unless locked, the bundle becomes exactly the current layer.
  void reset();
  int cnum();
  bool layerInBundle(int slot);
  int findNomerInArr(int slot);
  bool isBundleHaveFolder();
  // Widens `top` and `bottom` (live slots) to the highest and lowest member.
  void getMaxMinLayerArrangeInBundle(int& top, int& bottom);
  void sortByArrange();
  bool removeSingleMask();
  void changeToBottomLayer();
  // Toggles the layer, with its mask's owner and a folder's members.
  void addToBundle(int slot);
  void removeFromBundle(int slot);
  // Range selection from the bundle to the layer.
  void addToBundleShift(int slot);
  // Adds every linked mask whose owner is a member.
  void addMasksToBundle();
  void addMasksToBundle_chainsOnly();

  // ---- Moving on the canvas (layer_reorder.cpp) ----
  // One pointer move of the move tool's drag (x = y = 0), or the current
  // layer's grid offsets given; the members follow by the same delta.
  void layersMoveMove(int x, int y, bool shiftHeld = false);
  // Moves the layers to where a drag to the current layer's grid offsets
  // (x, y) takes them (replaying a move).
  void undoLayersMove(int x, int y);

 private:
  // The document that embeds this bundle.
  _DOCUMENT& owner();
  void readable();
};
