/*
 * Encodes pictures to H.264 and muxes them into a file named by the caller, and joins several such
 * files by decoding their frames and sending them through the same encoder. A file begins with
 * init, takes its pictures through encodeFrame or the loop in joinVideos, and ends with finish.
 * Both routes stamp pictures from the shared frameIndex and collect the compressed packets through
 * writePackets. release frees whatever exists at the time, so a failed init, a stopped join, a
 * normal end and the destructor can share it.
 */
#include "files/video_encoder.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// The constant false lets a caller report and leave in a single return statement; the flush makes
// the message appear at once.
bool failed(const char* message) {
  std::fputs(message, stdout);
  std::fflush(stdout);
  return false;
}

// One opened segment of a join. The context is a plain pointer that is copied into the list with
// the struct, so no destructor frees it: joinVideos has to close it on each way out. streamIndex
// stays -1 until a video stream is found.
struct _input {
  std::string path;
  AVFormatContext* context = nullptr;
  int streamIndex = -1;
};

}  // namespace

// The log level belongs to FFmpeg as a whole, so constructing one encoder silences the library for
// the entire process.
_myffmpegencoder::_myffmpegencoder() { av_log_set_level(AV_LOG_QUIET); }

_myffmpegencoder::~_myffmpegencoder() { release(); }

// Works from any half-built state because each pointer is tested. The file handle must be closed
// before the format context, which does not close it when freed. The stream belongs to the format
// context and is therefore only forgotten here.
void _myffmpegencoder::release() {
  if (frame) av_frame_free(&frame);
  if (codecContext) avcodec_free_context(&codecContext);
  if (formatContext) {
    if (formatContext->pb) avio_closep(&formatContext->pb);
    avformat_free_context(formatContext);
    formatContext = nullptr;
  }
  if (swsContext) {
    sws_freeContext(swsContext);
    swsContext = nullptr;
  }
  stream = nullptr;
}

bool _myffmpegencoder::init(const std::string& filename, int w, int h, int f) {
  release();
  // A rate of 0 would give the invalid time base 1/0 below, so it becomes 1.
  fps = f > 0 ? f : 1;
  width = w;
  height = h;
  frameIndex = 0;
  if (w <= 0 || h <= 0) return failed("Unable to open codec!!!");
  outputFormat = av_guess_format(nullptr, filename.c_str(), nullptr);
  avformat_alloc_output_context2(&formatContext, outputFormat, nullptr, filename.c_str());
  if (!formatContext) return failed("Unable to open output file.");
  bool ok = false;
  // The loop body runs once; it exists so that a failing step can break to the common cleanup with
  // ok still false.
  do {
    codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) { failed("Unable to find H264 Codec!!!\n"); break; }
    stream = avformat_new_stream(formatContext, codec);
    if (!stream) { failed("Unable to create new stream in output source!"); break; }
    codecContext = avcodec_alloc_context3(codec);
    if (!codecContext) { failed("Cannot create, codec context ! "); break; }
    stream->id = int(formatContext->nb_streams) - 1;
    codecContext->codec_id = AV_CODEC_ID_H264;
    codecContext->pix_fmt = AV_PIX_FMT_YUV420P;
    codecContext->width = w;
    codecContext->height = h;
    // One tick is one frame, which lets the plain frame number serve as presentation time: at 24
    // fps, frame 48 is shown at 2 seconds.
    codecContext->time_base = AVRational{1, fps};
    codecContext->framerate = AVRational{fps, 1};
    codecContext->bit_rate = bitRate;
    codecContext->gop_size = 12;
    codecContext->keyint_min = 12;
    codecContext->max_b_frames = 2;
    // These are private options of the encoder and must be set before avcodec_open2. With a crf,
    // x264 aims at constant quality instead of the bit rate set above.
    if (fastMode) {
      av_opt_set(codecContext->priv_data, "preset", "ultrafast", 0);
      av_opt_set_int(codecContext->priv_data, "crf", crf, 0);
      av_opt_set(codecContext->priv_data, "tune", "zerolatency", 0);
    }
    // Containers such as MP4 keep the codec's parameter sets in the file header rather than in the
    // stream, and the encoder has to know this before it is opened.
    if (formatContext->oformat->flags & AVFMT_GLOBALHEADER)
      codecContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    stream->time_base = codecContext->time_base;
    if (avcodec_open2(codecContext, codec, nullptr) < 0) { failed("Unable to open codec!!!"); break; }
    // Follows the opening of the codec, since that is when the header data copied here is
    // produced.
    if (avcodec_parameters_from_context(stream->codecpar, codecContext) < 0) {
      failed("Unable to copy codec context to AVStream::codecpar !");
      break;
    }
    if (avio_open(&formatContext->pb, filename.c_str(), AVIO_FLAG_WRITE) < 0) {
      failed("Unable to open output file.");
      break;
    }
    if (avformat_write_header(formatContext, nullptr) < 0) { failed("Unable to WRITE header info."); break; }
    frame = av_frame_alloc();
    if (!frame) { failed("Unable to allocate frame!"); break; }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = codecContext->width;
    frame->height = codecContext->height;
    if (av_frame_get_buffer(frame, 0) < 0) { failed("Unable to allocate frame buffer!"); break; }
    swsContext = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR,
                                nullptr, nullptr, nullptr);
    if (!swsContext) { failed("Unable to get context for sws."); break; }
    ok = true;
  } while (false);
  if (!ok) {
    // Nothing half-made stays behind; a file already opened is removed.
    const bool opened = formatContext && formatContext->pb;
    // Closing comes before removing, because Windows refuses to delete an open file; opened had to
    // be read earlier, as this call clears formatContext.
    release();
    if (opened) std::remove(filename.c_str());
  }
  return ok;
}

// Drains the encoder until it asks for more input (EAGAIN) or has been flushed (EOF). B-frames
// make the encoder hold pictures back, so one call may write no packet or several.
bool _myffmpegencoder::writePackets() {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return false;
  bool ok = true;
  for (;;) {
    const int r = avcodec_receive_packet(codecContext, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      failed("Error during encoding. ");
      ok = false;
      break;
    }
    packet->stream_index = stream->index;
    // Every frame lasts one frame time; without a duration the file's edit
    // list ends at the last frame's start and players drop that frame.
    if (packet->duration <= 0) packet->duration = 1;
    // Writing the header may have changed the stream's time base. If it became 1/12288 at 24 fps,
    // frame 3 moves from tick 3 to 1536, and the duration of 1 set above becomes 512.
    av_packet_rescale_ts(packet, codecContext->time_base, stream->time_base);
    const int w = av_interleaved_write_frame(formatContext, packet);
    av_packet_unref(packet);
    if (w < 0) break;
  }
  av_packet_free(&packet);
  return ok;
}

bool _myffmpegencoder::encodeFrame(const uint8_t* rgb, bool convert, AVFrame* external) {
  if (!codecContext || !frame) return false;
  // The encoder may still refer to the previous picture's buffer; this gives the frame a fresh one
  // in that case, so the conversion cannot overwrite a picture waiting to be encoded.
  if (av_frame_make_writable(frame) < 0) return failed("Unable to make 'frame' writable.");
  AVFrame* send = external;
  if (convert) {
    if (!rgb) return false;
    const uint8_t* planes[1] = {rgb};
    const int strides[1] = {width * 3};
    sws_scale(swsContext, planes, strides, 0, height, frame->data, frame->linesize);
    send = frame;
  }
  if (!send) return false;
  // Replaces any time the given frame carried, keeping the output evenly spaced.
  send->pts = frameIndex++;
  if (avcodec_send_frame(codecContext, send) < 0) return failed("Unable to send frame to codec context");
  return writePackets();
}

// The null frame tells the encoder that no more input comes, so the pictures it held back can be
// written. The trailer must follow the last packet. With nothing open the call does nothing, so
// repeating it is harmless.
void _myffmpegencoder::finish() {
  if (!formatContext) return;
  if (codecContext && avcodec_send_frame(codecContext, nullptr) >= 0) writePackets();
  av_write_trailer(formatContext);
  if (formatContext->pb && avio_closep(&formatContext->pb) < 0) failed("Unable to close output file. ");
  release();
}

// Runs in three stages: open the segments and set aside the unreadable ones, open the output, then
// decode and encode each segment in turn. The output's rate is this object's fps, not that of the
// segments, so it has to be set beforehand.
bool _myffmpegencoder::joinVideos(const std::vector<std::string>& segments, const std::string& output) {
  joinedFrames = 0;
  totalFrames = 0.01f;
  skipped.clear();
  std::vector<_input> inputs;
  for (const std::string& path : segments) {
    _input in;
    in.path = path;
    if (avformat_open_input(&in.context, path.c_str(), nullptr, nullptr) < 0) {
      skipped.push_back(path);
      continue;
    }
    if (avformat_find_stream_info(in.context, nullptr) < 0) {
      failed("Unable to stream file\n");
    } else {
      for (unsigned i = 0; i < in.context->nb_streams; ++i)
        if (in.context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
          in.streamIndex = int(i);
          break;
        }
    }
    if (in.streamIndex < 0) {
      avformat_close_input(&in.context);
      skipped.push_back(path);
      continue;
    }
    inputs.push_back(in);
  }
  auto closeAll = [&] {
    for (_input& in : inputs)
      if (in.context) avformat_close_input(&in.context);
  };
  if (inputs.empty()) return false;
  for (const _input& in : inputs) totalFrames += float(in.context->streams[in.streamIndex]->nb_frames);
  // The first usable segment decides the frame size: after a 1920 x 1080 start, a 1280 x 720
  // segment is skipped.
  const AVCodecParameters* first = inputs[0].context->streams[inputs[0].streamIndex]->codecpar;
  const int outW = first->width, outH = first->height;
  if (!init(output, outW, outH, fps)) {
    closeAll();
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  bool stopped = false;
  for (_input& in : inputs) {
    const AVStream* s = in.context->streams[in.streamIndex];
    if (s->codecpar->width != outW || s->codecpar->height != outH) {
      skipped.push_back(in.path);
      continue;
    }
    const AVCodec* decoder = avcodec_find_decoder(s->codecpar->codec_id);
    AVCodecContext* dc = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    AVFrame* picture = av_frame_alloc();
    if (!dc || !picture || avcodec_parameters_to_context(dc, s->codecpar) < 0 ||
        avcodec_open2(dc, decoder, nullptr) < 0) {
      skipped.push_back(in.path);
      avcodec_free_context(&dc);
      av_frame_free(&picture);
      continue;
    }
    bool draining = false;
    while (true) {
      if (stopJoin.load()) {
        stopped = true;
        break;
      }
      int r = 0;
      if (!draining) {
        r = av_read_frame(in.context, packet);
        // At the end of the file a null packet makes the decoder give up the pictures it still
        // holds. They are received below in this same pass, and the next pass leaves the loop.
        if (r < 0) {
          draining = true;
          r = avcodec_send_packet(dc, nullptr);
        } else if (packet->stream_index != in.streamIndex) {
          av_packet_unref(packet);
          continue;
        } else {
          r = avcodec_send_packet(dc, packet);
        }
      } else {
        break;
      }
      if (r < 0 && !draining) {
        av_packet_unref(packet);
        break;
      }
      while (avcodec_receive_frame(dc, picture) >= 0) {
        joinedFrames += 1;
        if (picture->format != AV_PIX_FMT_YUV420P) continue;
        // Clears the type the picture had in its source, so that the encoder chooses its own key
        // frames instead of being forced to follow the old ones.
        picture->pict_type = AV_PICTURE_TYPE_NONE;
        picture->pts = frameIndex++;
        if (avcodec_send_frame(codecContext, picture) < 0) {
          failed("Unable to send frame to codec context");
          continue;
        }
        writePackets();
      }
      av_packet_unref(packet);
    }
    avcodec_free_context(&dc);
    av_frame_free(&picture);
    if (stopped) break;
  }
  av_packet_free(&packet);
  if (stopped) {
    // No trailer: the output is unfinished and the caller throws it away.
    release();
    closeAll();
    return false;
  }
  finish();
  closeAll();
  return true;
}
