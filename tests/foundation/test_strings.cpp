// Numbers as text, substring tests and the pieces of a path.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <string>

#include "foundation/strings.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "../common/test_support.h"

namespace {

// Covers both directions: integers and floats to text, then text back to a float.
TEST(Strings, NumbersAsText) {
  struct IntCase {
    int n;
    const wchar_t* text;
  };
  // The two ends of the int range are included because INT_MIN has no positive counterpart in an
  // int: code that negates first and then converts would overflow.
  const IntCase ints[] = {{0, L"0"},
                          {-42, L"-42"},
                          {999999999, L"999999999"},
                          {1000000000, L"1000000000"},  // past the old 9-character room
                          {INT_MAX, L"2147483647"},
                          {INT_MIN, L"-2147483648"}};
  for (const IntCase& c : ints) EXPECT_EQ(intToWstringMy(c.n), c.text) << c.n;

  struct FloatCase {
    float v;
    bool integerOnly;
    const wchar_t* text;
  };
  // Positive values lose decimals as they grow: 3.14159 gives 3.14, 12.34 gives 12.3 and 123.4
  // gives 123, with 10 and 100 already in the shorter form. Negative ones keep two decimals, so
  // -12.5 gives -12.50. integerOnly cuts towards zero, making -7.9 into -7. 0.07 and 3.05 guard
  // the zero after the point, and 3e9 lies beyond the int range.
  const FloatCase floats[] = {
      {123.4f, false, L"123"},  {12.34f, false, L"12.3"},  {3.14159f, false, L"3.14"},
      {3.05f, false, L"3.05"},  {0.07f, false, L"0.07"},   {3.0f, false, L"3.00"},
      {3.7f, true, L"3"},       {100.0f, false, L"100"},   {10.0f, false, L"10.0"},
      {-5.0f, false, L"-5.00"}, {-3.14f, false, L"-3.14"}, {-0.25f, false, L"-0.25"},
      {-12.5f, false, L"-12.50"}, {-7.9f, true, L"-7"},    {3e9f, false, L"3000000000"},
  };
  for (const FloatCase& c : floats) {
    // The caller owns the returned array, and the array form of unique_ptr frees it with delete[].
    std::unique_ptr<wchar_t[]> text(floatToChar(c.v, c.integerOnly));
    EXPECT_STREQ(text.get(), c.text) << c.v;
  }
  // Reading stops at the first character that is not part of the number, and text without a number
  // gives 0.
  EXPECT_FLOAT_EQ(wstringToFloat(L"2.5 px"), 2.5f);
  EXPECT_EQ(wstringToFloat(L"none"), 0.0f);
}

TEST(Strings, SubstringTests) {
  struct Case {
    const wchar_t* text;
    const wchar_t* part;
    bool exact, anyCase;
  };
  // exact is the case-sensitive result of soderjit, anyCase that of isWstringContainSubstr. An
  // empty part is found in any non-empty text by both.
  const Case cases[] = {
      {L"Soft Round", L"ROUND", false, true},
      {L"Soft Round", L"Round", true, true},
      {L"Soft Round", L"", true, true},
      {L"", L"", true, false},  // an empty text matches nothing ignoring case
      {L"", L"a", false, false},
      {L"Pencil", L"pencil 2", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(soderjit(c.text, c.part), c.exact) << c.text << " / " << c.part;
    EXPECT_EQ(isWstringContainSubstr(c.text, c.part), c.anyCase) << c.text << " / " << c.part;
  }
}

TEST(Strings, PathPieces) {
  struct Case {
    const wchar_t* path;
    const wchar_t* filename;    // getFilenameFromPath
    const wchar_t* folder;      // deleteFilenameFromPath
    const wchar_t* folderBare;  // deleteFilenameFromPath_withSlash
    const wchar_t* ext;         // getExtensionFromPath_nodot
    const wchar_t* noExt;       // deleteExtensionFromPath
  };
  // A separator at index 0 does not count as a folder, so /a.png stays whole as a file name. A dot
  // counts as an extension only inside the last piece and not at its start, hence the rows
  // .profile and u.v/file. A line break ends the path for the name and folder functions, while
  // deleteExtensionFromPath returns that text unchanged.
  const Case cases[] = {
      {L"/home/u/a.png", L"a.png", L"/home/u/", L"/home/u", L"png", L"/home/u/a"},
      {L"a.png", L"a.png", L"", L"", L"png", L"a"},
      {L"/home/u/", L"", L"/home/u/", L"/home/u", L"", L"/home/u/"},
      {L"/a.png", L"/a.png", L"", L"", L"png", L"/a"},
      {L"/notes", L"/notes", L"", L"", L"", L"/notes"},
      {L".profile", L".profile", L"", L"", L"", L".profile"},
      {L"/home/u/x.tar.gz", L"x.tar.gz", L"/home/u/", L"/home/u", L"gz", L"/home/u/x.tar"},
      {L"/home/u.v/file", L"file", L"/home/u.v/", L"/home/u.v", L"", L"/home/u.v/file"},
      {L"C:\\b\\c.psd", L"c.psd", L"C:\\b\\", L"C:\\b", L"psd", L"C:\\b\\c"},
      {L"dir/file\nmore/x", L"file", L"dir/", L"dir", L"", L"dir/file\nmore/x"},
      {L"a", L"a", L"", L"", L"", L"a"},
      {L"", L"", L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(getFilenameFromPath(c.path), c.filename);
    EXPECT_EQ(deleteFilenameFromPath(c.path), c.folder);
    // Despite its name, this one drops the trailing slash too; deleteFilenameFromPath keeps it.
    EXPECT_EQ(deleteFilenameFromPath_withSlash(c.path), c.folderBare);
    EXPECT_EQ(getExtensionFromPath_nodot(c.path), c.ext);
    EXPECT_EQ(deleteExtensionFromPath(c.path), c.noExt);
  }
}

TEST(Strings, LeadingFolderAndTrailingName) {
  struct Case {
    const wchar_t* path;
    const wchar_t* first;  // getFolderFromPathstring
    const wchar_t* last;   // otrezatPath
  };
  // The first piece ends at the first separator and the last begins after the final one, so
  // Brush/Forms/a gives Brush and a. Without a separator both are the whole text. Here a leading
  // slash does count: /Brush has an empty first piece.
  const Case cases[] = {
      {L"Brush/Forms/a", L"Brush", L"a"}, {L"/Brush", L"", L"Brush"},
      {L"plain", L"plain", L"plain"},     {L"dir/", L"dir", L""},
      {L"a\\b", L"a", L"b"},              {L"", L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getFolderFromPathstring(c.path), c.first) << c.path;
    // otrezatPath shortens its argument in place, so it gets a copy.
    std::wstring p = c.path;
    otrezatPath(p);
    EXPECT_EQ(p, c.last) << c.path;
  }
}

TEST(Strings, CutAfterWord) {
  struct Case {
    const wchar_t* text;
    const wchar_t* word;
    const wchar_t* result;
  };
  // The word itself stays and what follows it goes; a missing or empty word leaves the text as it
  // was.
  const Case cases[] = {{L"Layer copy 3", L"copy", L"Layer copy"},
                        {L"Layer", L"copy", L"Layer"},
                        {L"copy", L"copy", L"copy"},
                        {L"Layer copy", L"", L"Layer copy"}};
  for (const Case& c : cases) EXPECT_EQ(otrezatAfterWord(c.text, c.word), c.result) << c.text;
}

TEST(Strings, RandomNameIsDigitsThenSuffix) {
  for (int i = 0; i < 50; ++i) {
    const std::wstring name = createRandomName(L".dat");
    // One to nine digits plus the four characters of .dat make 5 to 13. These checks are fatal
    // because on a name under four characters size() - 4 would wrap around and substr would throw.
    ASSERT_GE(name.size(), 5u);
    ASSERT_LE(name.size(), 13u);
    EXPECT_EQ(name.substr(name.size() - 4), L".dat");
    for (size_t k = 0; k + 4 < name.size(); ++k) EXPECT_TRUE(std::iswdigit(name[k])) << name;
  }
}

TEST(Strings, FileExistsAndWorkspaceFolders) {
  // The Cyrillic names make the check depend on the conversion between wide and narrow paths,
  // which plain ASCII names would hardly test.
  const std::string folder = cvtest::freshFolder("Файлы");
  FILE* f = std::fopen((folder + "/есть.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const std::wstring wfolder = stringToWstring(folder);
  EXPECT_TRUE(FileExistsWchar(wfolder + L"/есть.txt"));
  EXPECT_FALSE(FileExistsWchar(wfolder + L"/нет.txt"));

  ASSERT_TRUE(GETProfilePath());
  const std::wstring user = profilePath;
  // Slots count from 0 but folders from 1: slot 0 gives Data/Workspace/1/ and slot 5 gives
  // Data/Workspace/6/.
  for (int slot = 0; slot < 6; ++slot) {
    getWorkSpaceFolder(slot);
    EXPECT_EQ(std::wstring(strPath), user + L"Data/Workspace/" + wchar_t(L'1' + slot) + L"/");
  }
  // Relies on the loop above having ended with slot 5, whose folder 6 must still be in strPath
  // after both out-of-range calls.
  for (int slot : {6, -1}) {  // leave the buffer as it was
    getWorkSpaceFolder(slot);
    EXPECT_EQ(std::wstring(strPath), user + L"Data/Workspace/6/");
  }
}

}  // namespace
