// What the layers panel shares with the popups it opens (the blend-mode
// chooser, the layer context menu, the layer picker): the row under the
// pointer, the blend modes saved when the chooser opened, the custom panel
// a relayed message came through, and the chooser's opener.
#pragma once
#include <cstdint>
#include <vector>

struct _layerpanelstate {
  // The slot of the row under the pointer when it is not the current layer, else -1.
  int32_t hoverLayer = -1;
  // The blend modes of the selected layers, in selection order, when the
  // chooser was opened from the panel; put back on Escape and before a choice.
  std::vector<int32_t> savedBlendModes;
  // The custom panel (23, 27 or 28) a copied control's message came through, else -1.
  int32_t relayCustomWnd = -1;
  // Who opened the blend-mode chooser: 1 the layers panel, 2 the brush panel,
  // 3 the gradient row, 4 the colour correction, 5 the bucket row, 6 the tip forms.
  int32_t blendOpener = 2;
};

extern _layerpanelstate layerpanel;
