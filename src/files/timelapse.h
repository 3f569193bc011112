// Time-lapse recording: every document records a video of its own painting.
// After each finished stroke and each edit the canvas is rendered at the
// video's frame size, read back as RGB and handed to the one encoder thread,
// which appends it to the document's MP4 file. Automatic recordings land in
// "Timelapse/" under time-stamped names and are joined into one video per
// document on request.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "files/video_encoder.h"
#include "foundation/types.h"

class _timelapsevideo {
 public:
  _myffmpegencoder encoder;
  bool recording = false;
  std::vector<uint8_t> frameBuffer;  // frameWidth x frameHeight x 3, rows as read back
  int32_t frameWidth = 0, frameHeight = 0;
  int32_t docWidth = 0, docHeight = 0;
  int32_t fps = 24;
  int32_t qualityPercent = 50;
  int32_t frameCount = 0;
  bool autoStarted = false;
  std::wstring path;
  std::wstring timeSuffix;           // "-YYYY-MM-DD-hh-mm-ss" of the last automatic start
  int32_t docIndex = -1;
  bool frameWanted = false;

  _timelapsevideo();

  // An edit of the current document asks for a frame at the next upload.
  void needToMakeNow();
  // After an upload of the current document's tiles: the frame an edit asked for.
  void calculate();
  // After a stroke merged into the current document's layer.
  void createImageAndSendToEncoder();
  void calcFrameWidthHeight();
  // Starts recording into path; false when the file cannot be set up.
  bool Start(const std::wstring& path);
  void Stop();
  static void onStartButtonPress();
  static void onStopButtonPress();
  void startAutorec();
  bool isSameNameAsRecording() const;
  // The automatic name the document's current name gives with the stamp.
  std::wstring automaticPath() const;
  // The file name the recording will have once it stops.
  std::wstring finalFileName() const;
  std::wstring getStatusString() const;

 private:
  bool mayCapture() const;
  void captureFrame();
};

class _globvideo {
 public:
  // 0 no frame pending, else 1 + the index of the document whose recorder
  // holds the frame, so a document switch cannot misdirect it.
  std::atomic<int32_t> encodeState{0};
  bool encoderRunning = false;
  uint32_t captureTexture = 0;
  _property quality{0.5f, 0.5f, 0, 1};
  _property fps{24, 24, 0, 60};
  bool fixedSize = true;
  int32_t width = 1920, height = 1080;
  bool autoRecord = false;
  bool autoRecordNewDoc = true;
  _myffmpegencoder joinEncoder;
  std::string joinOutput;
  std::atomic<int32_t> joinState{0};  // 0 idle, 1 running, 10 finished
  bool joinSucceeded = false;
  std::vector<std::string> segments;

  // Renders the current document's canvas into the recorder's frame buffer
  // (the program's OpenGL side); without it frames are left as they are.
  void (*captureHook)(_timelapsevideo& recorder) = nullptr;
  // The join's progress popup comes and goes with the join (set by the
  // program's interface).
  void (*showJoinProgress)() = nullptr;
  void (*joinFinished)() = nullptr;

  _globvideo() = default;
  ~_globvideo();
  _globvideo(const _globvideo&) = delete;
  _globvideo& operator=(const _globvideo&) = delete;

  void Init();
  void loadVideoOpt();
  bool saveVideoOpt();
  std::wstring getTimelapseFolder() const;
  void startJoin();
  void calcJoinThreadEnd();
  void encode_THREAD();
  void joinVideos_THREAD();
  // Ends the encoder thread (program exit).
  void stopEncoder();

 private:
  std::thread encoderThread;
  std::thread joinThread;
  std::atomic<bool> quit{false};
};

extern _globvideo globvideo;

// ---- Pure rules (timelapse.cpp) ----
// The frame size for a W x H canvas: fixed, or the long side `width` with
// the other side in proportion and made even.
void videoFrameSize(bool fixed, int width, int height, int W, int H, int& fw, int& fh);
// x264's constant rate factor for quality q in 0..1.
int videoCrf(float q);
// Whether file name belongs to the recordings of a document whose name
// without extension is base: base, then "-20" (a time stamp).
bool isSegmentOf(const std::wstring& name, const std::wstring& base);
// A chosen name gets ".mp4" unless it ends in a three-letter extension.
std::wstring withVideoExtension(const std::wstring& name);
