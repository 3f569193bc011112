// The gradient library: files of "Gradients/" load behind the built-in
// entry in the order of their stored numbers.
#include "brush/gradients.h"
#include "library/gradient_library.h"
#include "library_test_support.h"

using namespace libtest;

namespace {

class GradientLibraryTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    fs::create_directories(folder());
  }
  void TearDown() override {
    for (_gradientmini& g : grmini) g.destructor();
    grmini.clear();
    LibraryTest::TearDown();
  }
  static fs::path folder() { return userFolder() / "Gradients"; }
  // A two-stop gradient whose first stop's red tells it apart.
  static void write(const std::string& file, int32_t number, float red) {
    _gradientmini g;
    g.stops[0].r = red;
    g.flag = number;
    ASSERT_TRUE(_gradientmini::writeFile((folder() / file).wstring().c_str(), g));
  }
  static std::vector<std::wstring> names() {
    std::vector<std::wstring> n;
    for (size_t i = 1; i < grmini.size(); ++i) n.push_back(grmini[i].name);
    return n;
  }
};

TEST_F(GradientLibraryTest, FilesLoadInTheOrderOfTheirNumbersKeepingFileOrderOnTies) {
  CV_REQUIRE_GL();
  struct Case {
    int32_t a, b, c;
    std::vector<std::wstring> order;
  };
  const std::vector<Case> cases = {
      {5, 2, 2, {L"b.dat", L"c.dat", L"a.dat"}},
      {5, 2, -1, {L"b.dat", L"c.dat", L"a.dat"}},  // the third file takes number 3
      {1, -1, 4, {L"a.dat", L"b.dat", L"c.dat"}},  // the second takes 2
  };
  for (const Case& k : cases) {
    write("a.dat", k.a, 0.1f);
    write("b.dat", k.b, 0.2f);
    write("c.dat", k.c, 0.3f);
    messages().clear();
    reloadGradients();
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(grmini.size(), 4u);
    EXPECT_EQ(grmini[0].flag, 0) << "the built-in entry";
    EXPECT_TRUE(grmini[0].name.empty());
    EXPECT_EQ(names(), k.order) << k.a << " " << k.b << " " << k.c;
    for (const _gradientmini& g : grmini) EXPECT_NE(g.texture, 0u);
    // Each record moved whole: the stops stayed with their file.
    for (size_t i = 1; i < grmini.size(); ++i)
      EXPECT_FLOAT_EQ(grmini[i].stops[0].r, 0.1f * float(grmini[i].name[0] - L'a' + 1));
  }
}

TEST_F(GradientLibraryTest, AnEmptyFolderGivesTheBuiltInGradientAlone) {
  CV_REQUIRE_GL();
  static int told = 0;
  told = 0;
  gradientListsReloaded = [] { ++told; };
  reloadGradients();
  gradientListsReloaded = nullptr;
  ASSERT_EQ(grmini.size(), 1u);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"No gradients! | Error");
  EXPECT_EQ(told, 1) << "the lists were told to rebuild";
}

}  // namespace
