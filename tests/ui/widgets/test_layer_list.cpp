// The layers panel's list: row layout with folders and masks, rename by a
// double click, the drop rules, dragging by mode with one undo step, Cmd on
// a thumbnail, quick mask ended from a row, the rows' tips and text layers'
// names.
#include <gtest/gtest.h>

#include "layer_list_fixture.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/window_kinds.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "history/undo_records.h"
#include "panels/layers/layers_panel.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"

namespace {

TEST_F(LayerListTest, RowsOfFoldersAndMasksAndTheirGeometry) {
  build({{"A", 'l'}, {"B", 'l', "F"}, {"BM", 'm', "F"}, {"F", 'f'}, {"C", 'l'}}, 300, 200);
  layout();
  EXPECT_FLOAT_EQ(row("C").y, 1);
  EXPECT_FLOAT_EQ(row("F").y, 41);
  EXPECT_FLOAT_EQ(row("B").y, 81);
  EXPECT_FLOAT_EQ(row("BM").y, 81);  // on its owner's row
  EXPECT_FLOAT_EQ(row("A").y, 121);
  EXPECT_FLOAT_EQ(list().contentHeight, 162);
  const _itemlayer& b = row("B");
  EXPECT_FLOAT_EQ(b.thumbW, 36);
  EXPECT_FLOAT_EQ(b.thumbH, 24);
  EXPECT_FLOAT_EQ(b.thumbY, 81 + 6 + 2);
  EXPECT_EQ(b.indent, 13);
  EXPECT_FLOAT_EQ(row("BM").x, 50 + 36 + 14);
  EXPECT_FLOAT_EQ(b.textX, 100 + 36 + 10);
  EXPECT_FLOAT_EQ(row("A").thumbX, 37);
  // Closing the folder hides its members.
  L("F").open = 0;
  layout();
  EXPECT_FLOAT_EQ(row("B").y, -10000);
  EXPECT_FLOAT_EQ(row("BM").y, -10000);
  EXPECT_FLOAT_EQ(row("A").y, 81);
  EXPECT_FLOAT_EQ(list().contentHeight, 122);
  build({});
  layout();
  EXPECT_FLOAT_EQ(list().contentHeight, 2);
}

TEST_F(LayerListTest, ADoubleClickRenamesOnlyTheCurrentLayer) {
  build({{"A", 'l'}, {"B", 'l'}});
  layout();
  at("A", row("A").textX + 5, 20);
  mouseFlags.doubleClick = 1;
  send(kMsgDoubleClick);
  EXPECT_NE(tool, kToolEditField);
  at("B", row("B").textX + 5, 20);
  send(kMsgDoubleClick);
  ASSERT_EQ(tool, kToolEditField);
  _edit& e = wnd[9].edits[0];
  EXPECT_EQ(e.text, L"B");
  EXPECT_EQ(e.selStart, 0);
  EXPECT_EQ(e.selEnd, 1);
  // Confirming the field renames the row's layer.
  e.text = L"Sky";
  e.confirm();
  EXPECT_EQ(L("B").name, L"Sky");
}

TEST_F(LayerListTest, DropRules) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    const char* grabbed;
    const char* over;  // the row the ghost's top is measured from
    float dy;          // the ghost's top relative to that row's top
    bool moves;
    const char* expected;
  };
  const Case cases[] = {
      {"a mask over its own owner stays until 10 down",
       {{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}, {"C", 'l'}}, "BM", "B", 8, false, "A B BM C"},
      {"a mask over its own owner moves past 10 down",
       {{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}, {"C", 'l'}}, "BM", "B", 12, true, "A BM B C"},
      {"a mask never goes to position 0",
       {{"A", 'l'}, {"B", 'l'}, {"BM", 'm'}, {"C", 'l'}}, "BM", "A", 0, false, "A B BM C"},
      {"a mask never goes onto a layer that has a mask",
       {{"A", 'l'}, {"AM", 'm'}, {"B", 'l'}, {"BM", 'm'}}, "AM", "B", 0, false, "A AM B BM"},
      {"a folder into itself finds no target",
       {{"A", 'l'}, {"X", 'l', "F"}, {"F", 'f'}, {"C", 'l'}}, "F", "X", 0, false, "A X<F F C"},
      {"a closed folder under the ghost takes the layer as its top member",
       {{"A", 'l'}, {"X", 'l', "G"}, {"G", 'F'}, {"C", 'l'}}, "C", "G", -5, true, "A X<G C<G G"},
      {"a layer moved up over the top row goes to the top",
       {{"A", 'l'}, {"B", 'l'}, {"C", 'l'}}, "A", "C", 0, true, "B C A"},
  };
  for (const Case& c : cases) {
    build(c.rows);
    d().changeLayer(S(c.grabbed));
    d().bundle.slots.assign(1, S(c.grabbed));
    d().bundle.grabbed = S(c.grabbed);
    layout();
    const int steps = d().ctrlz.pos;
    findLayerDrop(list(), S(c.grabbed), row(c.over).y + c.dy);
    const bool moved = applyLayerDrop(list());
    EXPECT_EQ(moved, c.moves) << c.what;
    EXPECT_EQ(stack(), c.expected) << c.what;
    EXPECT_EQ(d().ctrlz.pos, steps + (c.moves ? 1 : 0)) << c.what;
    EXPECT_EQ(tool, kToolInterface) << c.what;
  }
}

TEST_F(LayerListTest, ARefusedFolderDropLeavesNoUndoStepAndNoScriptRecord) {
  build({{"A", 'l'}, {"X", 'l', "F"}, {"F", 'f'}, {"C", 'l'}});
  d().changeLayer(S("F"));
  d().bundle.slots.assign(1, S("F"));
  script->iargs.assign(10, -7);
  const int steps = d().ctrlz.pos;
  list().dropPos = 1;  // onto its own member
  list().dragItem = -1;
  EXPECT_FALSE(applyLayerDrop(list()));
  EXPECT_EQ(stack(), "A X<F F C");
  EXPECT_EQ(d().ctrlz.pos, steps);
  EXPECT_EQ(script->iargs[0], -7);
  EXPECT_EQ(list().dropPos, -1);
}

TEST_F(LayerListTest, ABundleOfTwoMovesAsOneUndoStep) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}});
  d().changeLayer(S("C"));
  d().bundle.slots.assign(1, S("C"));
  d().bundle.addToBundle(S("D"));
  d().bundle.grabbed = S("D");
  layout();
  const int steps = d().ctrlz.pos;
  findLayerDrop(list(), S("D"), row("A").y + 2);
  ASSERT_TRUE(applyLayerDrop(list()));
  EXPECT_EQ(stack(), "C D A B");
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(stack(), "A B C D");
}

TEST_F(LayerListTest, DraggingByMode) {
  struct Case {
    int mode;
    const char* pressed;  // the current layer is D
    bool longPress;
    bool drags;
  } cases[] = {{2, "A", false, true}, {1, "A", false, false}, {1, "D", false, true},
               {0, "D", false, false}, {0, "D", true, true}};
  for (const Case& c : cases) {
    build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}});
    listState.barMode = c.mode;
    tool = 1;
    irf->pointerCaptured = 0;
    layout();
    at(c.pressed, 100, 20);
    pressHere();
    at(c.pressed, 100, 30);
    send(kMsgMove);
    if (c.longPress) {
      irf->pointerCaptured = 0;
      tool = kToolInterface;
      send(kMsgLongPress);
    }
    EXPECT_EQ(tool == kToolLayersDrag, c.drags) << "mode " << c.mode << " " << c.pressed;
    if (!c.drags) {
      pen.penDown = 0;
      send(kMsgLeftUp);
      continue;
    }
    EXPECT_EQ(d().bundle.grabbed, S(c.pressed));
    // Over the top row, then the release: the dragged layer goes there.
    const bool up = std::string(c.pressed) == "A";
    at(up ? "D" : "A", 100, 30);  // the ghost's top on that row
    layout();
    pen.penDown = 0;
    const int steps = d().ctrlz.pos;
    send(kMsgLeftUp);
    EXPECT_EQ(tool, kToolInterface);
    EXPECT_EQ(stack(), up ? "B C D A" : "D A B C") << "mode " << c.mode;
    EXPECT_EQ(current(), c.pressed);
    EXPECT_GT(d().ctrlz.pos, steps);
  }
}

// On a busy machine the release can come before a frame has shown the
// pointer's last moves: the layer still goes where the pointer is let go.
TEST_F(LayerListTest, TheReleaseDropsWhereThePointerIsNotWhereTheLastFrameWas) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}});
  listState.barMode = 1;
  layout();
  at("D", 100, 20);
  pressHere();
  at("D", 100, 30);
  send(kMsgMove);
  ASSERT_EQ(tool, kToolLayersDrag);
  at("B", 100, 30);  // a frame shows the ghost over B
  send(kMsgMove);
  layout();
  at("A", 100, 30);  // then over A, and let go before the next frame
  send(kMsgMove);
  pen.penDown = 0;
  send(kMsgLeftUp);
  EXPECT_EQ(stack(), "D A B C");
  // Let go below the rows, again before a frame: where no row is under the
  // pointer, the drop the last frame showed (at C) holds, as one step.
  const int steps = d().ctrlz.pos;
  tool = 1;
  irf->pointerCaptured = 0;
  layout();
  at("D", 100, 20);
  pressHere();
  at("D", 100, 30);
  send(kMsgMove);
  ASSERT_EQ(tool, kToolLayersDrag);
  at("C", 100, 30);
  send(kMsgMove);
  layout();
  at("D", 100, 2000);
  send(kMsgMove);
  pen.penDown = 0;
  send(kMsgLeftUp);
  EXPECT_EQ(stack(), "A B C D");
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
}

// A frame drawn while the ghost is past the last row shows the drop below
// that row, and the release there takes it, however many frames came
// between the last move and the release.
TEST_F(LayerListTest, ARowLetGoPastTheLastRowGoesToTheBottom) {
  for (const int framesAtTheEnd : {0, 1, 3}) {
    build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}});
    listState.barMode = 1;
    tool = 1;
    irf->pointerCaptured = 0;
    layout();
    at("C", 100, 20);
    pressHere();
    at("C", 100, 30);
    send(kMsgMove);
    ASSERT_EQ(tool, kToolLayersDrag);
    at("A", 100, 30);  // a frame shows the ghost over the last row
    send(kMsgMove);
    layout();
    // Then most of a row further down, below the list's last row.
    at("A", 100, 10 + float(listState.layerRowHeight));
    send(kMsgMove);
    for (int f = 0; f < framesAtTheEnd; f++) layout();
    if (framesAtTheEnd > 0) {
      EXPECT_EQ(list().dropPos, 0) << framesAtTheEnd << " frames";
    }
    const int steps = d().ctrlz.pos;
    pen.penDown = 0;
    send(kMsgLeftUp);
    EXPECT_EQ(stack(), "C A B") << framesAtTheEnd << " frames";
    EXPECT_EQ(d().ctrlz.pos, steps + 1) << framesAtTheEnd << " frames";
  }
}

TEST_F(LayerListTest, PendingChangesShowFirstAndApplyOnTheNextDraw) {
  build({{"A", 'l'}, {"B", 'l'}});
  layout();
  at("A", 100, 20);
  pressHere();
  pen.penDown = 0;
  send(kMsgLeftUp);
  EXPECT_EQ(irf->layerChangeRequest, S("A"));
  EXPECT_EQ(current(), "B");
  applyLayerRequests();
  EXPECT_EQ(current(), "B");
  applyLayerRequests();
  EXPECT_EQ(current(), "A");
  EXPECT_EQ(irf->layerChangeRequest, -1);
  // The eye column: shown flipped on the first draw, kept on the second.
  at("B", 8, 20);
  pressHere();
  pen.penDown = 0;
  send(kMsgLeftUp);
  ASSERT_EQ(irf->layerVisRequest, S("B"));
  applyLayerRequests();
  EXPECT_EQ(L("B").visible, 0);
  applyLayerRequests();
  EXPECT_EQ(L("B").visible, 0);
  EXPECT_EQ(irf->layerVisRequest, -1);
}

}  // namespace

TEST_F(LayerListTest, CmdOnAThumbnailSelectsTheLayersPixels) {
  build({{"A", 'l'}, {"B", 'l'}}, 300, 200);
  layerpaint::fillAlpha(L("A"), 10, 10, 20, 20, 255);
  layerpaint::fillAlpha(L("B"), 50, 50, 60, 60, 255);
  layout();
  auto selected = [&](int x, int y) { return d().selection ? d().selection[y * 300 + x] : 0; };
  keyb.keys[kKeyCmd] = 1;
  at("A", row("A").thumbX + 4, 20);
  pressHere();
  send(kMsgLeftUp);
  EXPECT_EQ(selected(15, 15), 255);
  EXPECT_EQ(selected(55, 55), 0);
  EXPECT_EQ(selected(5, 5), 0);
  EXPECT_EQ(current(), "B") << "the click chose no layer";
  EXPECT_EQ(bundle(), "B");
  // With Shift the second layer's pixels are added.
  keyb.keys[kKeyShift] = 1;
  at("B", row("B").thumbX + 4, 20);
  pressHere();
  send(kMsgLeftUp);
  EXPECT_EQ(selected(15, 15), 255);
  EXPECT_EQ(selected(55, 55), 255);
  keyb.keys[kKeyShift] = 0;
  // Cmd on the name still adds the row to the selected layers.
  at("A", row("A").textX + 5, 20);
  pressHere();
  send(kMsgLeftUp);
  EXPECT_EQ(bundle(), "A B");
}

TEST_F(LayerListTest, InQuickMaskARowEndsItUnlessItsEyeOrThumbnailIsClicked) {
  struct Case {
    const char* what;
    bool cmd;
    float dx;  // from the row's left; -1 the thumbnail
    bool ends;
  } cases[] = {{"the name", false, 150, true},
               {"the eye", false, 8, false},
               {"Cmd on the thumbnail", true, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build({{"A", 'l'}, {"B", 'l'}}, 300, 200);
    layerpaint::fillAlpha(L("A"), 10, 10, 20, 20, 255);
    d().quickMask.Start();
    ASSERT_EQ(d().quickMask.on, 1);
    layout();
    keyb.keys[kKeyCmd] = c.cmd;
    irf->layerVisRequest = -1;
    at("A", c.dx < 0 ? row("A").thumbX + 4 : c.dx, 20);
    pressHere();
    send(kMsgLeftUp);
    keyb.keys[kKeyCmd] = 0;
    EXPECT_EQ(d().quickMask.on, c.ends ? 0 : 1);
    EXPECT_EQ(irf->layerVisRequest, std::string(c.what) == "the eye" ? S("A") : -1);
    if (d().quickMask.on) d().quickMask.Confirm(true);
  }
}

TEST_F(LayerListTest, ATextLayerIsNamedAfterItsTextUntilTheArtistNamesIt) {
  build({{"A", 'l'}, {"T", 'l'}});
  _layer& t = L("T");
  t.isText = 1;
  t.text.layerIndex = S("T");
  t.text.lines.resize(2);
  t.text.lines[0].runs.resize(1);
  t.text.lines[0].runs[0].text = L"Hello";
  t.text.lines[1].runs.resize(1);
  t.text.lines[1].runs[0].text = L"there";
  layout();
  EXPECT_EQ(t.name, t.text.getTextWstringForLayerName());
  EXPECT_EQ(t.name.rfind(L"Hello there", 0), 0u);
  // Renamed in the row's field, the name stays when the text changes.
  at("T", row("T").textX + 5, 20);
  mouseFlags.doubleClick = 1;
  send(kMsgDoubleClick);
  mouseFlags.doubleClick = 0;
  ASSERT_EQ(tool, kToolEditField);
  wnd[9].edits[0].text = L"Title";
  wnd[9].edits[0].confirm();
  t.text.lines[0].runs[0].text = L"Bye";
  layout();
  EXPECT_EQ(t.name, L"Title");
}

TEST_F(LayerListTest, RowsAskForTheTipsOfTheirColumns) {
  build({{"A", 'l'}, {"AM", 'm'}, {"B", 'l'}});
  layout();
  const uint8_t savedTips = opt.tooltipsOn;
  opt.tooltipsOn = 1;
  struct Case {
    const char* what;
    const char* row;
    float dx;  // from the row's left; -1 the row's right column
    int tip;   // -1 none
  } cases[] = {{"the eye", "B", 8, 0},
               {"the reference mark", "B", 24, 1},
               {"the selection column", "B", -1, 2},
               {"the name", "B", 120, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tooltips.hoverId = tooltips.hoverKind = -1;
    at(c.row, c.dx < 0 ? row(c.row).width - 10 : c.dx, 20);
    send(kMsgMove);
    EXPECT_EQ(tooltips.hoverId, c.tip);
    if (c.tip >= 0) {
      EXPECT_EQ(tooltips.hoverKind, kTipEditorPart);
    }
  }
  // While the tip inspector is the main tool a click on the eye only asks.
  maintool = kToolTooltipInspect;
  at("B", 8, 20);
  pressHere();
  send(kMsgLeftUp);
  EXPECT_EQ(irf->layerVisRequest, -1);
  maintool = 1;
  opt.tooltipsOn = savedTips;
}
