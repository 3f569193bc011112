// Saving and opening a layered PSD file, 4096 pixels square with 10 layers and
// 8192 square with 4, beside MagickCore (ImageMagick's library) writing the
// same layers and reading the same file in the same run, with the size of
// each file. The document is composited before it is saved, so the merged
// image is the picture itself, as it is when the artist saves.
//
// Our save includes flushing the file to the disk before it is renamed over
// the old one (a save never destroys the last good copy); MagickCore's write
// does not flush. Both run on one thread: MagickCore is held to one, and
// our writer uses one. MagickCore writes with RLE as ours does; it reads
// our file into its list of pictures (the merged image and the layers), we
// read it into a document. Medians of three runs (time, and page faults of
// the process during the run); the ratios are printed after the runs. CV_BENCH_SIDE gives one small side (the test run only
// checks that it works).
#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_gl.h"
#include "bench_side.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "files/psd_document.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"

using namespace tilegrid;

namespace {

constexpr int kRuns = 3;
const bool kSideAsked = std::getenv("CV_BENCH_SIDE") != nullptr;

std::string home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/tmp";
}
std::string ourFile() { return home() + "/bench.psd"; }
std::string magickFile() { return home() + "/bench-magick.psd"; }
std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

double fileMB(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const double mb = double(std::ftell(f)) / 1e6;
  std::fclose(f);
  return mb;
}

bool glReady() {
  static const bool ok = std::getenv("DISPLAY") && openBenchGL();
  return ok;
}

// Each layer is painted over half the canvas: flat areas, soft gradients and
// a band of fine detail, as a painting has; then the document is composited.
bool makeDocument(int side, int layers) {
  static std::pair<int, int> made{0, 0};
  if (made == std::make_pair(side, layers)) return true;
  if (!glReady()) return false;
  gtemp.quietFl = 1;
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) { return 1; };
  delete[] doc;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  _DOCUMENT& d = doc[1];
  d.init(side, side, layers);
  std::mt19937 random(1);
  const int first = gridMargin / tileSize, tiles = side / tileSize;
  for (int s = 0; s < layers; ++s)
    for (int row = first; row < first + tiles; ++row)
      for (int col = first + (s % 2) * tiles / 2; col < first + tiles / 2 + (s % 2) * tiles / 2; ++col) {
        uint8_t* t = d.layers[s].tileForWrite(col, row);
        const int kind = (row + col + s) % 3;
        for (int i = 0; i < tileBytes; i += 4) {
          const int x = (i / 4) % tileSize, y = (i / 4) / tileSize;
          if (kind == 0) t[i] = uint8_t(40 + s), t[i + 1] = 90, t[i + 2] = 200;
          else if (kind == 1) t[i] = uint8_t(x), t[i + 1] = uint8_t(y), t[i + 2] = uint8_t(x + y);
          else t[i] = uint8_t(random()), t[i + 1] = uint8_t(random()), t[i + 2] = uint8_t(random());
          t[i + 3] = 255;
        }
      }
  d.refresh();
  d.makeRenderData();
  d.path = widen(ourFile());
  made = {side, layers};
  return true;
}

// MagickCore on one thread, with resource limits that keep the pictures in
// memory (the system's default policy sends an 8192-square picture to disk).
class Magick {
 public:
  Magick() {
    const std::string folder = home() + "/magick-policy";
    std::string command = "mkdir -p '" + folder + "'";
    if (std::system(command.c_str()) == 0) {
      if (FILE* f = std::fopen((folder + "/policy.xml").c_str(), "w")) {
        std::fputs(
            "<policymap>\n"
            "  <policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
            "  <policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
            "  <policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
            "  <policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
            "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
            "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
            "</policymap>\n",
            f);
        std::fclose(f);
      }
      setenv("MAGICK_CONFIGURE_PATH", folder.c_str(), 1);
    }
    MagickCoreGenesis(nullptr, MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    ex_ = AcquireExceptionInfo();
  }
  ~Magick() {
    if (images_) DestroyImageList(images_);
    DestroyExceptionInfo(ex_);
    MagickCoreTerminus();
  }

  Image* read(const std::string& path) {
    ImageInfo* info = CloneImageInfo(nullptr);
    std::snprintf(info->filename, sizeof(info->filename), "%s", path.c_str());
    Image* images = ReadImage(info, ex_);
    DestroyImageInfo(info);
    return images;
  }
  // Our file's layers, read once and kept for the writes.
  bool load(const std::string& path) {
    if (images_) DestroyImageList(images_);
    images_ = read(path);
    for (Image* i = images_; i; i = GetNextImageInList(i)) i->compression = RLECompression;
    return images_ != nullptr;
  }
  bool write(const std::string& path) {
    if (!images_) return false;
    ImageInfo* info = CloneImageInfo(nullptr);
    info->compression = RLECompression;
    info->depth = 8;
    const bool ok = WriteImages(info, images_, ("psd:" + path).c_str(), ex_) == MagickTrue;
    DestroyImageInfo(info);
    return ok;
  }
  void drop() {
    if (images_) DestroyImageList(images_);
    images_ = nullptr;
  }
  size_t count() const { return images_ ? GetImageListLength(images_) : 0; }

 private:
  ExceptionInfo* ex_ = nullptr;
  Image* images_ = nullptr;
};

Magick& magick() {
  static Magick m;
  return m;
}

// Median seconds and file sizes, by case and by what was timed.
enum What { kOurSave, kMagickSave, kOurOpen, kMagickOpen, kWhats };
std::map<std::pair<int, int>, double> seconds[kWhats];
std::map<std::pair<int, int>, double> megabytes[2];

// Page faults of the process so far.
double pageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_minflt + u.ru_majflt);
}

template <class F>
void timed(benchmark::State& state, What what, F run) {
  const std::pair<int, int> key{int(state.range(0)), int(state.range(1))};
  std::vector<double> times, faults;
  for (auto _ : state) {
    const double faultsBefore = pageFaults();
    const auto began = std::chrono::steady_clock::now();
    if (!run()) return state.SkipWithError("the run failed");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    state.SetIterationTime(s);
    times.push_back(s);
    faults.push_back(pageFaults() - faultsBefore);
  }
  std::sort(times.begin(), times.end());
  std::sort(faults.begin(), faults.end());
  seconds[what][key] = times[times.size() / 2];
  state.counters["median_ms"] = times[times.size() / 2] * 1e3;
  state.counters["page_faults"] = faults[faults.size() / 2];
}

void BM_SavePsd(benchmark::State& state) {
  const int side = int(state.range(0)), layers = int(state.range(1));
  if (!makeDocument(side, layers)) return state.SkipWithError("no display for a GL context");
  const std::wstring path = widen(ourFile());
  timed(state, kOurSave, [&] { return savePsdFormat(path); });
  megabytes[0][{side, layers}] = state.counters["file_MB"] = fileMB(ourFile());
}

void BM_MagickSavePsd(benchmark::State& state) {
  const int side = int(state.range(0)), layers = int(state.range(1));
  if (!magick().load(ourFile())) return state.SkipWithError("MagickCore could not read our file");
  state.counters["pictures"] = double(magick().count());
  timed(state, kMagickSave, [&] { return magick().write(magickFile()); });
  magick().drop();
  megabytes[1][{side, layers}] = state.counters["file_MB"] = fileMB(magickFile());
  std::remove(magickFile().c_str());
}

void BM_OpenPsd(benchmark::State& state) {
  const int side = int(state.range(0)), layers = int(state.range(1));
  if (!makeDocument(side, layers)) return state.SkipWithError("no display for a GL context");
  const std::wstring path = widen(ourFile());
  if (fileMB(ourFile()) == 0 && !savePsdFormat(path)) return state.SkipWithError("save failed");
  timed(state, kOurOpen, [&] {
    doc[1].path = path;  // reopening its own file replaces the document in place
    cd = 1;
    return loadPsdFormat(path) == 1;
  });
}

void BM_MagickOpenPsd(benchmark::State& state) {
  timed(state, kMagickOpen, [&] {
    Image* images = magick().read(ourFile());
    if (images) DestroyImageList(images);
    return images != nullptr;
  });
}

void printRatios() {
  std::printf("\nPSD against MagickCore (medians; save and open: its time over ours, file: ours over its):\n");
  for (const auto& [key, ours] : seconds[kOurSave]) {
    const auto at = [&](What w) { return seconds[w].count(key) ? seconds[w][key] : 0.0; };
    const double mb = megabytes[0][key], theirs = megabytes[1][key];
    std::printf("  %d² x %d layers: save %.0f ms vs %.0f ms = %.2fx; file %.1f MB vs %.1f MB = %.2fx;"
                " open %.0f ms vs %.0f ms = %.2fx\n",
                key.first, key.second, ours * 1e3, at(kMagickSave) * 1e3,
                ours > 0 ? at(kMagickSave) / ours : 0.0, mb, theirs, theirs > 0 ? mb / theirs : 0.0,
                at(kOurOpen) * 1e3, at(kMagickOpen) * 1e3, at(kOurOpen) > 0 ? at(kMagickOpen) / at(kOurOpen) : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Per case: our save (which leaves the file), MagickCore writing the same
  // layers, our open, MagickCore reading the same file.
  std::vector<std::pair<int, int>> cases = {{4096, 10}, {8192, 4}};
  if (kSideAsked) cases = {{benchSide(), 4}};
  const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
      {"BM_SavePsd", BM_SavePsd},
      {"BM_MagickSavePsd", BM_MagickSavePsd},
      {"BM_OpenPsd", BM_OpenPsd},
      {"BM_MagickOpenPsd", BM_MagickOpenPsd},
  };
  for (const auto& [side, layers] : cases)
    for (const auto& [name, fn] : runs)
      benchmark::RegisterBenchmark(name, fn)
          ->Args({side, layers})
          ->Iterations(kRuns)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatios();
  std::remove(ourFile().c_str());
  return 0;
}
