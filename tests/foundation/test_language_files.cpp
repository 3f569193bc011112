// The installed English language file and tooltip file, checked line by line
// by the rules their loaders apply, and against the text numbers the sources
// ask for. The files are read here with a parser of their own, so a file the
// loaders would silently mangle, or a text number added to the code without
// its words, fails here rather than showing an empty caption.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../common/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTexts = 850;        // numbers 0..849
constexpr size_t kLineRead = 254;  // characters the text loader reads as one line
constexpr size_t kTipLine = 1024;  // characters the tip loader reads of one line

// Decodes UTF-8 into code points; false on a malformed sequence, which the
// loaders' UTF-8 reading would turn into garbage.
bool decodeUtf8(const std::string& bytes, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = bytes[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= bytes.size()) return false;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = bytes[i + k];
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return true;
}

// The file's lines as code points, without their line breaks.
std::vector<std::u32string> readLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u32string text;
  EXPECT_TRUE(decodeUtf8(all, text)) << path << " is not valid UTF-8";
  std::vector<std::u32string> lines;
  std::u32string line;
  for (char32_t c : text) {
    if (c == U'\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The numbers of every `locText(<number>)` in a source text.
std::vector<int> textNumbersUsed(const std::string& code) {
  static const std::string call = "locText(";
  std::vector<int> numbers;
  for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_'))
      continue;
    size_t i = at + call.size();
    while (i < code.size() && code[i] == ' ') ++i;
    size_t digits = i;
    while (i < code.size() && isDigit(code[i])) ++i;
    if (i == digits) continue;  // not a literal: the accessor's own declaration
    int n = std::stoi(code.substr(digits, i - digits));
    while (i < code.size() && code[i] == ' ') ++i;
    if (i < code.size() && code[i] == ')') numbers.push_back(n);
  }
  return numbers;
}

int threeDigits(const std::u32string& s, size_t at) {
  return (s[at] - U'0') * 100 + (s[at + 1] - U'0') * 10 + (s[at + 2] - U'0');
}

// Text number -> text of the language file; every line must be an entry
// "#NNN#text#" with a fresh number above the previous one.
void parseLanguageFile(const fs::path& path, std::map<int, std::u32string>& texts) {
  int previous = -1;
  std::vector<std::u32string> lines = readLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u32string& l = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1));
    bool wellFormed = l.size() >= 6 && l[0] == U'#' && isDigit(l[1]) && isDigit(l[2]) &&
                      isDigit(l[3]) && l[4] == U'#' && l.back() == U'#' &&
                      l.find(U'#', 5) == l.size() - 1;
    ASSERT_TRUE(wellFormed) << "not of the form #NNN#text#";
    int n = threeDigits(l, 1);
    EXPECT_LT(n, kTexts);
    EXPECT_TRUE(texts.emplace(n, l.substr(5, l.size() - 6)).second) << "number " << n << " twice";
    EXPECT_GT(n, previous) << "numbers out of ascending order";
    previous = n;
    // A text that begins at its closing '#' leaves the entry unchanged, and
    // a longer line is read in two pieces, the second taken as a line of its own.
    EXPECT_GT(l.size(), 6u) << "text " << n << " is empty";
    EXPECT_LE(l.size(), kLineRead) << "text " << n << " is longer than one line read";
  }
}

TEST(LanguageFiles, EnglishFileHasOneWellFormedEntryPerLine) {
  std::map<int, std::u32string> texts;
  parseLanguageFile(fs::path(cvtest::dataDir()) / "Local/English.txt", texts);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(texts.empty());
  // The progress boxes fall back to this text; its words are fixed.
  EXPECT_EQ(texts[594], U"Please wait");
}

// Every `locText(<number>)` of the sources names a text the English file gives.
TEST(LanguageFiles, EveryTextNumberOfTheSourcesHasEnglishWords) {
  std::map<int, std::u32string> texts;
  parseLanguageFile(fs::path(cvtest::dataDir()) / "Local/English.txt", texts);
  if (HasFatalFailure()) return;
  std::map<int, std::string> firstUse;  // number -> a file that asks for it
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(cvtest::sourceDir()) / "src")) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int n : textNumbersUsed(code))
      firstUse.emplace(n, entry.path().lexically_relative(cvtest::sourceDir()).string());
  }
  EXPECT_GT(files, 0);
  for (const auto& [n, file] : firstUse) {
    auto t = texts.find(n);
    EXPECT_TRUE(t != texts.end() && !t->second.empty())
        << "locText(" << n << ") in " << file << " has no text in English.txt";
  }
}

// The tip loader reads the window, kind and id from fixed columns and the
// text up to the next '#'; a line that misses a column shifts every field,
// and a line not starting with '#' is dropped without a word.
TEST(LanguageFiles, EnglishTipFileHasOneWellFormedTipPerLine) {
  std::vector<std::u32string> lines = readLines(fs::path(cvtest::dataDir()) / "Tooltips/t-English.txt");
  EXPECT_FALSE(lines.empty());
  std::set<std::tuple<int, int, int>> addresses;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u32string& l = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1));
    bool wellFormed = l.size() >= 15 && l.size() < kTipLine && l.back() == U'#' &&
                      l.find(U'#', 13) == l.size() - 1;
    for (size_t at : {0u, 4u, 8u, 12u}) wellFormed = wellFormed && l[at] == U'#';
    for (size_t at : {1u, 5u, 9u})
      wellFormed = wellFormed && isDigit(l[at]) && isDigit(l[at + 1]) && isDigit(l[at + 2]);
    ASSERT_TRUE(wellFormed) << "not of the form #WWW#KKK#III#text#";
    // The first tip of an address wins, so a second one could never show.
    auto address = std::make_tuple(threeDigits(l, 1), threeDigits(l, 5), threeDigits(l, 9));
    EXPECT_TRUE(addresses.insert(address).second) << "a second tip for the same widget";
    int kind = std::get<1>(address);
    EXPECT_TRUE(kind >= 1 && kind <= 5) << "no widget kind " << kind;
  }
}

// ---- The other languages against English ---------------------------------------

const char* const kTranslations[] = {"German",  "French", "Spanish",  "Italian", "Portuguese",
                                     "Polish",  "Russian", "Japanese", "Chinese", "Korean"};

// The printf conversions of a text ("%d", "%s", "%.2f"), in order; a '%'
// not followed by a conversion ("100%", "100 %") is none.
std::vector<std::u32string> formatMarkers(const std::u32string& t) {
  static const std::u32string flags = U"-+#0", conversions = U"diouxXeEfgGsScp";
  std::vector<std::u32string> out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != U'%') continue;
    size_t j = i + 1;
    while (j < t.size() && (flags.find(t[j]) != std::u32string::npos || isDigit(t[j]) || t[j] == U'.'))
      ++j;
    if (j < t.size() && conversions.find(t[j]) != std::u32string::npos) {
      out.push_back(t.substr(i, j - i + 1));
      i = j;
    }
  }
  return out;
}

// What the code joins a text with: its leading blanks, and its trailing run
// of blanks and colons ("Brush: " + name, "Keys for " + name, "Hot keys:").
std::u32string leadingBlanks(const std::u32string& t) {
  return t.substr(0, t.find_first_not_of(U' '));
}
std::u32string trailingJoin(const std::u32string& t) {
  size_t end = t.find_last_not_of(U" :");
  return end == std::u32string::npos ? t : t.substr(end + 1);
}

std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Compares one language's texts with English's: the same numbers, the same
// format markers and the same joins at either end. Gives the failures.
std::vector<std::string> compareWithEnglish(const std::map<int, std::u32string>& english,
                                            const std::map<int, std::u32string>& other) {
  std::vector<std::string> faults;
  for (const auto& [n, en] : english) {
    auto t = other.find(n);
    if (t == other.end()) {
      faults.push_back("text " + std::to_string(n) + " is missing");
      continue;
    }
    if (formatMarkers(t->second) != formatMarkers(en))
      faults.push_back("text " + std::to_string(n) + " changes the format markers of \"" +
                       utf8(en) + "\"");
    if (leadingBlanks(t->second) != leadingBlanks(en) || trailingJoin(t->second) != trailingJoin(en))
      faults.push_back("text " + std::to_string(n) + " \"" + utf8(t->second) +
                       "\" does not begin and end as \"" + utf8(en) + "\" does");
  }
  for (const auto& [n, t] : other)
    if (!english.count(n)) faults.push_back("text " + std::to_string(n) + " is not in English");
  return faults;
}

TEST(LanguageFiles, ComparisonWithEnglishCatchesEveryKindOfFault) {
  const std::map<int, std::u32string> english = {
      {1, U"Brush: "}, {2, U"Hot keys:"}, {3, U"%d layers"}, {4, U"Zoom 100%"}, {5, U"Save"}};
  struct Case {
    const char* what;
    std::map<int, std::u32string> other;
    size_t faults;
  };
  const Case cases[] = {
      {"faithful", {{1, U"Pinsel: "}, {2, U"Tasten:"}, {3, U"%d Ebenen"}, {4, U"Zoom 100 %"}, {5, U"Sichern"}}, 0},
      {"missing text", {{1, U"Pinsel: "}, {2, U"Tasten:"}, {3, U"%d Ebenen"}, {4, U"Zoom"}}, 1},
      {"extra text", {{1, U"Pinsel: "}, {2, U"Tasten:"}, {3, U"%d Ebenen"}, {4, U"Zoom"}, {5, U"S"}, {6, U"x"}}, 1},
      {"lost blank", {{1, U"Pinsel:"}, {2, U"Tasten:"}, {3, U"%d Ebenen"}, {4, U"Zoom"}, {5, U"S"}}, 1},
      {"lost colon", {{1, U"Pinsel: "}, {2, U"Tasten"}, {3, U"%d Ebenen"}, {4, U"Zoom"}, {5, U"S"}}, 1},
      {"changed marker", {{1, U"Pinsel: "}, {2, U"Tasten:"}, {3, U"%s Ebenen"}, {4, U"Zoom"}, {5, U"S"}}, 1},
      {"leading blank", {{1, U"Pinsel: "}, {2, U"Tasten:"}, {3, U"%d Ebenen"}, {4, U"Zoom"}, {5, U" S"}}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compareWithEnglish(english, c.other).size(), c.faults) << c.what;
}

// Every language gives every English text, keeping what the code relies on.
TEST(LanguageFiles, EveryLanguageTranslatesEveryEnglishText) {
  std::map<int, std::u32string> english;
  parseLanguageFile(fs::path(cvtest::dataDir()) / "Local/English.txt", english);
  if (HasFatalFailure()) return;
  for (const char* language : kTranslations) {
    SCOPED_TRACE(language);
    std::map<int, std::u32string> texts;
    parseLanguageFile(fs::path(cvtest::dataDir()) / "Local" / (std::string(language) + ".txt"), texts);
    if (HasFatalFailure()) return;
    for (const std::string& fault : compareWithEnglish(english, texts)) ADD_FAILURE() << fault;
  }
}

// The tip addresses of a tip file, checked for form as the English file is.
std::set<std::tuple<int, int, int>> tipAddresses(const fs::path& path) {
  std::set<std::tuple<int, int, int>> addresses;
  std::vector<std::u32string> lines = readLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u32string& l = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1));
    bool wellFormed = l.size() >= 15 && l.size() < kTipLine && l.back() == U'#' &&
                      l.find(U'#', 13) == l.size() - 1;
    for (size_t at : {0u, 4u, 8u, 12u}) wellFormed = wellFormed && l[at] == U'#';
    for (size_t at : {1u, 5u, 9u})
      wellFormed = wellFormed && isDigit(l[at]) && isDigit(l[at + 1]) && isDigit(l[at + 2]);
    EXPECT_TRUE(wellFormed) << "not of the form #WWW#KKK#III#text#";
    if (!wellFormed) continue;
    auto address = std::make_tuple(threeDigits(l, 1), threeDigits(l, 5), threeDigits(l, 9));
    EXPECT_TRUE(addresses.insert(address).second) << "a second tip for the same widget";
  }
  return addresses;
}

TEST(LanguageFiles, EveryLanguageHasATipForEveryEnglishTip) {
  const fs::path tips = fs::path(cvtest::dataDir()) / "Tooltips";
  const auto english = tipAddresses(tips / "t-English.txt");
  for (const char* language : kTranslations) {
    SCOPED_TRACE(language);
    const auto other = tipAddresses(tips / ("t-" + std::string(language) + ".txt"));
    for (const auto& [w, k, i] : english)
      EXPECT_TRUE(other.count({w, k, i})) << "no tip for window " << w << " kind " << k << " id " << i;
    for (const auto& [w, k, i] : other)
      EXPECT_TRUE(english.count({w, k, i})) << "a tip English lacks: " << w << " " << k << " " << i;
  }
}

}  // namespace
