// The real platform layer, on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "file_tree.h"
#include "fixture_files.h"
#include "platform.h"
#if defined(_WIN32)
#include "win/system_path.h"
#include "win/wide_text.h"
#endif

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using tavrel::platform::EntryKind;

#if defined(_WIN32)
const char kSuffix[] = ".dll";
#else
const char kSuffix[] = ".so";
#endif

// How the platform layer spells a path: UTF-8 on Windows, bytes elsewhere.
std::string text_of(const fs::path &path) { return path.u8string(); }
using file_tree::path_of;

std::string executable_path() {
  std::string path;
  EXPECT_TRUE(tavrel::platform::executable_path(path));
  return path;
}

TEST(ExecutablePathTest, IsTheRunningProgram) {
  const fs::path path = path_of(executable_path());
  EXPECT_TRUE(path.is_absolute()) << path;
  EXPECT_TRUE(fs::is_regular_file(path)) << path;
  EXPECT_EQ(path.stem(), "tavrel_platform_tests");
}

// The fixture plug-in alpha, built beside the test programs.
fs::path fixture_library() {
  for (const FixtureFile &file : kFixtureFiles)
    if (std::string(file.name) == "alpha")
      return file_tree::own_folder() / FIXTURE_FOLDER / file.file;
  ADD_FAILURE() << "no fixture alpha";
  return {};
}

class SearchTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder =
        fs::temp_directory_path() /
        ("tavrel-search-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    file_tree::remove_tree(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { file_tree::remove_tree(folder); }

  // Each entry the search yields, as "name=kind".
  std::set<std::string> search() { return search_in(folder); }

  static std::set<std::string> search_in(const fs::path &where) {
    std::string path = text_of(where) + tavrel::platform::kPathSeparator;
    std::set<std::string> found;
    tavrel::platform::Search *search = nullptr;
    if (tavrel::platform::open_search(path.c_str(), search) !=
        tavrel::platform::SearchStart::opened)
      return found;
    static const char *const kinds[] = {"file", "directory", "other"};
    tavrel::platform::DirectoryEntry entry;
    while (tavrel::platform::next_entry(search, entry))
      found.insert(std::string(entry.name) + "=" +
                   kinds[static_cast<int>(entry.kind)]);
    tavrel::platform::close_search(search);
    return found;
  }

  fs::path folder;
};

TEST_F(SearchTest, ListsOnlyLibraryNamesAndTellsFilesFromDirectories) {
  std::ofstream(folder / (std::string("plugin") + kSuffix)) << "x";
  std::ofstream(folder / "notes.txt") << "x";
  // Only names that end in the suffix: never a backup or a text beside it.
  // (Windows also matches 8.3 short names, so "news.dllx" would be listed
  // there as NEWS~1.DLL.)
  for (const char *near_miss : {".orig", ".txt"})
    std::ofstream(folder / (std::string("news") + kSuffix + near_miss)) << "x";
  fs::create_directory(folder / (std::string("extra") + kSuffix));
  EXPECT_EQ(search(), (std::set<std::string>{
                          std::string("plugin") + kSuffix + "=file",
                          std::string("extra") + kSuffix + "=directory"}));
}

TEST_F(SearchTest, AnEmptyOrMissingFolderHoldsNothing) {
  const std::string path = text_of(folder) + tavrel::platform::kPathSeparator;
  tavrel::platform::Search *search = nullptr;
  EXPECT_EQ(tavrel::platform::open_search(path.c_str(), search),
            tavrel::platform::SearchStart::nothing);
  fs::remove_all(folder);
  EXPECT_EQ(tavrel::platform::open_search(path.c_str(), search),
            tavrel::platform::SearchStart::nothing);
  EXPECT_EQ(search, nullptr);
}

// Names in any script come back whole, each once: a name the ANSI code page
// cannot spell is neither lost nor folded into a look-alike.
TEST_F(SearchTest, NamesInAnyScriptComeBackAsTheyAre) {
  const std::string names[] = {"\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb3", // Прог
                               "\xef\xbd\x9a",          // fullwidth z
                               "z", "\xf0\x9f\x98\x80", // emoji
                               "caf\xc3\xa9"};
  std::set<std::string> expected;
  for (const std::string &name : names) {
    std::ofstream(folder / path_of(name + kSuffix)) << "x";
    expected.insert(name + kSuffix + "=file");
  }
  EXPECT_EQ(search(), expected);
}

// A folder deeper than the old limits of 260 and 1,024: the search and the
// load take the whole path.
TEST_F(SearchTest, AFolderPathOf1100BytesIsSearchedAndLoadedFrom) {
  fs::path deep = folder;
  while (text_of(deep).size() < 1100)
    deep /= std::string(100, 'd');
  ASSERT_TRUE(file_tree::make_folders(deep));
  const fs::path library = deep / (std::string("lib") + kSuffix);
  ASSERT_TRUE(file_tree::copy_whole(fixture_library(), library));
  EXPECT_EQ(search_in(deep),
            (std::set<std::string>{std::string("lib") + kSuffix + "=file"}));
  tavrel::platform::LoadError error;
  tavrel::platform::LibraryHandle handle =
      tavrel::platform::load_library(text_of(library).c_str(), error);
  ASSERT_NE(handle, nullptr) << (error.text ? error.text : "") << error.code;
  EXPECT_NE(tavrel::platform::find_symbol(handle, "GetPluginInfo"), nullptr);
  tavrel::platform::unload_library(handle);
}

#if !defined(_WIN32)
// Links are followed; whatever is neither a regular file nor a directory is
// "other", so that the scan never opens it.
TEST_F(SearchTest, FollowsLinksAndTellsFifosSocketsAndDevicesApart) {
  std::ofstream(folder / "real.so") << "x";
  fs::create_directory(folder / "dir");
  fs::create_symlink(folder / "real.so", folder / "to_file.so");
  fs::create_directory_symlink(folder / "dir", folder / "to_dir.so");
  fs::create_symlink("/dev/null", folder / "device.so");
  fs::create_symlink(folder / "missing", folder / "dangling.so");
  ASSERT_EQ(mkfifo((folder / "fifo.so").c_str(), 0600), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = (folder / "socket.so").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address),
            0);
  EXPECT_EQ(search(),
            (std::set<std::string>{"real.so=file", "to_file.so=file",
                                   "to_dir.so=directory", "device.so=other",
                                   "fifo.so=other", "socket.so=other",
                                   "dangling.so=file"}));
  close(sock);
}
#endif

#if defined(_WIN32)
// Every UTF-16 name, unpaired surrogates included, comes back to itself;
// text that is not UTF-8 is refused rather than guessed at.
TEST(WideTextTest, NamesRoundTripAndBrokenUtf8IsRefused) {
  const std::wstring names[] = {L"plain",
                                L"\u041f\u0440\u043e\u0433",
                                L"\xff5a",
                                std::wstring(L"\xd83d\xde00"),
                                std::wstring(1, L'\xd800') + L"x",
                                std::wstring(1, L'\xdc00')};
  for (const std::wstring &name : names) {
    std::wstring back;
    ASSERT_TRUE(tavrel::platform::widen(tavrel::platform::narrow(name), back));
    EXPECT_EQ(back, name);
  }
  EXPECT_EQ(tavrel::platform::narrow(L"\xd83d\xde00"), "\xf0\x9f\x98\x80");
  std::wstring wide;
  for (const char *broken :
       {"\x80", "\xc0\xaf", "\xe2\x82", "\xf4\x90\x80\x80", "\xff", "a\xc3"})
    EXPECT_FALSE(tavrel::platform::widen(broken, wide)) << broken;
}
#endif

#if defined(_WIN32)
// MAX_PATH counts the terminating NUL: a path of 260 units no longer fits
// and must reach the system in the \\?\ form. (Wine takes longer paths
// anyway, so only this test can tell.)
TEST(SystemPathTest, PathsFromMaxPathUnitsOnAreGivenTheLongForm) {
  const struct {
    std::size_t units;
    bool long_form;
  } cases[] = {{MAX_PATH - 1, false}, {MAX_PATH, true}, {MAX_PATH + 1, true}};
  for (const auto &test : cases) {
    const std::string path = "C:\\" + std::string(test.units - 3, 'a');
    std::wstring wide;
    ASSERT_EQ(tavrel::platform::to_system_path(path, wide), 0u) << test.units;
    const std::wstring plain(path.begin(), path.end());
    EXPECT_EQ(wide, test.long_form ? L"\\\\?\\" + plain : plain)
        << test.units << " units";
  }
}
#endif

// The reason is kept as the platform gave it: dlerror()'s text on Linux, the
// error code on Windows (tavrel-probe puts either into words).
TEST(LoadLibraryTest, AFailedLoadKeepsWhy) {
  tavrel::platform::LoadError error;
  EXPECT_EQ(tavrel::platform::load_library("/no/such/library", error), nullptr);
#if defined(_WIN32)
  EXPECT_EQ(error.code, ERROR_MOD_NOT_FOUND);
#else
  ASSERT_NE(error.text, nullptr);
  EXPECT_NE(std::strstr(error.text, "/no/such/library"), nullptr) << error.text;
#endif
}

} // namespace
