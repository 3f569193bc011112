// One H.264 video in an MP4 file, written frame by frame, and the joining of
// several such files into one by decoding and encoding them again. A thin
// layer over the FFmpeg libraries; one thread uses an object at a time.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct AVOutputFormat;
struct AVFormatContext;
struct AVStream;
struct AVFrame;
struct AVCodec;
struct AVCodecContext;
struct SwsContext;

class _myffmpegencoder {
 public:
  const AVOutputFormat* outputFormat = nullptr;
  AVFormatContext* formatContext = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;  // YUV420P, receives converted pictures
  const AVCodec* codec = nullptr;
  AVCodecContext* codecContext = nullptr;
  SwsContext* swsContext = nullptr;
  int32_t frameIndex = 0;    // the next frame's presentation time
  int32_t width = 0, height = 0;
  float totalFrames = 0;     // join progress: frames to join, plus 0.01
  float joinedFrames = 0;    // join progress: frames decoded so far
  int32_t fps = 24;
  int32_t bitRate = 220000;
  int32_t crf = 30;
  bool fastMode = false;     // x264 preset, crf and tune
  std::atomic<bool> stopJoin{false};
  // The join's segments that could not be read: skipped, never deleted.
  std::vector<std::string> skipped;

  _myffmpegencoder();
  ~_myffmpegencoder();
  _myffmpegencoder(const _myffmpegencoder&) = delete;
  _myffmpegencoder& operator=(const _myffmpegencoder&) = delete;

  // Opens a new file for frames of w x h at f frames per second; false with
  // the reason printed, and nothing left open.
  bool init(const std::string& filename, int w, int h, int f);
  // Appends one frame: with convert a tight w x h RGB24 picture, first row
  // first; else the given decoded frame as it is.
  bool encodeFrame(const uint8_t* rgb, bool convert, AVFrame* external);
  // Drains the encoder, writes the trailer and frees every context.
  void finish();
  // Writes the frames of the segments, in order, into output. Segments that
  // cannot be read or have another frame size are left out and kept.
  // False when no segment is usable, the output cannot be made, or the join
  // was stopped.
  bool joinVideos(const std::vector<std::string>& segments, const std::string& output);
  bool isOpen() const { return formatContext != nullptr; }

 private:
  bool writePackets();
  void release();
};
