// The readers of outside data, each as one entry that takes a whole input
// file: the fuzz targets (one executable per entry, fuzz_main.cpp) and the
// test that feeds every kept case of tests/fuzz/cases/<name>/ to its reader
// (test_fuzz_cases.cpp) share them, so a case found by fuzzing runs through
// exactly the code that found it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cvfuzz {

struct _fuzzreader {
  const char* name;      // the target is fuzz_<name>, its cases cases/<name>/
  const char* fileName;  // where the input goes, relative to the user data folder
  bool needsGL;          // the reader uploads textures
  bool needsLibrary;     // the reader looks into the brush library's lists
  // Reads the input file at path; true when the reader took it, false
  // when it refused it.
  bool (*feed)(const std::wstring& path);
};

const std::vector<_fuzzreader>& readers();
const _fuzzreader* findReader(const std::string& name);

// Once per process, after HOME names a fresh empty folder and the data
// folder is set: the user data folder, a message capture that answers every
// box with OK, the documents, and the library when the reader needs it.
void setUpProcess(const _fuzzreader& reader);
// Writes bytes to the reader's input file (its folder created) and returns
// the file's path.
std::wstring writeInput(const _fuzzreader& reader, const uint8_t* bytes, size_t size);

// The messages shown since the last clear.
std::vector<std::wstring>& shownMessages();

}  // namespace cvfuzz
