// Time-lapse video: the encoder and joiner checked with ffprobe, the
// recorder's frame sizes, names and stamps, and the options file.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <thread>

#include "document/layer_actions.h"
#include "document/undo_commands.h"
#include "files/timelapse.h"
#include "files/video_encoder.h"
#include "files_fixture.h"
#include "platform/file_records.h"

namespace {

// Encodes, joins and records small videos and checks the files from outside, with ffprobe and
// ffmpeg run through a shell, so both tools must be installed. writeVideo makes the inputs, and
// probe and framePts turn the tools' text into values to compare. The recorder tests share
// globvideo, doc and cd: a test switches autoRecord on, starts a document's recorder, asks for
// frames while that document is current, and looks at the file after Stop. TearDown stops every
// recorder and puts the settings back.
std::string run(const std::string& command) {
  std::string out;
  // The error stream is joined to the output, so a tool's complaint ends up in the compared text.
  // An empty result therefore means that the tool had nothing to report.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// "codec pix_fmt WxH frames" of the first video stream.
std::string probe(const std::string& file) {
  // -count_frames makes ffprobe decode the stream, so the last number is the frames really read
  // and not a count from the header. The path stands in single quotes and must not contain one
  // itself.
  std::string s = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                      "stream=codec_name,pix_fmt,width,height,nb_read_frames -of csv=p=0 '" + file + "'");
  while (!s.empty() && (s.back() == '\n' || s.back() == ',')) s.pop_back();
  return s;
}

std::vector<long> framePts(const std::string& file) {
  std::vector<long> out;
  const std::string s =
      run("ffprobe -v error -select_streams v:0 -show_entries frame=pts -of csv=p=0 '" + file + "'");
  size_t at = 0;
  while (at < s.size()) {
    const size_t end = s.find('\n', at);
    // The last line may come without a newline; find then gives npos, the rest is taken as a line
    // and the loop ends.
    const std::string line = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty()) out.push_back(std::atol(line.c_str()));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

bool present(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0;
}

// Writes frames RGB frames of w x h: red above the middle, blue below.
bool writeVideo(const std::string& file, int w, int h, int frames) {
  _myffmpegencoder e;
  e.fastMode = true;
  e.bitRate = 45056;
  if (!e.init(file, w, h, 24)) return false;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        const bool top = y < h / 2;
        // Green grows by 5 a frame, so neighbouring frames differ. It would wrap at frame 52 (260
        // becomes 4), beyond the 40 frames of the longest video here.
        p[0] = top ? 230 : 10, p[1] = uint8_t(f * 5), p[2] = top ? 10 : 230;
      }
    if (!e.encodeFrame(rgb.data(), true, nullptr)) return false;
  }
  e.finish();
  return true;
}

class Timelapse : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    // The options file and the join's temporary video live in Data, so the profile folder and then
    // Data are made first.
    myCreateFolder(std::wstring(profilePath));
    myCreateFolder(std::wstring(profilePath) + L"Data");
    std::setlocale(LC_ALL, "C.UTF-8");
    dir = narrow(folder("timelapse"));
    globvideo.autoRecord = false;
    // With fixedSize off the canvas shape decides the frame: width 640 gives 640 x 426 for a
    // canvas of 300 x 200. The recorder test counts on these settings.
    globvideo.fixedSize = false;
    globvideo.width = 640, globvideo.height = 360;
    globvideo.captureHook = nullptr;
  }
  void TearDown() override {
    // Stop can still take a waiting frame, so it runs before the sizes and the hook are reset and
    // before the base class cleans up.
    for (int i = 0; i < kDocumentCount; ++i) doc[i].timelapse.Stop();
    globvideo.autoRecord = false;
    globvideo.fixedSize = true;
    globvideo.width = 1920, globvideo.height = 1080;
    globvideo.captureHook = nullptr;
    FilesTest::TearDown();
  }
  std::string timelapseFolder() { return narrow(globvideo.getTimelapseFolder()); }
  std::vector<std::string> recordings() {
    std::vector<std::string> out;
    const std::string s = run("ls -1 '" + timelapseFolder() + "'");
    size_t at = 0;
    while (at < s.size()) {
      const size_t end = s.find('\n', at);
      if (end == std::string::npos) break;
      if (end > at && s.compare(at, 2, "ls") != 0) out.push_back(s.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
  std::string dir;
};

TEST_F(Timelapse, AnOddWidthEncodesEveryFrameAsH264) {
  const std::string f = dir + "f.mp4";
  // Both sides are even, as the halved colour planes of yuv420p need, but not multiples of the
  // 16-pixel H.264 block. The exact size reported below shows that the padding is cropped.
  ASSERT_TRUE(writeVideo(f, 1282, 722, 30));
  EXPECT_EQ(probe(f), "h264,1282,722,yuv420p,30");
  // Decodes the whole file and throws the pictures away; any decoding error would appear as text.
  EXPECT_EQ(run("ffmpeg -v error -i '" + f + "' -f null -"), "");
  // Short videos keep their last frame (the edit list covers its duration).
  for (int frames : {1, 2, 3}) {
    const std::string s = dir + "short" + std::to_string(frames) + ".mp4";
    ASSERT_TRUE(writeVideo(s, 96, 64, frames));
    EXPECT_EQ(probe(s), "h264,96,64,yuv420p," + std::to_string(frames));
  }
}

TEST_F(Timelapse, FinishRightAfterInitLeavesAFileWithoutFrames) {
  const std::string f = dir + "empty.mp4";
  _myffmpegencoder e;
  ASSERT_TRUE(e.init(f, 64, 48, 24));
  e.finish();
  EXPECT_TRUE(present(f));
  EXPECT_FALSE(e.isOpen());
  // An MP4 file with no decodable frame.
  const std::string p = run("ffprobe -v error -count_frames -show_entries "
                            "format=format_name:stream=nb_read_frames -of csv=p=0 '" + f + "'");
  EXPECT_NE(p.find("mp4"), std::string::npos) << p;
  EXPECT_EQ(probe(f), "") << "no frames";
}

TEST_F(Timelapse, AFailedInitLeavesNothingOpen) {
  _myffmpegencoder e;
  EXPECT_FALSE(e.init(dir + "no/such/folder/x.mp4", 64, 48, 24));
  EXPECT_FALSE(e.isOpen());
  // With nothing open the call must fail before it looks at the picture, which is null here.
  EXPECT_FALSE(e.encodeFrame(nullptr, true, nullptr));
}

TEST_F(Timelapse, JoiningKeepsOrderCountsAndLeavesOtherSizesAndBrokenFilesAlone) {
  const std::string a = dir + "a.mp4", b = dir + "b.mp4", c = dir + "c.mp4";
  const std::string other = dir + "other.mp4", broken = dir + "broken.mp4", out = dir + "out.mp4";
  ASSERT_TRUE(writeVideo(a, 96, 64, 5));
  ASSERT_TRUE(writeVideo(b, 96, 64, 7));
  ASSERT_TRUE(writeVideo(other, 64, 64, 3));
  ASSERT_TRUE(writeVideo(c, 96, 64, 9));
  // Opening for writing and closing at once leaves a file of zero bytes, which no demuxer can
  // read.
  std::fclose(std::fopen(broken.c_str(), "wb"));
  _myffmpegencoder j;
  j.fastMode = true;
  j.bitRate = 45056;
  ASSERT_TRUE(j.joinVideos({a, broken, b, other, c}, out));
  // Only the three videos of 96 x 64 are joined: 5 + 7 + 9 = 21 frames.
  EXPECT_EQ(probe(out), "h264,96,64,yuv420p,21");
  const std::vector<long> pts = framePts(out);
  ASSERT_EQ(pts.size(), 21u);
  // Each segment's own times start afresh, so the joiner has to shift them; strictly rising times
  // show that no frame falls back or repeats at a seam.
  for (size_t i = 1; i < pts.size(); ++i) EXPECT_GT(pts[i], pts[i - 1]) << i;
  EXPECT_FLOAT_EQ(j.joinedFrames, 21);
  EXPECT_TRUE(present(other)) << "another size is left out and kept";
  EXPECT_TRUE(present(broken)) << "an unreadable segment is skipped, never deleted";
  // Skipped files are listed in the order they were given, whatever the reason for the skip.
  EXPECT_EQ(j.skipped, (std::vector<std::string>{broken, other}));
  EXPECT_FALSE(j.joinVideos({broken}, dir + "none.mp4"));
  EXPECT_FALSE(j.joinVideos({a}, dir + "no/folder/out.mp4")) << "init's failure ends the join";
}

TEST_F(Timelapse, AStoppedJoinEndsWithinAPacket) {
  const std::string a = dir + "long.mp4";
  ASSERT_TRUE(writeVideo(a, 96, 64, 40));
  _myffmpegencoder j;
  // Set before the call, so joinVideos must not clear it on entry; at most one of the 40 frames
  // may get through.
  j.stopJoin = true;
  EXPECT_FALSE(j.joinVideos({a}, dir + "stopped.mp4"));
  EXPECT_LE(j.joinedFrames, 1);
  EXPECT_FALSE(j.isOpen());
}

TEST_F(Timelapse, FrameSizesFollowTheCanvas) {
  struct {
    bool fixed;
    int width, height, W, H, fw, fh;
  } cases[] = {{false, 1920, 1080, 3000, 2000, 1920, 1280}, {false, 1920, 1080, 2000, 3000, 1280, 1920},
               {false, 2162, 1080, 2000, 1000, 2162, 1082}, {false, 1920, 1080, 1000, 1000, 1920, 1920},
               {true, 1920, 1080, 1000, 2000, 1080, 1920},   {true, 1920, 1080, 2000, 1000, 1920, 1080}};
  for (const auto& c : cases) {
    int fw = 0, fh = 0;
    // Without a fixed size the longer canvas side gets the set width and the other follows: 1920 *
    // 2000 / 3000 = 1280, and the set height plays no part. 2162 x 1081 becomes 2162 x 1082
    // because the encoder needs even sides. A fixed size ignores the canvas proportions and is
    // only turned upright for a tall canvas, so 1920 x 1080 becomes 1080 x 1920.
    videoFrameSize(c.fixed, c.width, c.height, c.W, c.H, fw, fh);
    EXPECT_EQ(fw, c.fw) << c.W << "x" << c.H;
    EXPECT_EQ(fh, c.fh) << c.W << "x" << c.H;
  }
  // The rate factor falls evenly from 40 at quality 0 to 20 at quality 1, and a lower factor means
  // a better picture.
  EXPECT_EQ(videoCrf(0.5f), 30);
  EXPECT_EQ(videoCrf(1), 20);
  EXPECT_EQ(videoCrf(0), 40);
}

TEST_F(Timelapse, SegmentsAndChosenNames) {
  EXPECT_TRUE(isSegmentOf(L"cat-2024-01-01-10-00-00.mp4", L"cat"));
  // A shared beginning is not enough: the name must be followed by a dash and the stamp, or the
  // recordings of "cats" would be joined into those of "cat".
  EXPECT_FALSE(isSegmentOf(L"cats-2024-01-01-10-00-00.mp4", L"cat"));
  EXPECT_FALSE(isSegmentOf(L"cat2024.mp4", L"cat"));
  EXPECT_FALSE(isSegmentOf(L"cat", L"cat"));
  EXPECT_EQ(withVideoExtension(L"clip"), L"clip.mp4");
  // An extension that is already there is kept, even when it is not mp4.
  EXPECT_EQ(withVideoExtension(L"clip.avi"), L"clip.avi");
}

TEST_F(Timelapse, TheRecorderTakesFramesOnlyFromTheCurrentDocument) {
  globvideo.autoRecord = true;
  doc[1].init(300, 200, 1);
  doc[1].name = L"One.cvd";
  doc[2].init(200, 300, 1);
  doc[2].name = L"Two.cvd";
  // The capture paints the top half red, as the canvas would show it.
  globvideo.captureHook = [](_timelapsevideo& r) {
    // Fills the frame in place of a real canvas, so this test needs no GL. Rows run from the top,
    // and a flip on the way to the encoder would show as white in the first pixel read back below.
    for (int y = 0; y < r.frameHeight; ++y)
      for (int x = 0; x < r.frameWidth; ++x) {
        uint8_t* p = &r.frameBuffer[(size_t(y) * r.frameWidth + x) * 3];
        const bool top = y < r.frameHeight / 2;
        p[0] = top ? 255 : 255, p[1] = top ? 0 : 255, p[2] = top ? 0 : 255;
      }
  };
  cd = 1;
  doc[1].timelapse.startAutorec();
  cd = 2;
  doc[2].timelapse.startAutorec();
  ASSERT_TRUE(doc[1].timelapse.recording);
  ASSERT_TRUE(doc[2].timelapse.recording);
  EXPECT_EQ(doc[1].timelapse.frameWidth, 640);
  // 640 * 200 / 300 = 426.7, which gives the even height 426.
  EXPECT_EQ(doc[1].timelapse.frameHeight, 426);
  EXPECT_EQ(doc[2].timelapse.frameWidth, 426);
  // Document 2 is current: document 1 gets nothing, nor does the mixing pad.
  for (int i = 0; i < 3; ++i) {
    doc[1].timelapse.createImageAndSendToEncoder();
    doc[2].timelapse.createImageAndSendToEncoder();
  }
  cd = 0;
  doc[2].timelapse.needToMakeNow();
  doc[2].timelapse.calculate();
  doc[2].timelapse.createImageAndSendToEncoder();
  // Document 2 has its three frames from the loop. The calls made under cd 0 add none, although a
  // frame had been asked for.
  EXPECT_EQ(doc[1].timelapse.frameCount, 0);
  EXPECT_EQ(doc[2].timelapse.frameCount, 3);
  // An edit asks for a frame; the upload takes it, once.
  cd = 1;
  doc[1].timelapse.needToMakeNow();
  doc[1].timelapse.calculate();
  // The first call used the request up, so this one takes no second frame.
  doc[1].timelapse.calculate();
  EXPECT_EQ(doc[1].timelapse.frameCount, 1);

  const std::string one = narrow(doc[1].timelapse.path);
  const std::wstring stamp = doc[1].timelapse.timeSuffix;
  // A dash and the time, as in "-2024-01-01-10-00-00": 20 characters.
  ASSERT_EQ(stamp.size(), 20u);
  EXPECT_EQ(doc[1].timelapse.path, globvideo.getTimelapseFolder() + L"One" + stamp + L".mp4");
  // Saved under another name, then stopped: the video follows, same stamp.
  doc[1].name = L"New.cvd";
  // The final name is made from the document's present name, while the open file keeps its first
  // path until Stop renames it.
  EXPECT_EQ(doc[1].timelapse.finalFileName(), L"New" + stamp + L".mp4");
  doc[1].timelapse.Stop();
  const std::string renamed = timelapseFolder() + "New" + narrow(stamp) + ".mp4";
  EXPECT_FALSE(present(one));
  ASSERT_TRUE(present(renamed));
  EXPECT_EQ(probe(renamed), "h264,640,426,yuv420p,1");
  // The picture's top rows are red, its bottom rows white.
  const std::string rows = run("ffmpeg -v error -i '" + renamed +
                               "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null | od -An -tu1 -v | head -c 2000");
  int r = 0, g = 0, b = 0;
  ASSERT_EQ(std::sscanf(rows.c_str(), "%d %d %d", &r, &g, &b), 3);
  // The first three numbers are the top left pixel. The bounds are loose because the colours pass
  // through yuv420p and a lossy codec and do not come back exactly.
  EXPECT_GT(r, 200);
  EXPECT_LT(g, 60);
  EXPECT_LT(b, 60);

  // A recording with frames stays; one with none leaves no file.
  const std::string two = narrow(doc[2].timelapse.path);
  cd = 2;
  doc[2].timelapse.Stop();
  EXPECT_TRUE(present(two));
  doc[2].name = L"Three.cvd";
  doc[2].timelapse.startAutorec();
  const std::string three = narrow(doc[2].timelapse.path);
  ASSERT_TRUE(doc[2].timelapse.recording);
  doc[2].timelapse.Stop();
  EXPECT_FALSE(present(three));
  // A change still waiting for its frame when the recording stops gets it.
  doc[2].timelapse.startAutorec();
  const std::string four = narrow(doc[2].timelapse.path);
  doc[2].timelapse.needToMakeNow();
  doc[2].timelapse.Stop();
  ASSERT_TRUE(present(four));
  EXPECT_THAT(probe(four), ::testing::EndsWith(",1"));
}

// The recorder hears the document's changes: a layer command, its undo and
// its redo each ask for a frame; a document that does not record is asked
// nothing.
TEST_F(Timelapse, ALayerCommandAndItsUndoAndRedoEachAskForAFrame) {
  CV_REQUIRE_GL();
  globvideo.autoRecord = true;
  doc[1].init(300, 200, 1);
  doc[1].name = L"Asked.cvd";
  doc[2].init(300, 200, 1);
  cd = 1;
  _timelapsevideo& t = doc[1].timelapse;
  t.startAutorec();
  ASSERT_TRUE(t.recording);
  const int layers = doc[1].layersCount;
  for (void (*step)() : {newLayer, ctrlz, ctrly}) {
    // Cleared before each step, so a request left from the step before cannot pass for a new one.
    t.frameWanted = false;
    // The frames between the steps: the screen shows the last change and
    // the composite below is rebuilt, so the next undo or redo may step.
    doc[1].needUpload.store(0);
    doc[1].rebuildUnder = 0;
    step();
    EXPECT_TRUE(t.frameWanted);
  }
  // Added, undone and added again leaves one layer more, which shows that the undo and redo really
  // ran and were not refused.
  EXPECT_EQ(doc[1].layersCount, layers + 1);
  cd = 2;
  newLayer();
  // The command is the same, but this document's recorder was never started.
  EXPECT_FALSE(doc[2].timelapse.frameWanted);
}

TEST_F(Timelapse, NothingToJoinKeepsTheRecordingRunning) {
  globvideo.autoRecord = true;
  doc[1].init(120, 80, 1);
  doc[1].name = L"cat.cvd";
  cd = 1;
  doc[1].timelapse.startAutorec();
  ASSERT_TRUE(doc[1].timelapse.recording);
  // Only another document's recording is there.
  writeBytes(globvideo.getTimelapseFolder() + L"cats-2024-01-01-10-00-00.mp4", {1, 2, 3});
  // The running recording's own file matches, so hide it from the listing
  // by giving the document another name.
  doc[1].name = L"dog.cvd";
  // No file in the folder starts with "dog-", so the search comes back empty although two
  // recordings are there.
  globvideo.startJoin();
  ASSERT_EQ(shownMessages().size(), 1u);
  EXPECT_EQ(shownMessages()[0], L"Nothing to Concatenate");
  EXPECT_TRUE(doc[1].timelapse.recording);
  // State 0 is the idle state; a join that has started shows another value and ends its thread's
  // work at 10.
  EXPECT_EQ(globvideo.joinState.load(), 0);
}

TEST_F(Timelapse, AJoinOfTheDocumentsRecordingsOffersTheVideoAndRestarts) {
  globvideo.autoRecord = true;
  doc[1].init(120, 80, 1);
  doc[1].name = L"cat.cvd";
  cd = 1;
  const std::string folder = timelapseFolder();
  // The encoder does not create folders, as the failed init test shows, so the folder must be
  // there before the segments are written.
  run("mkdir -p '" + folder + "'");
  ASSERT_TRUE(writeVideo(folder + "cat-2024-01-01-10-00-00.mp4", 240, 160, 4));
  ASSERT_TRUE(writeVideo(folder + "cat-2024-01-02-10-00-00.mp4", 240, 160, 3));
  ASSERT_TRUE(writeVideo(folder + "cats-2024-01-02-10-00-00.mp4", 240, 160, 5));
  // Static because the hook's lambda captures nothing and can only reach a variable that is not an
  // ordinary local.
  static std::wstring chosen;
  chosen = folder.empty() ? L"" : stringToWide(dir + "joined");
  fileChooserHook = [](int, const std::wstring&) { return chosen; };
  globvideo.startJoin();
  ASSERT_EQ(globvideo.joinState.load() != 0, true);
  // The join works in its own thread. The wait polls for state 10 for up to 2000 * 5 ms, about ten
  // seconds, and calcJoinThreadEnd then completes the join from this thread.
  for (int i = 0; i < 2000 && globvideo.joinState.load() != 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  globvideo.calcJoinThreadEnd();
  fileChooserHook = nullptr;
  // 4 + 3 = 7 frames, so the five of "cats" stayed out; the name chosen without an extension has
  // got .mp4.
  EXPECT_EQ(probe(dir + "joined.mp4"), "h264,240,160,yuv420p,7");
  EXPECT_FALSE(present(narrow(std::wstring(profilePath)) + "Data/tmp.mp4"));
  EXPECT_TRUE(doc[1].timelapse.recording) << "recording starts again after the join";
}

TEST_F(Timelapse, CyrillicNamesStayInsideTheTimelapseFolder) {
  globvideo.autoRecord = true;
  doc[1].init(64, 64, 1);
  doc[1].name = L"Я.cvd";
  cd = 1;
  doc[1].timelapse.startAutorec();
  ASSERT_TRUE(doc[1].timelapse.recording);
  // One frame is needed, since Stop removes a recording that has none.
  doc[1].timelapse.createImageAndSendToEncoder();
  const std::string path = wstringToStringMy(doc[1].timelapse.path);
  doc[1].timelapse.Stop();
  // rfind with position 0 tests for a prefix: the folder, the letter's two UTF-8 bytes, then the
  // dash and the first digits of the year.
  EXPECT_EQ(path.rfind(timelapseFolder() + "\xD0\xAF-20", 0), 0u) << path;
  EXPECT_TRUE(present(path));
}

TEST_F(Timelapse, OptionsFileIsTwentyTwoBytesAndShortFilesAreHarmless) {
  globvideo.autoRecord = true;
  globvideo.fixedSize = false;
  globvideo.quality.val = 0.75f;
  globvideo.fps.val = 30;
  globvideo.width = 1440, globvideo.height = 1080;
  ASSERT_TRUE(globvideo.saveVideoOpt());
  const std::wstring file = std::wstring(profilePath) + L"Data/vopt.dat";
  const std::vector<uint8_t> b = fileBytes(file);
  // A 4-byte version, two one-byte flags, eight bytes for quality and fps, then width at 14 and
  // height at 18, four bytes each: 4 + 2 + 8 + 8 = 22.
  ASSERT_EQ(b.size(), 22u);
  EXPECT_EQ(wordAt(b, 0), 248);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(wordAt(b, 14), 1440);
  EXPECT_EQ(wordAt(b, 18), 1080);
  globvideo.autoRecord = false;
  // Changed in memory after saving, so 1440 can only come back from the file.
  globvideo.width = 1;
  globvideo.loadVideoOpt();
  EXPECT_TRUE(globvideo.autoRecord);
  EXPECT_EQ(globvideo.width, 1440);
  EXPECT_FLOAT_EQ(globvideo.fps.val, 30);
  // The cuts fall in an empty file, inside the version, between the two flags, just before the
  // width and one byte short of the end. At 21 bytes the width is complete, yet it is not taken
  // over either.
  for (size_t n : {0, 3, 5, 13, 21}) {
    if (n == 0) std::fclose(std::fopen(narrow(file).c_str(), "wb"));
    else writeBytes(file, std::vector<uint8_t>(b.begin(), b.begin() + long(n)));
    globvideo.width = 800, globvideo.height = 600;
    globvideo.loadVideoOpt();
    EXPECT_EQ(globvideo.width, 800) << n;
  }
  std::vector<uint8_t> bad = b;
  // The length is right this time, but a width of 100000 is out of range, so the 800 set in the
  // loop's last round stays.
  setWord(bad, 14, 100000);
  writeBytes(file, bad);
  globvideo.loadVideoOpt();
  EXPECT_EQ(globvideo.width, 800);
}

}  // namespace
