// Program binaries kept between runs (see program_cache.h).
//
// File layout (the machine's own byte order; the file never travels):
//   "CVPB", format number 1 (4 bytes), driver text length (4) and text,
//   hash of the sources (8), binary format (4), binary length (4), binary.
#include "gldraw/program_cache.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

constexpr char kMagic[4] = {'C', 'V', 'P', 'B'};
// Stored in the file and compared on loading, so it must change whenever the layout written by
// keepProgram changes; files with another number are then refused.
constexpr uint32_t kFormat = 1;
constexpr uint32_t kMaxDriverText = 4096;
// 64 MiB, checked before writing and again on reading, where it bounds the buffer an overlong file
// could ask for.
constexpr uint32_t kMaxBinary = 64u << 20;

// Extends a running hash by n bytes, so calls can be chained; with n 0 the hash comes back
// unchanged.
uint64_t fnv1a(uint64_t h, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

// Each text is preceded by its stage and length, so "ab" with "c" and "a" with "bc" feed different
// bytes. A null text counts as an empty one.
uint64_t sourceHash(const _programsource& source) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (const auto& [stage, text] : source.stages) {
    h = fnv1a(h, &stage, sizeof stage);
    const char* t = text ? text : "";
    const uint64_t n = std::strlen(t);
    h = fnv1a(h, &n, sizeof n);
    h = fnv1a(h, t, n);
  }
  return h;
}

std::string glText(GLenum name) {
  // glGetString returns null on an error, and a std::string must not be built from null.
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

// The driver the binaries belong to.
const std::string& driverText() {
  // Read once, on the first call, so a context must be current by then.
  static const std::string text = glText(GL_VENDOR) + "\n" + glText(GL_RENDERER) + "\n" + glText(GL_VERSION);
  return text;
}

// Whether the context can hand out and take back program binaries.
bool binariesUsable() {
  // GLEW leaves an entry point null when it could not be loaded, and calling it would crash.
  if (!glProgramBinary || !glGetProgramBinary || !glProgramParameteri) return false;
  if (!GLEW_VERSION_4_1 && !GLEW_ARB_get_program_binary) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  while (glGetError() != GL_NO_ERROR) {
  }
  // A driver may have the calls yet offer no formats. With an empty profilePath the folder would
  // become a relative path.
  return formats > 0 && profilePath[0] != 0;
}

// Sixteen digits, the highest first: 0x1F gives "000000000000001f.bin".
std::wstring hexName(uint64_t h) {
  wchar_t name[17];
  for (int i = 0; i < 16; ++i) name[i] = L"0123456789abcdef"[(h >> (60 - 4 * i)) & 15];
  name[16] = 0;
  return std::wstring(name) + L".bin";
}

// Nothing is put between the two parts, so profilePath must itself end in a separator.
std::wstring folder() { return std::wstring(profilePath) + L"Data/Shaders/"; }

struct _filecloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

std::wstring keptProgramPath(const _programsource& source) { return folder() + hexName(sourceHash(source)); }

uint32_t loadKeptProgram(const _programsource& source) {
  if (!binariesUsable()) return 0;
  const uint64_t hash = sourceHash(source);
  std::unique_ptr<FILE, _filecloser> f(_wfopen(folder() + hexName(hash), L"rb"));
  if (!f) return 0;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(f.get());
  std::rewind(f.get());
  const std::string& driver = driverText();
  const size_t head = 4 + 4 + 4 + driver.size() + 8 + 4 + 4;
  // head is 28 bytes plus the driver text, so 60 bytes of text make it 88. A file at least that
  // long covers the fixed fields read below; a failed ftell gives -1 and is refused here too.
  if (size < long(head) || size > long(head + kMaxBinary)) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return 0;
  const uint8_t* p = bytes.data();
  uint32_t format = 0, driverLength = 0, binaryFormat = 0, binaryLength = 0;
  uint64_t storedHash = 0;
  std::memcpy(&format, p + 4, 4);
  std::memcpy(&driverLength, p + 8, 4);
  // The length is compared before the text, so memcmp and the step past the text stay inside the
  // buffer.
  if (std::memcmp(p, kMagic, 4) != 0 || format != kFormat || driverLength != driver.size() ||
      driverLength > kMaxDriverText || std::memcmp(p + 12, driver.data(), driver.size()) != 0)
    return 0;
  p += 12 + driverLength;
  std::memcpy(&storedHash, p, 8);
  std::memcpy(&binaryFormat, p + 8, 4);
  std::memcpy(&binaryLength, p + 12, 4);
  // The binary must fill the rest exactly: with a head of 88, a file of 1088 bytes has to state
  // 1000.
  if (storedHash != hash || binaryLength == 0 || binaryLength != bytes.size() - head) return 0;
  const GLuint program = glCreateProgram();
  glProgramBinary(program, binaryFormat, p + 16, GLsizei(binaryLength));
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // A refused binary format raises an OpenGL error; it is cleared here and the link status
  // decides. On 0 the callers compile from source.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (linked != GL_TRUE) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

void prepareToKeepProgram(uint32_t program) {
  // The hint takes effect at the next link, hence the call before linkProgram.
  if (binariesUsable()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

void keepProgram(uint32_t program, const _programsource& source) {
  if (!binariesUsable()) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0 || uint32_t(length) > kMaxBinary) return;
  std::vector<uint8_t> binary(static_cast<size_t>(length));
  GLenum binaryFormat = 0;
  GLsizei got = 0;
  glGetProgramBinary(program, length, &got, &binaryFormat, binary.data());
  while (glGetError() != GL_NO_ERROR) {
  }
  if (got <= 0 || got > length) return;
  const std::string& driver = driverText();
  const uint64_t hash = sourceHash(source);
  std::vector<uint8_t> file;
  // Appends raw bytes; the order of the calls below must match the offsets loadKeptProgram reads.
  const auto put = [&](const void* d, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(d);
    file.insert(file.end(), b, b + n);
  };
  const uint32_t driverLength = uint32_t(driver.size()), format32 = binaryFormat, length32 = uint32_t(got);
  put(kMagic, 4);
  put(&kFormat, 4);
  put(&driverLength, 4);
  put(driver.data(), driver.size());
  put(&hash, 8);
  put(&format32, 4);
  put(&length32, 4);
  put(binary.data(), size_t(got));
  // A cache file: written beside its name and renamed over it, not flushed
  // to the disk one by one (a file a power cut leaves short is refused by
  // its sizes and made again).
  myCreateFolder(std::wstring(profilePath));
  myCreateFolder(std::wstring(profilePath) + L"Data/");
  myCreateFolder(folder());
  const std::wstring target = folder() + hexName(hash);
  const std::wstring temporary = target + L".tmp";
  FILE* out = _wfopen(temporary, L"wb");
  if (!out) return;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // fclose writes out what is still buffered and can fail, so its result counts as well; an
  // incomplete file never gets the final name.
  if (std::fclose(out) == 0 && written) myRenameFile(temporary, target);
  else myDeleteFile(temporary);
}
