// The layers panel and the blend-mode chooser: which command each control
// runs for the selection, when messages are refused, the live opacity and
// its single undo step, the chooser's preview, choice and Escape, and the
// blend steps of a LAB document.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../document/layer_fixture.h"
#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "document/layer_merge.h"
#include "gldraw/gldraw_globals.h"
#include "panels/blend_chooser/blend_chooser.h"
#include "panels/blend_chooser/blend_steps.h"
#include "panels/layers/layer_panel_state.h"
#include "panels/layer_menu/layer_menu.h"
#include "panels/layer_picker/layer_picker.h"
#include "panels/layers/layers_panel.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "foundation/tool_ids.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/widgets/list_control.h"

using namespace layerspanel;

namespace {

// The controls the fake input reports as clicked for the next message.
std::set<int> gClicked;
// Set by fakeSlider, so a test can tell whether the panel let a message through to the slider.
bool gSliderFed = false;
// Looks only at the button's index, not at the message or the pointer, so a test can click a
// control without knowing where it is placed.
bool fakeButton(_wnd&, int i, unsigned) { return gClicked.count(i) != 0; }
// The item has no button index here, so it is looked up in the same set under 100.
bool fakeItem(_wnd&, unsigned) { return gClicked.count(100) != 0; }
void fakeSlider(_wnd&, unsigned) { gSliderFed = true; }
bool fakeOnButton3(_wnd&) { return false; }
void fakeRest(_wnd&, unsigned) {}
// The functions are matched to the members of _layerinput by position, so their order has to
// follow its declaration.
const _layerinput kFake{fakeButton, fakeItem, fakeSlider, fakeOnButton3, fakeRest};

}  // namespace

class LayersPanelTest : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    irf = new _INTERFACE;
    // Lets the drawObjects_ functions place their controls without painting, which the tests that
    // click by coordinates rely on.
    notRealDrawFl = true;
    for (int id : {9, 10, 47}) wnd[id].id = id;
    wnd[9].w = 200, wnd[9].h = 300, wnd[9].captionH = 23;
    wnd[9].createStandart(3);
    createObj_Layers(wnd[9]);
    createObj_BlendModes(wnd[10]);
    // The panel's state is a global, so a hovered layer or saved blend modes from one test would
    // otherwise reach the next.
    layerpanel = _layerpanelstate();
    gClicked.clear();
    gSliderFed = false;
  }
  void TearDown() override {
    notRealDrawFl = false;
    setWndSheets(9, nullptr, 0);
    delete irf;
    irf = nullptr;
    tool = 0;
    LayerFixture::TearDown();
  }
  // Delivers a single left-up message during which all the given controls report a click. Passing
  // several at once shows how the panel's steps within one message affect each other. The set is
  // emptied afterwards, so later messages see no click.
  void click(std::set<int> controls) {
    gClicked = std::move(controls);
    handleMessage(wnd[9], kMsgLeftUp, kFake);
    gClicked.clear();
  }
  // Writes the selection straight into the document instead of going through the panel. The first
  // name becomes the current layer, so the list must not be empty.
  void select(std::initializer_list<const char*> names) {
    d().bundle.slots.clear();
    for (const char* n : names) d().bundle.slots.push_back(S(n));
    d().currentLayer = d().bundle.slots.front();
  }
  // Goes back one position in the history. A test that expects one step for several layers calls
  // this once and then checks them all.
  void undoOnce() { d().ctrlz.undo(d().ctrlz.pos - 1, true); }
};

TEST_F(LayersPanelTest, MergeAndDuplicateChooseTheirCommandBySelection) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    std::vector<const char*> selected;  // the first is current
    _layercmd merge, duplicate;
  };
  // Rows run from the bottom of the stack to the top, each with a name, a type letter and the
  // enclosing folder, if it has one. 'l' is a layer, 'm' a mask, 'f' a folder and 'F' a closed
  // folder.
  const Case cases[] = {
      {"one folder", {{"A", 'l', "F"}, {"F", 'f'}}, {"F"}, _layercmd::mergeGroup, _layercmd::duplicateFolder},
      {"two layers", {{"A", 'l'}, {"B", 'l'}}, {"A", "B"}, _layercmd::collapseLayer, _layercmd::duplicateBundle},
      {"one layer with a mask above", {{"A", 'l'}, {"B", 'l'}, {"m", 'm'}}, {"B"}, _layercmd::collapseLayer,
       _layercmd::duplicateBundle},
      {"one plain layer", {{"A", 'l'}, {"B", 'l'}}, {"B"}, _layercmd::collapseLayer, _layercmd::duplicateLayer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.rows);
    d().bundle.slots.clear();
    for (const char* n : c.selected) d().bundle.slots.push_back(S(n));
    d().currentLayer = S(c.selected[0]);
    EXPECT_EQ(int(mergeChoice(d())), int(c.merge));
    EXPECT_EQ(int(duplicateChoice(d())), int(c.duplicate));
  }
  // Through the panel: the folder's duplicate is a whole folder of copies.
  build({{"A", 'l', "F"}, {"F", 'f'}});
  d().bundle.slots.assign(1, S("F"));
  click({kDuplicate});
  // The stack held the folder and its one layer. Copying both gives 4, while copying the folder
  // row alone would give 3.
  EXPECT_EQ(d().layersCount, 4) << stack();
}

TEST_F(LayersPanelTest, RefusedMessagesAndControlsRunNothing) {
  build({{"A", 'l'}, {"m", 'm'}});
  const int count = d().layersCount;
  click({kNewMask});
  EXPECT_EQ(d().layersCount, count) << "a mask gets no mask";

  // The stroke flag and the rebuild flag are raised one after the other, never together, so each
  // has to refuse the click by itself.
  d().canvas.strokeActive.store(1);
  click({kNewLayer});
  d().canvas.strokeActive.store(0);
  d().rebuildUnder = 1;
  click({kNewLayer});
  d().rebuildUnder = 0;
  EXPECT_EQ(d().layersCount, count) << "ignored during a stroke and a rebuild";

  // A command of the first steps that restarts the rebuild keeps the later
  // ones of the same message from running.
  build({{"A", 'l'}, {"B", 'l'}});
  d().currentLayer = S("A");
  d().bundle.slots.assign(1, S("A"));
  click({kMoveUp});
  ASSERT_EQ(stack(), "B A");
  select({"A"});  // now the top layer
  const uint8_t grey[4] = {90, 90, 90, 255};
  layerpaint::fill(L("A"), 10, 10, 40, 40, grey);
  // A rebuild left over from the move or the fill would refuse the whole message, and the test
  // could not tell that from the drop-down's effect.
  d().rebuildUnder = 0;
  // Drop-down runs first and sets rebuildUnder. The new-layer step of the same message then finds
  // the flag set and adds nothing, so the count stays at 2. Once the flag is cleared, the same
  // click brings it to 3.
  click({kDropDown, kNewLayer});
  ASSERT_NE(d().rebuildUnder, 0) << "dropping the pixels restarts the rebuild";
  EXPECT_EQ(d().layersCount, 2) << "so the new-layer click of the same message is refused";
  d().rebuildUnder = 0;
  click({kNewLayer});
  EXPECT_EQ(d().layersCount, 3);

  d().rebuildUnder = 0;
  gSliderFed = false;
  d().quickMask.on = 1;
  // No control is clicked here, as the slider is fed by the message itself and not by a button.
  // The second pass differs only in the quick-mask flag.
  click({});
  EXPECT_FALSE(gSliderFed) << "quick-mask mode: the slider ignores input";
  d().quickMask.on = 0;
  click({});
  EXPECT_TRUE(gSliderFed);
}

TEST_F(LayersPanelTest, OpacityOfThreeLayersIsLiveAndOneUndoStep) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}});
  select({"A", "B", "C"});
  const int pos = d().ctrlz.pos;
  // Two live values come before the end of the drag. Undo must return to the 1.0 from before the
  // first of them, not to the 0.8 in between.
  opacityLive(0.8f);
  opacityLive(0.5f);
  for (const char* n : {"A", "B", "C"}) EXPECT_FLOAT_EQ(L(n).opacity, 0.5f) << n;
  EXPECT_EQ(d().ctrlz.pos, pos) << "nothing recorded while it moves";
  opacityEnd();
  EXPECT_EQ(d().ctrlz.pos, pos + 1);
  for (const char* n : {"A", "B", "C"}) EXPECT_NEAR(L(n).opacity, 0.5f, 0.001f) << n;
  undoOnce();
  for (const char* n : {"A", "B", "C"}) EXPECT_FLOAT_EQ(L(n).opacity, 1.0f) << n;

  // One layer: one step, its undo puts the old opacity back.
  select({"B"});
  const int one = d().ctrlz.pos;
  opacityLive(0.3f);
  opacityEnd();
  EXPECT_EQ(d().ctrlz.pos, one + 1);
  EXPECT_NEAR(L("B").opacity, 0.3f, 0.001f);
  undoOnce();
  EXPECT_NEAR(L("B").opacity, 1.0f, 0.001f);
  // The slider shows the hovered row's opacity.
  L("C").opacity = 0.25f;
  // B is the current layer with opacity 1.0, so a result of 0.25 can only come from the hovered C.
  layerpanel.hoverLayer = S("C");
  EXPECT_FLOAT_EQ(shownOpacity(d()), 0.25f);
}

TEST_F(LayersPanelTest, ChooserPreviewsChoosesAndRestores) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}});
  // Three different modes make sure that cancel and undo give each layer its own mode back, not
  // one shared value.
  L("A").blendmode = 3, L("B").blendmode = 8, L("C").blendmode = 12;
  select({"A", "B", "C"});
  openBlendChooser(wnd[9]);
  EXPECT_EQ(layerpanel.blendOpener, 1);
  EXPECT_EQ(layerpanel.savedBlendModes, (std::vector<int32_t>{3, 8, 12}));
  // Buttons are indexed by blend mode, and the pressed one shows the mode of the current layer A,
  // which is 3.
  EXPECT_EQ(wnd[10].buttons[3].pressed, 1);
  const int pos = d().ctrlz.pos;
  for (int hover : {14, 19, 2}) {
    blendchooser::preview(d(), hover);
    for (const char* n : {"A", "B", "C"}) EXPECT_EQ(L(n).blendmode, hover) << n;
  }
  // Cancel puts back the modes stored when the chooser opened. The previews recorded nothing, so
  // the history position has not moved either.
  getMessage_BlendModes(wnd[10], kMsgCancel);
  EXPECT_EQ(L("A").blendmode, 3);
  EXPECT_EQ(L("B").blendmode, 8);
  EXPECT_EQ(L("C").blendmode, 12);
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(wnd[10].shown, 0);

  openBlendChooser(wnd[9]);
  // A preview before the choice changes the layers to 5. The undo below must still reach 3 and 12,
  // so the recorded step has to start from the modes saved at opening.
  blendchooser::preview(d(), 5);
  blendchooser::chooseForLayers(d(), 21);
  for (const char* n : {"A", "B", "C"}) EXPECT_EQ(L(n).blendmode, 21) << n;
  EXPECT_EQ(d().ctrlz.pos, pos + 1) << "one step for all three";
  undoOnce();
  EXPECT_EQ(L("A").blendmode, 3);
  EXPECT_EQ(L("C").blendmode, 12);

  // Choosing the mode a single layer has records nothing and leaves the
  // arrows alone, but the panel's item names it.
  select({"B"});
  irf->blendModeKeys = 0;
  openBlendChooser(wnd[9]);
  // A placeholder text shows that the item is rewritten even when the chosen mode equals the
  // present one.
  wnd[9].items[0].text = L"?";
  const int before = d().ctrlz.pos;
  blendchooser::chooseForLayers(d(), 8);
  EXPECT_EQ(d().ctrlz.pos, before);
  EXPECT_EQ(irf->blendModeKeys, 0);
  EXPECT_EQ(wnd[9].items[0].text, blendModeText(8));
  blendchooser::chooseForLayers(d(), 3);
  EXPECT_EQ(irf->blendModeKeys, 1);
  EXPECT_EQ(d().ctrlz.pos, before + 1);
  blendchooser::stepForLayers(d(), true);
  EXPECT_EQ(L("B").blendmode, 4);
  blendchooser::stepForLayers(d(), false);
  blendchooser::stepForLayers(d(), false);
  EXPECT_EQ(L("B").blendmode, 2);
  // The choice of 3 is the first step. Stepping forward gives 4, and stepping back twice gives 3
  // and then 2, which makes four steps in all.
  EXPECT_EQ(d().ctrlz.pos, before + 4) << "one step each";
}

TEST_F(LayersPanelTest, LabDocumentsOfferFifteenModes) {
  int offered = 0;
  for (int m = 0; m < kBlendModes; ++m) offered += blendModeOffered(m, true);
  EXPECT_EQ(offered, 15);
  EXPECT_FALSE(blendModeOffered(2, true));
  EXPECT_TRUE(blendModeOffered(3, true));
  // The arguments are the mode, the direction (true is forward) and whether the document is LAB.
  // From 1 the step skips 2, which LAB does not offer, and lands on 3. LAB wraps between 18 and 0
  // in both directions, while other documents go on to 26 before wrapping.
  EXPECT_EQ(stepBlendMode(1, true, true), 3);
  EXPECT_EQ(stepBlendMode(18, true, true), 0);
  EXPECT_EQ(stepBlendMode(0, false, true), 18);
  EXPECT_EQ(stepBlendMode(26, true, false), 0);

  // A click on darken does nothing in a LAB document; multiply works.
  build({{"A", 'l'}});
  d().colorMode = 1;
  select({"A"});
  _wnd& c = wnd[10];
  openBlendChooser(wnd[9]);
  // With the window at the origin and zoom 1, a button's coordinates can be used directly as
  // pointer coordinates. The buttons get their places from the draw call that follows.
  c.x = 0, c.y = 0, c.zoom = 1;
  drawObjects_BlendModes(c);
  // Sends the whole move, press and release. The start and old positions equal the current one, so
  // the pointer does not travel between the messages.
  auto clickMode = [&](int m) {
    const _button& b = c.buttons[size_t(m)];
    mousex = mousestartx = mouseoldx = b.x + 5;
    mousey = mousestarty = mouseoldy = b.y + 5;
    irf->activeWnd = 10;
    for (unsigned msg : {kMsgMove, kMsgLeftDown, kMsgLeftUp}) getMessage_BlendModes(c, msg);
  };
  // A mode that is not offered leaves both the layer and the open chooser as they were. The
  // offered mode 3 is applied and closes the chooser.
  clickMode(2);
  EXPECT_EQ(L("A").blendmode, 0);
  EXPECT_EQ(c.shown, 1);
  clickMode(3);
  EXPECT_EQ(L("A").blendmode, 3);
  EXPECT_EQ(c.shown, 0);
}

TEST_F(LayersPanelTest, ContextMenuFollowsTheSelection) {
  struct Case {
    const char* what;
    std::vector<_stackrow> rows;
    std::vector<const char*> selected;
    bool label;
    float height;
  };
  // A label adds 22 to the height: one layer goes from 592 to 614, and several layers go from 589
  // to 611.
  const Case cases[] = {
      {"a mask", {{"A", 'l'}, {"m", 'm'}}, {"m"}, false, 342},
      {"one layer", {{"A", 'l'}, {"B", 'l'}}, {"B"}, false, 592},
      {"several layers", {{"A", 'l'}, {"B", 'l'}}, {"A", "B"}, false, 589},
      {"one folder", {{"A", 'l', "F"}, {"F", 'f'}}, {"F"}, false, 522},
      {"one layer with a label", {{"A", 'l'}, {"B", 'l'}}, {"B"}, true, 614},
      {"two layers, one labelled", {{"A", 'l'}, {"B", 'l'}}, {"A", "B"}, true, 611},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.rows);
    // A layer with this grey counts as unlabelled, as the cases without a label expect item 19 to
    // be hidden. Setting it everywhere leaves the case's own layer as the only labelled one.
    for (auto& [name, slot] : slots) d().layers[slot].labelColor = {180, 180, 180, 255};
    d().bundle.slots.clear();
    for (const char* n : c.selected) d().bundle.slots.push_back(S(n));
    d().currentLayer = d().bundle.slots.front();
    // The last selected layer gets the label. With two layers that is B while A is current, so a
    // label anywhere in the selection must bring up the item.
    if (c.label) L(c.selected.back()).labelColor = {200, 40, 40, 255};
    const layermenu::_menulayout m = layermenu::layout(d(), nullptr);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.shown[19], c.label);
    const bool folder = std::string(c.what) == "one folder", mask = std::string(c.what) == "a mask";
    EXPECT_EQ(m.shown[21], !folder) << "quick export";
    EXPECT_EQ(m.shown[11], !folder) << "subtract, or ungroup and merge in its place";
    EXPECT_EQ(m.separatorCount, mask ? 0 : folder ? 7 : 8);
    // The topmost item sits at 7. On a mask that is item 2, otherwise item 0.
    EXPECT_EQ(m.y[mask ? 2 : 0], 7);
  }
}

TEST_F(LayersPanelTest, ContextMenuItemsActAsTheirCommands) {
  createObj_rclickLayer(wnd[47]);
  _wnd& menu = wnd[47];
  // On a mask, item 2 switches it off and on, and reads so.
  build({{"A", 'l'}, {"m", 'm'}});
  select({"m"});
  // Given a window, layout also updates its items. With a null pointer, as in the test above, it
  // only returns the measurements.
  layermenu::layout(d(), &menu);
  EXPECT_EQ(menu.items[2].icon, 132) << "a visible mask offers to switch it off";
  d().disableEnableMask(S("m"));
  layermenu::layout(d(), &menu);
  EXPECT_EQ(menu.items[2].icon, 25) << "a switched-off mask offers to switch it on";

  // "+" adds as Shift would, and Shift is as it was afterwards.
  build({{"A", 'l'}, {"B", 'l'}});
  select({"B"});
  const uint8_t grey[4] = {90, 90, 90, 255};
  layerpaint::fill(L("B"), 10, 10, 20, 20, grey);
  layerpaint::fill(L("A"), 30, 30, 40, 40, grey);
  // Makes the earlier selection from A's square. The call with 1 below must add B's square to it
  // without leaving Shift pressed.
  d().selectOnLayerCtrl(S("A"), false, false);
  keystate.keys[kKeyShift] = 0;
  layermenu::selectFromLayer(d(), 1);
  EXPECT_EQ(keystate.keys[kKeyShift], 0);
  ASSERT_NE(d().selection, nullptr);
  const int W = d().canvas.width;
  // The selection is stored row by row, so a point is found at y * W + x. (15, 15) lies in B's
  // square and (35, 35) in A's.
  EXPECT_GT(d().selection[15 * W + 15], 0) << "the layer's pixels are added";
  EXPECT_GT(d().selection[35 * W + 35], 0) << "the earlier selection stays";

  // The preserve-opacity item changes the current layer alone and records
  // the panel's script step.
  select({"A", "B"});
  // Makes room for the arguments of the script step, whose first one is checked below.
  script->iargs.assign(10, 0);
  layermenu::togglePreserveOpacity(d());
  EXPECT_EQ(L("A").preserveopacity, 1);
  EXPECT_EQ(L("B").preserveopacity, 0);
  EXPECT_EQ(script->iargs[0], 11);
}

TEST_F(LayersPanelTest, PickerListsIndentsAndOpensFoldersOnTheWay) {
  EXPECT_EQ(layerpicker::heightFor(1), 90);
  EXPECT_EQ(layerpicker::heightFor(10), 200);
  // A layer inside two closed folders, and one outside, both under the point.
  build({{"A", 'l'}, {"B", 'l', "In"}, {"In", 'F', "Out"}, {"Out", 'F'}});
  const uint8_t grey[4] = {90, 90, 90, 255};
  layerpaint::fill(L("A"), 0, 0, 50, 50, grey);
  layerpaint::fill(L("B"), 0, 0, 50, 50, grey);
  select({"Out"});
  layerpicker::selectLayer(d(), 20, 20, 100, 100);
  std::vector<std::string> names;
  for (int s : layerpicker::layerslist) names.push_back(nameOf(s));
  // The list runs from the top of the stack down. The two folders are listed above B although only
  // A and B were painted at the point.
  EXPECT_EQ(names, (std::vector<std::string>{"Out", "In", "B", "A"}));
  EXPECT_EQ(wnd[52].shown, 1);
  // The indent is 5 plus 15 for each listed folder around the row: 5 for Out, 20 for In, 35 for B,
  // and 5 again for A, which lies outside.
  EXPECT_EQ(layerpicker::indentOf(d(), 0), 5);
  EXPECT_EQ(layerpicker::indentOf(d(), 1), 20);
  EXPECT_EQ(layerpicker::indentOf(d(), 2), 35) << "inside two listed folders";
  EXPECT_EQ(layerpicker::indentOf(d(), 3), 5);

  const int pos = d().ctrlz.pos;
  layerpicker::pick(d(), S("B"));
  EXPECT_EQ(current(), "B");
  EXPECT_EQ(L("Out").open, 1);
  EXPECT_EQ(L("In").open, 1);
  // Undo steps back through the folders: each opening comes back closed.
  std::vector<std::string> seen;
  // Undoes one step at a time back to the position before the pick and notes the current layer and
  // the closed folders after each. The last entry must therefore equal the state the test started
  // from.
  while (d().ctrlz.pos > pos) {
    undoOnce();
    seen.push_back(current() + (L("In").open ? "" : " In closed") + (L("Out").open ? "" : " Out closed"));
  }
  EXPECT_EQ(seen.back(), "Out In closed Out closed");
  EXPECT_GE(seen.size(), 3u) << "each folder its own step";

  const int before = d().ctrlz.pos;
  layerpicker::pick(d(), d().currentLayer);
  EXPECT_EQ(d().ctrlz.pos, before) << "picking the current layer records nothing";
}

// Items 15 and 16 flip the layer, each one undo step.
TEST_F(LayersPanelTest, ContextMenuFlipsTheLayer) {
  createObj_rclickLayer(wnd[47]);
  _wnd& menu = wnd[47];
  menu.x = menu.y = 0, menu.shown = 1;
  // The menu reads the pen through the global pointer, so a local one stands in for it and is
  // pressed and released by hand. The pointer is put back at the end, before the local goes out of
  // scope.
  _wacom pen;
  _wacom* const saved = wacom;
  wacom = &pen;
  for (auto [item, horizontal] : {std::pair{15, true}, {16, false}}) {
    // The stack is rebuilt for each direction, so the second flip starts from unflipped pixels.
    build({{"A", 'l'}, {"B", 'l'}});
    select({"B"});
    const uint8_t grey[4] = {90, 90, 90, 255};
    layerpaint::fill(L("B"), 0, 0, 10, 10, grey);
    layerpaint::fill(L("B"), 30, 30, 40, 40, grey);
    drawObjects_rclickLayer(menu);  // places the items (nothing is drawn in the tests)
    const _cheack& c = menu.items[size_t(item)];
    ASSERT_GT(c.x, -1000) << item;
    const int pos = d().ctrlz.pos;
    // The menu is at the origin, so the item's own coordinates plus a small offset give a point
    // inside it.
    mousex = c.x + 20, mousey = c.y + 5;
    mousestartx = mousex, mousestarty = mousey;
    pen.penDown = 1;
    getMessage_rclickLayer(menu, kMsgLeftDown);
    pen.penDown = 0;
    getMessage_rclickLayer(menu, kMsgLeftUp);
    EXPECT_EQ(d().ctrlz.pos, pos + 1) << item << ": one undo step";
    // The content box 0..40 mirrors onto itself: the lone square moves to
    // the opposite corner along the flipped axis.
    auto painted = [&](int x, int y) { return (d().getPixelFromLayer(x, y, S("B")) >> 24) != 0; };
    // The square at 0..10 lands at 30..40 along the flipped axis only, so its point (5, 5) is
    // found at (35, 5) after a horizontal flip and at (5, 35) after a vertical one.
    EXPECT_FALSE(painted(5, 5)) << item;
    EXPECT_TRUE(horizontal ? painted(35, 5) : painted(5, 35)) << item;
    EXPECT_EQ(menu.shown, 0) << "the menu closes";
    menu.shown = 1;
  }
  wacom = saved;
}

// The picker's preview keeps the canvas's proportions at the right, and a
// hovered row starts the canvas highlight once, unless it is switched off.
TEST_F(LayersPanelTest, PickerPreviewsAndHighlightsTheHoveredLayer) {
  build({{"A", 'l'}, {"B", 'l'}});
  _wnd& w = wnd[52];
  w.w = 250;
  const layerpicker::_previewbox r = layerpicker::previewRect(w, d(), L("A"));
  const float aspect = float(d().canvas.width) / float(d().canvas.height);
  // The longer side of the preview is 80 and the other follows from the canvas's proportions, so
  // the check picks width or height by the aspect.
  EXPECT_NEAR(aspect >= 1 ? r.w : r.h, 80, 1e-3);
  EXPECT_NEAR(r.w / r.h, aspect, 1e-3);
  EXPECT_NEAR(r.x + r.w, 250 - 3, 0.5f) << "3 left of the right edge";
  EXPECT_EQ(r.y, 5);

  shinel.onPicker = 0;
  EXPECT_FALSE(layerpicker::highlightOnCanvas(S("A"))) << "switched off";
  shinel.onPicker = 1;
  // Marks A as the layer already highlighted, so asking for it again starts nothing, while B does
  // start a highlight and becomes the stored layer.
  shinel.layer = S("A");
  EXPECT_FALSE(layerpicker::highlightOnCanvas(S("A"))) << "already highlighted";
  EXPECT_TRUE(layerpicker::highlightOnCanvas(S("B")));
  EXPECT_EQ(shinel.layer, S("B"));
  // The highlight is global too. It is ended and its layer set to -1, so that no later test finds
  // B's slot still marked.
  shinel.Cancel();
  shinel.layer = -1;
}

