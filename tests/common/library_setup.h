// The brush library as the program sets it up at start-up, for the tests
// of the library and the fuzz targets of its readers: emptying the
// program-wide resource lists and running the start-up steps in order.
#pragma once
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/form_packs.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "library/arrangement_lists.h"
#include "library/brush_categories.h"
#include "library/brush_icons.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/library_folders.h"
#include "library/library_globals.h"

namespace cvtest {

// Empties the library's lists without touching GL objects of a previous
// test beyond releasing them.
inline void resetLists() {
  for (_brush& b : brushf) b.destructor();
  brushf.clear();
  numberOfBrushes = 0;
  currentBrush = 0;
  brush = nullptr;
  brgroups.groups.clear();
  brgroups.seps.clear();
  brgroups.count = 0;
  currentGroup = 0;
  for (_groupicon& g : groupiconf) g.destructor();
  groupiconf.clear();
  numberOfGroupicons = 0;
  for (_brform& f : brformf) f.destructor();
  brformf.clear();
  numberOfBrforms = 0;
  brform = nullptr;
  for (_texture& t : texturef) t.destructor();
  texturef.clear();
  numberOfTextures = 0;
  brprev.destructor();
  brprev.count = 0;
  bfp.packs.clear();
  bfp.packFolders.clear();
  bfp.packCount = 0;
  texarr.folders.clear();
  brformsarr.folders.clear();
  brformFolders.clear();
  textureFolders.clear();
  brtool.brbundle.clear();
  brtool.selFolder = brtool.selSeparator = -1;
}

// The start-up steps of the library, in their stages' order.
inline void startLibrary() {
  createCorvendaleDefaults();
  prepareGroupicons();
  prepareBrforms();
  prepareBfpacks();
  prepareTextures();
  prepareBrprev();
  brushf.resize(kDefaultBrushItems);
  numberOfBrushes = kDefaultBrushItems;
  loadBrushes();
  selectCurrentBrush(0);
}

}  // namespace cvtest
