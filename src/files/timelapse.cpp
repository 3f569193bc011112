// The time-lapse recorder of a document and the program-wide time-lapse
// state: options, the encoder thread and joining.
#include "files/timelapse.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "library/library_folders.h"
#include "platform/file_choosers.h"
#include "platform/file_records.h"
#include "platform/launchers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/redraw.h"

// Records documents as videos and joins the recorded pieces. A change only marks a frame as
// wanted; calculate() later captures it into the recorder's buffer and hands it to one encoder
// thread through encodeState, which is 0 when idle and otherwise the document index plus one. That
// single slot is shared by all recorders, so a capture waits until the previous frame is encoded.
// Joining has its own thread and joinState: 0 idle, 1 running, 10 finished and waiting for
// calcJoinThreadEnd(), which has to be called to collect the result.
_globvideo globvideo;

namespace {

constexpr int32_t kVideoOptVersion = 248;
constexpr int32_t kVideoBitRate = 45056;
constexpr int kMaxVideoSide = 8192;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Only the encoder thread clears the state after a frame is handed over, so it must be running by
// then.
void waitForEncoder() {
  while (globvideo.encodeState.load() != 0) sleepMs(1);
}

// Index 0 is refused along with closed and out-of-range documents, so callers need just a null
// test.
_DOCUMENT* documentAt(int index) {
  if (!doc || index <= 0 || index >= kDocumentCount || !doc[index].isOpen()) return nullptr;
  return &doc[index];
}

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// Tests by opening for reading, so a file that cannot be opened counts as absent.
bool fileExists(const std::wstring& path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

// ---- Rules ----------------------------------------------------------------------

void videoFrameSize(bool fixed, int width, int height, int W, int H, int& fw, int& fh) {
  // The fixed size is given for a wide picture and turned for a tall one: 1920 x 1080 becomes 1080
  // x 1920 when W < H. A square keeps it unturned.
  if (fixed) {
    if (W < H) fw = height, fh = width;
    else fw = width, fh = height;
    return;
  }
  const float r = H > 0 ? float(W) / float(H) : 1.0f;
  // Rounds an odd side up to the next even number: 965 gives 2 * int(483.0) = 966, while 960 stays
  // 960.
  auto even = [](float side) { return 2 * int(side * 0.5f + 0.5f); };
  // Here width is the long side and height is ignored: a 2000 x 1000 picture with width 1920 gives
  // 1920 x 960. Only the short side is made even.
  if (W > H) {
    fw = width;
    fh = even(float(int(float(width) / r)));
  } else {
    fh = width;
    fw = even(float(int(r * float(width))));
  }
  if (fw < 2) fw = 2;
  if (fh < 2) fh = 2;
}

// A lower CRF means better quality: q = 0 gives 40, 0.5 gives 30 and 1 gives 20.
int videoCrf(float q) { return int((1.0 - double(q)) * 40.0 + double(q) * 20.0); }

bool isSegmentOf(const std::wstring& name, const std::wstring& base) {
  // The size test comes first so that both compares stay inside the name. For the base "cat",
  // "cat-2024.mp4" matches and "cat2-2024.mp4" does not.
  return name.size() >= base.size() + 3 && name.compare(0, base.size(), base) == 0 &&
         name.compare(base.size(), 3, L"-20") == 0;
}

std::wstring withVideoExtension(const std::wstring& name) {
  // Any three-character extension is kept: "clip.mov" stays, "clip" becomes "clip.mp4".
  if (name.size() >= 4 && name[name.size() - 4] == L'.') return name;
  return name + L".mp4";
}

// ---- The recorder ---------------------------------------------------------------

_timelapsevideo::_timelapsevideo() {
  encoder.fastMode = true;
  encoder.bitRate = kVideoBitRate;
}

void _timelapsevideo::needToMakeNow() {
  // Only a flag is set, so several changes before the next calculate() share one frame.
  if (cd != 0 && recording) frameWanted = true;
}

namespace {

// A recording takes a frame after each command that changed the picture and
// each undo or redo step.
void timelapseHearsChange(const _change& c) {
  if (c.kind != _changekind::commandDone && c.kind != _changekind::undone && c.kind != _changekind::redone) return;
  if (doc && c.document >= 0 && c.document < kDocumentCount) doc[c.document].timelapse.needToMakeNow();
}

// Registers the listener during static initialisation; the constant exists just to make that call
// happen.
const bool timelapseListens = (listenToChanges(timelapseHearsChange), true);

}  // namespace

bool _timelapsevideo::mayCapture() const {
  // The recorder must belong to the current document; a recording in another document pauses until
  // that one is current again.
  return recording && docIndex == cd && cd != 0 && documentAt(cd) != nullptr;
}

void _timelapsevideo::calculate() {
  // During a stroke the flag stays set, so the frame is taken by a later call once the stroke has
  // ended.
  if (!frameWanted || !mayCapture() || doc[cd].canvas.strokeActive.load()) return;
  captureFrame();
}

void _timelapsevideo::createImageAndSendToEncoder() {
  // Takes a frame whether or not one was wanted, and does not wait for a stroke to end.
  if (mayCapture()) captureFrame();
}

void _timelapsevideo::captureFrame() {
  frameWanted = false;
  // The buffer must match the frame size at three bytes per pixel; it is empty when no recording
  // runs.
  if (frameBuffer.size() != size_t(frameWidth) * size_t(frameHeight) * 3) return;
  // The encoder thread still reads the previous frame out of a buffer.
  waitForEncoder();
  if (globvideo.captureHook) globvideo.captureHook(*this);
  // Published only after the hook has returned, because the encoder may read the buffer from this
  // moment on. Document 3 is stored as 4, which leaves 0 free to mean idle.
  globvideo.encodeState.store(docIndex + 1);  // sequentially consistent: a full fence
  ++frameCount;
}

void _timelapsevideo::calcFrameWidthHeight() {
  const _DOCUMENT* d = doc && docIndex >= 0 && docIndex < kDocumentCount ? &doc[docIndex] : nullptr;
  docWidth = d ? d->canvas.width : 0;
  docHeight = d ? d->canvas.height : 0;
  videoFrameSize(globvideo.fixedSize, globvideo.width, globvideo.height, docWidth, docHeight,
                 frameWidth, frameHeight);
}

bool _timelapsevideo::Start(const std::wstring& target) {
  if (recording) return false;
  _trail trail("timelapse start");
  path = target;
  // The whole path in the locale's encoding: a narrowed copy could leave
  // the folder ("Я" would become "/").
  const std::string narrow = wstringToStringMy(target);
  // The frame size has to be known before the buffer is allocated and the encoder set up; 1920 x
  // 1080 needs 6,220,800 bytes.
  calcFrameWidthHeight();
  frameBuffer.assign(size_t(frameWidth) * size_t(frameHeight) * 3, 0);
  fps = std::max(1, int(std::roundf(globvideo.fps.val)));
  frameCount = 0;
  const float q = globvideo.quality.val;
  encoder.crf = videoCrf(q);
  encoder.fastMode = true;
  encoder.bitRate = kVideoBitRate;
  qualityPercent = int(q * 100);
  // An empty narrow path is refused before the encoder is asked to open anything.
  recording = !narrow.empty() && encoder.init(narrow, frameWidth, frameHeight, fps);
  if (!recording) {
    // Swapping with an empty vector gives the memory back, which clear() would not promise.
    std::vector<uint8_t>().swap(frameBuffer);
    return false;
  }
  // The first recording starts the shared encoder thread; later ones find it running.
  if (!globvideo.encoderRunning) globvideo.Init();
  return true;
}

std::wstring _timelapsevideo::automaticPath() const {
  // Uses the document's present name with the suffix fixed at the start, so renaming the document
  // during a recording changes the result.
  const _DOCUMENT* d = doc && docIndex >= 0 && docIndex < kDocumentCount ? &doc[docIndex] : nullptr;
  const std::wstring name = d ? deleteExtensionFromPath(d->name) : std::wstring();
  return deleteFilenameFromPath(path) + name + timeSuffix + L".mp4";
}

bool _timelapsevideo::isSameNameAsRecording() const { return path == automaticPath(); }

std::wstring _timelapsevideo::finalFileName() const {
  // Gives the name that Stop() will try to rename the file to, before it has happened.
  if (autoStarted && !isSameNameAsRecording()) return getFilenameFromPath(automaticPath());
  return getFilenameFromPath(path);
}

void _timelapsevideo::Stop() {
  if (!recording) return;
  _trail trail("timelapse stop");
  // A change still waiting for its frame gets it: the video ends on the
  // picture as it was left.
  if (frameWanted && mayCapture()) captureFrame();
  // The encoder thread may still be using this recorder's encoder and buffer, so both are left
  // alone until it is idle.
  waitForEncoder();
  encoder.finish();
  std::vector<uint8_t>().swap(frameBuffer);
  recording = false;
  frameWanted = false;
  // An automatic recording follows its document's new name. The rename waits until finish() is
  // done, and path changes only if it succeeds, so it keeps naming the real file.
  if (autoStarted && !isSameNameAsRecording()) {
    const std::wstring renamed = automaticPath();
    if (myRenameFile(path, renamed)) path = renamed;
  }
  // A recording without a single frame leaves no file behind.
  if (frameCount == 0) myDeleteFile(path);
}

void _timelapsevideo::onStartButtonPress() {
  _DOCUMENT* d = documentAt(cd);
  if (!d) return;
  const std::wstring name = mySaveDialog(L"mp4", 0);
  if (name.empty()) return;
  // Marks the name as the user's own choice, so Stop() does not rename the file after the
  // document.
  d->timelapse.autoStarted = false;
  d->timelapse.Start(withVideoExtension(name));
}

void _timelapsevideo::onStopButtonPress() {
  _DOCUMENT* d = documentAt(cd);
  if (!d) return;
  d->timelapse.Stop();
  openExplorerAtPath(deleteFilenameFromPath_withSlash(d->timelapse.path));
}

void _timelapsevideo::startAutorec() {
  if (!globvideo.autoRecord || recording || cd == 0) return;
  const _DOCUMENT* d = documentAt(docIndex);
  if (!d) return;
  const std::wstring folder = std::wstring(profilePath) + L"Timelapse";
  if (!isDirectoryExists(folder)) myCreateFolder(folder);
  // Set before Start() because the path contains it and automaticPath() later rebuilds the same
  // name from it.
  timeSuffix = getCurTimeCifriWstring();
  autoStarted = true;
  Start(folder + L"/" + deleteExtensionFromPath(d->name) + timeSuffix + L".mp4");
}

std::wstring _timelapsevideo::getStatusString() const {
  const std::wstring gap = L"   ";
  return text(7) + L": " + intToWstringMy(frameWidth) + L"x" + intToWstringMy(frameHeight) + gap +
         L"Fps: " + intToWstringMy(fps) + gap + text(742) + L": " + intToWstringMy(qualityPercent) +
         L"%" + gap + text(762) + L": " + intToWstringMy(frameCount);
}

// ---- The program-wide state -----------------------------------------------------

_globvideo::~_globvideo() {
  // Destroying a std::thread that is still joinable ends the program, so both threads are joined
  // here; stopJoin asks a running join to end early.
  stopEncoder();
  if (joinThread.joinable()) {
    joinEncoder.stopJoin.store(true);
    joinThread.join();
  }
}

void _globvideo::Init() {
  joinState.store(0);
  encodeState.store(0);
  if (encoderRunning) return;
  encoderRunning = true;
  // Cleared before the thread starts; a value left by an earlier stopEncoder() would end the new
  // thread at once.
  quit.store(false);
  encoderThread = std::thread(&_globvideo::encode_THREAD, this);
}

void _globvideo::stopEncoder() {
  if (!encoderRunning) return;
  // The flag is read between frames, so a frame being encoded is completed before the join
  // returns.
  quit.store(true);
  if (encoderThread.joinable()) encoderThread.join();
  encoderRunning = false;
}

void _globvideo::encode_THREAD() {
  while (!quit.load()) {
    const int32_t state = encodeState.load();
    if (state == 0) {
      sleepMs(1);
      continue;
    }
    const int index = state - 1;
    if (doc && index > 0 && index < kDocumentCount) {
      _timelapsevideo& r = doc[index].timelapse;
      if (r.recording && !r.frameBuffer.empty()) r.encoder.encodeFrame(r.frameBuffer.data(), true, nullptr);
    }
    // Cleared even when the frame was skipped, or waitForEncoder() would never return.
    encodeState.store(0);
  }
}

std::wstring _globvideo::getTimelapseFolder() const { return std::wstring(profilePath) + L"Timelapse/"; }

void _globvideo::loadVideoOpt() {
  FILE* f = _wfopen(std::wstring(profilePath) + L"Data/vopt.dat", L"rb");
  if (!f) return;
  // Layout: version at 0, autoRecord at 4, fixedSize at 5, quality at 6, fps at 10, width at 14,
  // height at 18. A 12-byte file sets the first three options and leaves the rest as they were.
  uint8_t b[22];
  const size_t got = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  // Each field is taken only when the file holds it whole and it makes sense.
  auto word = [&](size_t at, void* out) { std::memcpy(out, b + at, 4); };
  if (got >= 5) autoRecord = b[4] != 0;
  if (got >= 6) fixedSize = b[5] != 0;
  float v = 0;
  // NaN would pass through clamp unchanged, so it is tested first.
  if (got >= 10 && (word(6, &v), std::isfinite(v))) quality.val = std::clamp(v, 0.0f, 1.0f);
  if (got >= 14 && (word(10, &v), std::isfinite(v))) fps.val = std::clamp(v, 5.0f, 60.0f);
  int32_t w = 0, h = 0;
  if (got >= 22) {
    word(14, &w);
    word(18, &h);
    // Width and height are taken as a pair: 1920 x 8 changes neither.
    if (w >= 16 && w <= kMaxVideoSide && h >= 16 && h <= kMaxVideoSide) width = w, height = h;
  }
}

bool _globvideo::saveVideoOpt() {
  return saveThroughTemporary(std::wstring(profilePath) + L"Data/vopt.dat", [this](FILE* f) {
    uint8_t b[22];
    // The offsets must stay those loadVideoOpt() reads; numbers are written in the machine's own
    // byte order.
    std::memcpy(b, &kVideoOptVersion, 4);
    b[4] = autoRecord ? 1 : 0;
    b[5] = fixedSize ? 1 : 0;
    std::memcpy(b + 6, &quality.val, 4);
    std::memcpy(b + 10, &fps.val, 4);
    std::memcpy(b + 14, &width, 4);
    std::memcpy(b + 18, &height, 4);
    return std::fwrite(b, 1, sizeof b, f) == sizeof b;
  });
}

void _globvideo::startJoin() {
  _trail trail("startJoin");
  // A finished join also blocks a new one until calcJoinThreadEnd() has collected it.
  if (joinState.load() != 0) return;
  _DOCUMENT* d = documentAt(cd);
  const std::wstring folder = getTimelapseFolder();
  const std::wstring pattern = folder + L"*.mp4";
  const std::wstring base = d ? deleteExtensionFromPath(d->name) : std::wstring();
  auto listSegments = [&] {
    std::vector<std::string> out;
    const int32_t n = countupFilesInFolder(pattern);
    // With no open document the list is empty, so the function returns before d is used below.
    if (n <= 0 || !d) return out;
    std::unique_ptr<std::wstring[]> items(new std::wstring[size_t(n)]);
    _filelist list{items.get()};
    const int32_t got = createFileList(pattern, &list, n);
    for (int32_t i = 0; i < got; ++i)
      if (isSegmentOf(items[size_t(i)], base)) out.push_back(wstringToStringMy(folder + items[size_t(i)]));
    return out;
  };
  // Looked up before stopping, so that having nothing to join does not interrupt the recording.
  if (listSegments().empty()) {
    MessageBoxW(0, L"Nothing to Concatenate", L"Corvendale", 0);
    return;
  }
  // The running recording must be complete to be joined.
  d->timelapse.Stop();
  sleepMs(3);
  // Listed again because Stop() may have renamed the recording or deleted it for having no frames.
  segments = listSegments();
  if (segments.empty()) {
    MessageBoxW(0, L"Nothing to Concatenate", L"Corvendale", 0);
    d->timelapse.startAutorec();
    return;
  }
  joinOutput = wstringToStringMy(std::wstring(profilePath) + L"Data/tmp.mp4");
  if (showJoinProgress) showJoinProgress();
  // Set before the thread starts; set afterwards, it could overwrite the 10 of a join that ended
  // quickly.
  joinState.store(1);
  joinEncoder.stopJoin.store(false);
  joinEncoder.fastMode = true;
  joinEncoder.bitRate = kVideoBitRate;
  joinEncoder.fps = std::max(1, int(std::roundf(fps.val)));
  joinEncoder.crf = videoCrf(quality.val);
  // Assigning to a std::thread that is still joinable would end the program.
  if (joinThread.joinable()) joinThread.join();
  joinThread = std::thread(&_globvideo::joinVideos_THREAD, this);
}

void _globvideo::joinVideos_THREAD() {
  // The result is stored before the state becomes 10, so whoever sees 10 can read it.
  joinSucceeded = joinEncoder.joinVideos(segments, joinOutput);
  joinState.store(10);
  joinEncoder.joinedFrames = 0;
}

void _globvideo::calcJoinThreadEnd() {
  // Does nothing until the join has finished, so it can be called repeatedly.
  if (joinState.load() != 10) return;
  if (joinThread.joinable()) joinThread.join();
  if (joinFinished) joinFinished();
  markWndDirty(kWndVideo);
  joinState.store(0);
  const std::wstring tmp = std::wstring(profilePath) + L"Data/tmp.mp4";
  // A failed or stopped join has no video to offer.
  if (joinSucceeded && fileExists(tmp)) {
    const std::wstring name = mySaveDialog(L"mp4", 0);
    if (!name.empty()) myCopyFile(tmp, withVideoExtension(name));
  }
  // The joined video is removed even if the user cancels the dialog, as a chosen name has its own
  // copy by now.
  myDeleteFile(tmp);
  // startJoin() stopped the recording, so automatic recording begins again in a new file for the
  // document current now.
  if (_DOCUMENT* d = documentAt(cd)) d->timelapse.startAutorec();
}
