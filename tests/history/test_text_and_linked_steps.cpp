// Text steps, and the records that one command writes together and one
// undo or redo takes back or brings again.
#include "history_fixture.h"

using namespace tilegrid;

namespace {

// Drives the history as the editing commands do: a call before the change, the change itself, a
// call after it, then undoOnce and redoOnce. Each test compares h().pos, which counts the records
// in force, with the state of the layers. Where one command wrote several records, a single undo
// or redo has to move pos across them together. The helpers build texts of one line and one run,
// and compare them field by field.
_mtext textOf(const wchar_t* words, float size) {
  _mtext t;
  t.lines.resize(1);
  _msubstr run;
  run.text = words;
  run.size = size;
  t.lines[0].runs.push_back(run);
  t.posX = 10;
  t.posY = 20;
  return t;
}

// The counts are compared before anything is indexed, so texts of different shape give false
// rather than a read past the end. Sizes and positions are compared exactly, which works because
// the tests expect stored values back, not computed ones.
bool sameText(const _mtext& a, const _mtext& b) {
  if (a.lines.size() != b.lines.size()) return false;
  for (size_t i = 0; i < a.lines.size(); ++i) {
    if (a.lines[i].runs.size() != b.lines[i].runs.size()) return false;
    for (size_t j = 0; j < a.lines[i].runs.size(); ++j) {
      const _msubstr &x = a.lines[i].runs[j], &y = b.lines[i].runs[j];
      if (x.text != y.text || x.size != y.size) return false;
    }
  }
  return a.posX == b.posX && a.posY == b.posY;
}

void makeTextLayer(_DOCUMENT& D, int slot, const wchar_t* words) {
  D.layers[slot].isText = 1;
  D.layers[slot].text = textOf(words, 24);
}

}  // namespace

TEST_F(HistoryTest, TypingIntoANewTextLayerIsUndoneWithTheLayer) {
  _DOCUMENT& D = open(64, 64, 1);
  h().newLayer_before();
  D.layers[1].init(64, 64, 1);
  // The post-increment hands the layer the old count as its place: with one layer open it gets 1
  // and the count becomes 2. The redo below expects that same 1, and the undo expects -1.
  D.layers[1].arrange = D.layersCount++;
  D.layers[1].isText = 1;
  D.currentLayer = 1;
  h().newLayer_after(false);
  // The second argument is true here and false in the plain edit test. Here the text record must
  // travel with the layer record before it, so one undo takes pos from 2 to 0.
  h().text(true, true);
  layer(1).text = textOf(L"Hello", 24);
  h().text(false, false);
  ASSERT_EQ(h().pos, 2);

  undoOnce();
  EXPECT_EQ(h().pos, 0);
  EXPECT_EQ(layer(1).arrange, -1);
  EXPECT_EQ(D.currentLayer, 0);
  redoOnce();
  EXPECT_EQ(h().pos, 2);
  EXPECT_EQ(layer(1).arrange, 1);
  EXPECT_TRUE(sameText(layer(1).text, textOf(L"Hello", 24)));
}

TEST_F(HistoryTest, TextEditStepsMoveOneRecordEach) {
  _DOCUMENT& D = open(64, 64, 1);
  makeTextLayer(D, 0, L"one");
  h().text(true, false);
  layer(0).text = textOf(L"two", 24);
  h().text(false, false);
  undoOnce();
  EXPECT_TRUE(sameText(layer(0).text, textOf(L"one", 24)));
  EXPECT_EQ(h().pos, 0);
  redoOnce();
  EXPECT_TRUE(sameText(layer(0).text, textOf(L"two", 24)));
  EXPECT_EQ(h().pos, 1);
}

TEST_F(HistoryTest, StyleAndRasteriseStepsOfSelectedTextLayers) {
  _DOCUMENT& D = open(64, 64, 3);
  makeTextLayer(D, 0, L"a");
  makeTextLayer(D, 2, L"c");
  paintRect(layer(2), 0, 0, 5, 5, kOpaqueRed);
  D.currentLayer = 1;
  const std::vector<int32_t> selected{0, 1, 2};

  h().makeBufBundle(0, 0, 64, 64, 27, selected);
  h().addBufBundle_text(true);
  layer(0).text = textOf(L"a", 48);
  layer(2).text = textOf(L"c", 48);
  h().addBufBundle_text(false);
  // Three layers are selected but slot 1 holds no text, so only slots 0 and 2 leave an entry.
  EXPECT_EQ(h().bufs[0].texts.size(), 2u);

  h().makeBufBundle(0, 0, 64, 64, 28, selected);
  h().bufs[1].v[4] = 0;
  h().addBufBundle_textRasterize();
  // Slot 1 is cleared too although it never was text, so the undo must bring back 1, 0, 1 and not
  // simply mark the whole selection as text.
  for (int s : selected) layer(s).isText = 0;
  const auto pixels = snapshot(layer(2));

  undoOnce();
  EXPECT_EQ(layer(0).isText, 1);
  EXPECT_EQ(layer(1).isText, 0);
  EXPECT_EQ(layer(2).isText, 1);
  EXPECT_EQ(snapshot(layer(2)), pixels);
  undoOnce();
  EXPECT_TRUE(sameText(layer(0).text, textOf(L"a", 24)));
  EXPECT_TRUE(sameText(layer(2).text, textOf(L"c", 24)));
  EXPECT_EQ(D.currentLayer, 1);
  redoOnce();
  EXPECT_TRUE(sameText(layer(2).text, textOf(L"c", 48)));
  redoOnce();
  EXPECT_EQ(layer(0).isText, 0);
}

// A free transform: the selection before the lift, the lift of the
// selected pixels, and the confirmation.
TEST_F(HistoryTest, FreeTransformIsOneStepBackAndForth) {
  _DOCUMENT& D = open(256, 256, 1);
  paintRect(layer(0), 0, 0, 100, 100, kOpaqueRed);
  const auto original = snapshot(layer(0));
  std::vector<uint8_t> mask(256 * 256, 0);
  // With rows of 256 the selected run starts at row 1, column 44 and ends at row 2, column 187, so
  // it covers parts of two rows.
  for (int i = 300; i < 700; ++i) mask[i] = 255;
  D.selection = new uint8_t[256 * 256];
  std::memcpy(D.selection, mask.data(), mask.size());
  D.selectionActive = 1;

  h().selection(300, 700, D.selection);
  // The link is set on the first of the three records only, yet one undo must go from 3 back to 0.
  h().bufs[0].v[4] = ctrlzlink::transform;
  h().makeBufBundle(0, 0, 100, 100, 12, {0});
  h().addBufBundle(true);
  layer(0).freeTiles();
  h().addBufBundle(false);
  // The layer is already empty at this point, so this record's earlier state holds no pixels. The
  // original picture comes back only if the lift's record is undone as well.
  h().makeBufBundle(0, 0, 256, 256, 13, {0});
  h().addBufBundle(true);
  paintRect(layer(0), 120, 120, 220, 220, kOpaqueRed);
  h().addBufBundle(false);
  const auto moved = snapshot(layer(0));
  // Wiping the mask makes the later comparison meaningful: the old values can only come from the
  // history.
  std::memset(D.selection, 0, 256 * 256);

  undoOnce();
  EXPECT_EQ(h().pos, 0);
  EXPECT_EQ(snapshot(layer(0)), original);
  ASSERT_NE(D.selection, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(D.selection, D.selection + 256 * 256), mask);
  redoOnce();
  EXPECT_EQ(h().pos, 3);
  EXPECT_EQ(snapshot(layer(0)), moved);
}

TEST_F(HistoryTest, UndoAndRedoWaitForTheStrokeInProgress) {
  _DOCUMENT& D = open(64, 64, 1);
  recordPaint(D, 0, 0, 10, 10, kOpaqueRed);
  D.canvas.strokeActive.store(1);
  undoOnce();
  EXPECT_EQ(h().pos, 1);
  D.canvas.strokeActive.store(0);
  undoOnce();
  EXPECT_EQ(h().pos, 0);
}
