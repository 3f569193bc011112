// Gradient packages: export, add and replace, and damaged packages that
// must change nothing.
#include "brush/gradients.h"
#include "library/gradient_library.h"
#include "library/gradient_packages.h"
#include "library_test_support.h"

using namespace libtest;

namespace {

// Every test works on files in folder() and on the loaded list grmini, whose entry 0 is the
// built-in gradient; gradients from files start at index 1.
class GradientPackageTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    fs::create_directories(folder());
  }
  void TearDown() override {
    fileChooserHook = nullptr;
    // destructor() is an ordinary method here, called by hand on each record before clear() drops
    // it. The base teardown comes last, mirroring SetUp.
    for (_gradientmini& g : grmini) g.destructor();
    grmini.clear();
    LibraryTest::TearDown();
  }
  static fs::path folder() { return userFolder() / "Gradients"; }
  // The package lies outside folder(), so snapshot() and the file counts never include it.
  static fs::path package() { return home() / "set.cvngrad"; }
  // A two-stop gradient whose first stop's red tells it apart.
  static void write(const std::string& file, int32_t number, float red) {
    _gradientmini g;
    g.stops[0].r = red;
    // flag is the stored number that decides the place in the list.
    g.flag = number;
    ASSERT_TRUE(_gradientmini::writeFile((folder() / file).wstring().c_str(), g));
  }
  // Every file of the folder with its bytes.
  static std::map<std::string, std::vector<uint8_t>> snapshot() {
    // Comparing two such maps shows a file added, removed or changed by a single byte.
    std::map<std::string, std::vector<uint8_t>> out;
    for (const std::string& f : filesUnder(folder())) out[f] = readBytes(folder() / f);
    return out;
  }
  // A gradient file image of n stops (only the first two given), number k.
  static std::vector<uint8_t> gradientFile(int32_t version, int32_t n, int32_t number, size_t stopsGiven) {
    // The layout is version, stop count, the stops, then the number. n and stopsGiven are separate
    // so that a header can claim more stops than follow: 4 claimed and 2 given is a damaged file.
    Bytes b;
    b.i32(version).i32(n);
    _gradstop s;
    s.a = 1;
    for (size_t i = 0; i < stopsGiven; ++i) {
      // Stop 1 sits at position 1 and all others at 0. The stops are copied as raw memory, so the
      // image follows the layout of _gradstop.
      s.pos = i == 1 ? 1.0f : 0.0f;
      const auto* p = reinterpret_cast<const uint8_t*>(&s);
      b.raw(std::vector<uint8_t>(p, p + sizeof s));
    }
    b.i32(number);
    return b.b;
  }
  static std::vector<uint8_t> element(const std::wstring& name, const std::vector<uint8_t>& body) {
    // One package element is the file name, the byte count of the body and the body. A package is
    // a version followed by such elements.
    return Bytes().wstr(name).i32(int32_t(body.size())).raw(body).b;
  }
  static std::vector<int32_t> numbers() {
    std::vector<int32_t> n;
    // The count starts at 1 to leave out the built-in entry.
    for (size_t i = 1; i < grmini.size(); ++i) n.push_back(grmini[i].flag);
    return n;
  }
};

TEST_F(GradientPackageTest, ExportThenAddTwiceDoublesTheSetWithNumbersAboveTheGreatest) {
  CV_REQUIRE_GL();
  write("a.dat", 1, 0.1f);
  write("b.dat", 2, 0.2f);
  reloadGradients();
  // A static can be used in the lambda without a capture, and it stays valid for as long as the
  // hook is set.
  static std::wstring chosen;
  chosen = (home() / "set").wstring();  // no extension: it is added
  fileChooserHook = [](int, const std::wstring&) { return chosen; };
  exportGradients();
  ASSERT_TRUE(fs::exists(package()));
  std::vector<_gradientpackageentry> read;
  ASSERT_TRUE(readGradientPackage(readBytes(package()), read, nullptr));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, L"a.dat");
  EXPECT_EQ(read[1].name, L"b.dat");

  // Mode 0 adds: the greatest loaded number is 2, so the two gradients become 3 and 4, and the
  // second round gives 5 and 6. Mode 1, used in other tests, replaces the folder's contents.
  ASSERT_TRUE(importGradientsFrom(package().wstring(), 0));
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3, 4}));
  ASSERT_TRUE(importGradientsFrom(package().wstring(), 0));
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(messages().empty());
  // The added files have new numeric names and version 200; the stops came along.
  EXPECT_EQ(filesUnder(folder()).size(), 6u);
  for (const std::string& f : filesUnder(folder())) {
    const std::vector<uint8_t> b = readBytes(folder() / f);
    int32_t version = 0;
    std::memcpy(&version, b.data(), 4);
    EXPECT_EQ(version, 200) << f;
  }
  // Entries 5 and 6 come from the second round; their reds show that a still precedes b.
  EXPECT_FLOAT_EQ(grmini[5].stops[0].r, 0.1f);
  EXPECT_FLOAT_EQ(grmini[6].stops[0].r, 0.2f);
}

// A package's numbers are not trusted: adding numbers its gradients after
// the loaded ones in the order its own list shows them, so a number at the
// top of the range (a fuzzing case: adding it twice overflowed) adds like
// any other, and numbers out of range read from files keep the list order.
TEST_F(GradientPackageTest, AddingNumbersAfterTheLoadedOnesInThePackagesOrder) {
  CV_REQUIRE_GL();
  const fs::path huge = fs::path(cvtest::sourceDir()) / "tests/library/fixtures/gradient-package-large-number.cvngrad";
  // The fixture holds one gradient. Its own number is dropped, so the two rounds give 1 and then
  // 2.
  ASSERT_TRUE(importGradientsFrom(huge.wstring(), 0));
  ASSERT_TRUE(importGradientsFrom(huge.wstring(), 0));
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(messages().empty());

  // Numbered 9, none (its place, 2) and -7: the list shows -7 (read as 0),
  // then none, then 9; added after the greatest loaded number, 2.
  writeBytes(package(), Bytes()
                            .i32(142)
                            .raw(element(L"a.dat", gradientFile(200, 2, 9, 2)))
                            .raw(element(L"b.dat", gradientFile(200, 3, -1, 3)))
                            .raw(element(L"c.dat", gradientFile(200, 4, -7, 4)))
                            .b);
  ASSERT_TRUE(importGradientsFrom(package().wstring(), 0));
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // Added files get new names, so the stop counts tell them apart: 4 stops is c.dat, 3 is b.dat
  // and 2 is a.dat.
  EXPECT_EQ(grmini[3].count, 4);
  EXPECT_EQ(grmini[4].count, 3);
  EXPECT_EQ(grmini[5].count, 2);

  // Files numbered beyond the range sort where they did.
  fs::remove_all(folder());
  // remove_all takes the folder itself away too, and write() needs it back.
  fs::create_directories(folder());
  write("x.dat", INT32_MAX, 0.1f);
  write("y.dat", 5, 0.2f);
  write("z.dat", INT32_MIN, 0.3f);
  reloadGradients();
  // Numbers are clamped when read: INT32_MIN becomes 0 and INT32_MAX becomes kLargestNumber, so z,
  // y, x is the order.
  EXPECT_EQ(numbers(), (std::vector<int32_t>{0, 5, _gradientmini::kLargestNumber}));
  EXPECT_EQ(grmini[1].name, L"z.dat");
  EXPECT_EQ(grmini[3].name, L"x.dat");
  ASSERT_TRUE(importGradientsFrom(package().wstring(), 0));
  // The greatest loaded number is already the largest allowed, so nothing can be numbered above
  // it; the last entry must stay at the limit instead of overflowing.
  EXPECT_EQ(numbers().back(), _gradientmini::kLargestNumber);
  EXPECT_TRUE(messages().empty());
}

TEST_F(GradientPackageTest, ReplaceLeavesExactlyThePackagesGradients) {
  CV_REQUIRE_GL();
  writeBytes(package(), Bytes()
                            .i32(142)
                            .raw(element(L"p.dat", gradientFile(100, 2, 7, 2)))
                            .raw(element(L"q.dat", gradientFile(200, 3, -1, 3)))
                            .b);
  write("old.dat", 1, 0.5f);
  reloadGradients();
  // Replacing keeps the package's file names, unlike adding, and old.dat must be gone. The element
  // with version 100 is accepted beside the one with 200.
  ASSERT_TRUE(importGradientsFrom(package().wstring(), 1));
  EXPECT_EQ(filesUnder(folder()), (std::set<std::string>{"p.dat", "q.dat"}));
  ASSERT_EQ(grmini.size(), 3u);
  EXPECT_EQ(grmini[2].name, L"p.dat") << "numbered 7, after q (its place, 2)";
  EXPECT_EQ(grmini[2].flag, 7);
  EXPECT_EQ(grmini[1].count, 3);
  // No half-finished sibling folder may be left once the new set is in place.
  EXPECT_FALSE(fs::exists(userFolder() / "Gradients.new"));
  EXPECT_TRUE(messages().empty());
  // The first run's unpacking: no folder there yet.
  fs::remove_all(folder());
  ASSERT_TRUE(importGradientsFrom(package().wstring(), 3));
  EXPECT_EQ(filesUnder(folder()), (std::set<std::string>{"p.dat", "q.dat"}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(GradientPackageTest, DamagedPackagesAreRefusedWithAMessageAndChangeNothing) {
  CV_REQUIRE_GL();
  write("keep.dat", 1, 0.3f);
  reloadGradients();
  // The snapshot follows the reload, so whatever loading might write already belongs to the state
  // compared against.
  const auto before = snapshot();
  // This sound element stands before the damage in several cases. An import that wrote files while
  // still reading would leave g.dat behind and fail the snapshot.
  const std::vector<uint8_t> good = element(L"g.dat", gradientFile(200, 2, 1, 2));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // A count may be wrong in two ways, negative or larger than the bytes left, and both are tried
  // for the name and for the body. The other cases have sound lengths but a bad gradient or file
  // name, except the last, which is empty.
  const std::vector<Case> cases = {
      {"name count -1", Bytes().i32(142).raw(good).i32(-1).b},
      {"name count past the end", Bytes().i32(142).raw(good).i32(1000).i32(0).b},
      {"byte count -1", Bytes().i32(142).raw(good).wstr(L"h.dat").i32(-1).b},
      {"byte count past the end", Bytes().i32(142).raw(good).wstr(L"h.dat").i32(5000).i32(0).b},
      {"25 stops", Bytes().i32(142).raw(good).raw(element(L"h.dat", gradientFile(200, 25, 1, 25))).b},
      {"one stop", Bytes().i32(142).raw(element(L"h.dat", gradientFile(200, 1, 1, 1))).b},
      {"stops missing", Bytes().i32(142).raw(element(L"h.dat", gradientFile(200, 4, 1, 2))).b},
      {"a name outside the folder", Bytes().i32(142).raw(good).raw(element(L"../x.dat", gradientFile(200, 2, 1, 2))).b},
      {"a name that is no gradient file", Bytes().i32(142).raw(element(L"x.png", gradientFile(200, 2, 1, 2))).b},
      {"no version", Bytes().b},
  };
  for (const Case& c : cases) {
    messages().clear();
    writeBytes(package(), c.bytes);
    for (int mode : {0, 1}) {
      EXPECT_FALSE(importGradientsFrom(package().wstring(), mode)) << c.what;
      EXPECT_EQ(snapshot(), before) << c.what << ", mode " << mode;
    }
    // One message for each of the two modes; a refusal must be told once, neither silently nor
    // twice.
    EXPECT_EQ(messages().size(), 2u) << c.what;
    EXPECT_FALSE(fs::exists(home() / "x.dat")) << c.what;
  }
  // The loaded list has to be as untouched as the folder: the built-in entry and keep.dat.
  ASSERT_EQ(grmini.size(), 2u);
  EXPECT_EQ(grmini[1].name, L"keep.dat");
}

TEST_F(GradientPackageTest, APackageCutAnywhereGivesItsWholeElementsOrNothing) {
  const std::vector<uint8_t> e1 = element(L"a.dat", gradientFile(200, 2, 1, 2));
  const std::vector<uint8_t> e2 = element(L"b.dat", gradientFile(200, 3, 2, 3));
  const std::vector<uint8_t> full = Bytes().i32(142).raw(e1).raw(e2).b;
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    const std::vector<uint8_t> part(full.begin(), full.begin() + long(cut));
    std::vector<_gradientpackageentry> out;
    std::wstring why;
    const bool ok = readGradientPackage(part, out, &why);
    // Only three cuts fall between elements: after the 4 version bytes, after the first element
    // and at the end. A cut at 4 is a valid package with no gradients, while fewer than 4 bytes
    // lack the version.
    const bool boundary = cut == 4 || cut == 4 + e1.size() || cut == full.size();
    EXPECT_EQ(ok, boundary) << "cut at " << cut;
    if (ok)
      EXPECT_EQ(out.size(), cut == 4 ? 0u : cut == full.size() ? 2u : 1u) << "cut at " << cut;
    else
      EXPECT_FALSE(why.empty());
  }
}

TEST_F(GradientPackageTest, ReadingStopsAtAnEmptyNameAndKeepsValuesInRange) {
  std::vector<uint8_t> body = gradientFile(200, 2, 1, 2);
  const float nan = std::numeric_limits<float>::quiet_NaN(), big = 1e30f;
  // The file header takes 8 bytes and a stop 28, with red at offset 4 and the position at 20. That
  // puts the two edits at bytes 12 and 56 of the body.
  std::memcpy(body.data() + 8 + 4, &nan, 4);        // stop 0's red
  std::memcpy(body.data() + 8 + 28 + 20, &big, 4);  // stop 1's position
  // The empty name ends the list, so the seven 0xFF bytes after it must never be read as another
  // element; four of them would make a count of -1.
  const std::vector<uint8_t> bytes =
      Bytes().i32(142).raw(element(L"a.dat", body)).wstr(L"").raw(std::vector<uint8_t>(7, 0xFF)).b;
  std::vector<_gradientpackageentry> out;
  ASSERT_TRUE(readGradientPackage(bytes, out, nullptr));
  ASSERT_EQ(out.size(), 1u);
  // NaN fails every ordered comparison, so it needs its own care beside a plain clamp; here it
  // becomes 0, while 1e30 is brought down to 1.
  EXPECT_EQ(out[0].gradient.stops[0].r, 0.0f);
  EXPECT_EQ(out[0].gradient.stops[1].pos, 1.0f);
}

}  // namespace
