// The real library in a host whose folder, and whose plug-ins' names, are
// written in other scripts, are look-alikes of other names, or are long: the
// host must find exactly the plug-ins beside it, each once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "file_tree.h"
#include "fixture_files.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

#if defined(_WIN32)
const char kSuffix[] = ".dll";
#else
const char kSuffix[] = ".so";
#endif

using file_tree::own_folder;
using file_tree::path_of;

#if defined(_WIN32)

// Runs program with arguments and returns what it printed.
std::string run(const fs::path &program, const Strings &arguments) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0))
    return "CreatePipe failed";
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  std::wstring command = L"\"" + program.wstring() + L"\"";
  for (const std::string &argument : arguments)
    command += L" \"" + path_of(argument).wstring() + L"\"";
  PROCESS_INFORMATION process;
  BOOL started =
      CreateProcessW(program.wstring().c_str(), command.data(), nullptr,
                     nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(write_end);
  std::string output;
  char buffer[4096];
  DWORD n;
  while (started && ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) &&
         n > 0)
    output.append(buffer, n);
  CloseHandle(read_end);
  if (!started)
    return "CreateProcessW failed: " + std::to_string(GetLastError());
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
  return output;
}
#else
// How to start a program of the test's own processor: directly, or with the
// emulator the test runs under (TAVREL_TEST_EMULATOR, its words separated by
// "|"), which the kernel does not know of.
Strings starter(const fs::path &program) {
  Strings words;
  if (const char *emulator = std::getenv("TAVREL_TEST_EMULATOR")) {
    std::istringstream list(emulator);
    for (std::string word; std::getline(list, word, '|');)
      words.push_back(word);
  }
  words.push_back(program.string());
  return words;
}

std::string run(const fs::path &program, const Strings &arguments) {
  int channel[2];
  if (pipe(channel) != 0)
    return "pipe failed";
  Strings words = starter(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    dup2(channel[1], 1);
    dup2(channel[1], 2);
    close(channel[0]);
    close(channel[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(channel[1]);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  waitpid(child, nullptr, 0);
  return output;
}
#endif

fs::path fixture(const std::string &name) {
  for (const FixtureFile &file : kFixtureFiles)
    if (name == file.name)
      return own_folder() / FIXTURE_FOLDER / file.file;
  ADD_FAILURE() << "no fixture " << name;
  return {};
}

Strings lines_of(const std::string &text) {
  Strings lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A plug-in file to lay out: which fixture, under which name (suffix added).
struct PluginFile {
  std::string fixture;
  std::string name;
};

struct Layout {
  const char *what;
  std::string host_folder;           // UTF-8, below the test's own folder
  std::vector<PluginFile> plugins;   // in its WebPlugins folder
  std::string twin_folder;           // a look-alike holding its own plug-in
  std::vector<std::string> expected; // the host's report, lines in any order
};

void PrintTo(const Layout &layout, std::ostream *out) { *out << layout.what; }

fs::path root() { return own_folder() / "paths"; }

class PathsTest : public ::testing::Test {
protected:
  void SetUp() override { file_tree::remove_tree(root()); }

  // Lays out the host, the library and the plug-ins in folder.
  static void lay_out_host(const fs::path &folder,
                           const std::vector<PluginFile> &plugins) {
    ASSERT_TRUE(file_tree::make_folders(folder / "WebPlugins")) << folder;
    Strings programs = {PATH_HOST};
#if defined(_WIN32)
    programs.insert(programs.end(), {TAVREL_LIBRARY, FIXTURE_LOG_LIBRARY});
#endif
    for (const std::string &file : programs)
      ASSERT_TRUE(file_tree::copy_whole(own_folder() / file, folder / file));
    for (const PluginFile &plugin : plugins)
      ASSERT_TRUE(file_tree::copy_whole(fixture(plugin.fixture),
                                        folder / "WebPlugins" /
                                            path_of(plugin.name + kSuffix)));
  }

  // What the host reports, its lines sorted.
  static Strings report(const fs::path &folder) {
    Strings lines = lines_of(run(folder / PATH_HOST, {}));
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

const Strings kAlphaOnly = {"InitializeTavrel 00000000", "alpha loaded",
                            "alpha.GetPluginInfo(268,zeroed)",
                            "identifier 00000001"};

class HostFolderTest : public PathsTest,
                       public ::testing::WithParamInterface<Layout> {};

TEST_P(HostFolderTest, FindsExactlyThePluginsBesideTheHost) {
  const Layout &layout = GetParam();
  const fs::path folder = root() / path_of(layout.host_folder);
  lay_out_host(folder, layout.plugins);
  if (!layout.twin_folder.empty()) {
    const fs::path twin = root() / path_of(layout.twin_folder) / "WebPlugins";
    ASSERT_TRUE(file_tree::make_folders(twin));
    ASSERT_TRUE(file_tree::copy_whole(fixture("beta"),
                                      twin / (std::string("evil") + kSuffix)));
  }
  Strings expected = layout.expected;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(report(folder), expected) << folder;
}

#if !defined(_WIN32)
// A folder name of at least length bytes, in components of 100.
std::string deep_folder(std::size_t length) {
  std::string path = "deep";
  while ((root() / path).u8string().size() < length)
    path +=
        std::string(1, fs::path::preferred_separator) + std::string(100, 'd');
  return path;
}
#endif

// The layouts, among them names that Windows' best fit maps to an ASCII twin
// (Wlodek, feeds, App), which must never be searched instead.
std::vector<Layout> layouts() {
  std::vector<Layout> all = {
      {"Cyrillic",
       "\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb3\xd1\x80\xd0\xb0\xd0\xbc\xd0\xbc\xd0"
       "\xb0",
       {{"alpha", "alpha"}},
       "",
       kAlphaOnly},
      {"CJK",
       "\xe7\xa8\x8b\xe5\xba\x8f\xe6\x96\x87\xe4\xbb\xb6\xe5\xa4\xb9",
       {{"alpha", "alpha"}},
       "",
       kAlphaOnly},
      {"emoji", "feeds\xf0\x9f\x98\x80", {{"alpha", "alpha"}}, "", kAlphaOnly},
      {"Greek",
       "\xce\xa0\xcf\x81\xcf\x8c\xce\xb3\xcf\x81\xce\xb1\xce\xbc\xce\xbc\xce"
       "\xb1",
       {{"alpha", "alpha"}},
       "",
       kAlphaOnly},
      {"Latin-1", "Caf\xc3\xa9", {{"alpha", "alpha"}}, "", kAlphaOnly},
      {"best fit l",
       "W\xc5\x82odek",
       {{"alpha", "alpha"}},
       "Wlodek",
       kAlphaOnly},
      {"best fit fullwidth",
       "\xef\xbd\x86\xef\xbd\x85\xef\xbd\x85\xef\xbd\x84\xef\xbd\x93",
       {{"alpha", "alpha"}},
       "feeds",
       kAlphaOnly},
      {"best fit macron",
       "\xc4\x80pp",
       {{"alpha", "alpha"}},
       "App",
       kAlphaOnly},
      {"plug-in named in Cyrillic",
       "cyrillic-plugin",
       {{"alpha", "\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb3\xd1\x80\xd0\xb0\xd0\xbc\xd0"
                  "\xbc\xd0\xb0"}},
       "",
       kAlphaOnly},
      {"fullwidth z beside z",
       "lookalike-plugins",
       {{"alpha", "\xef\xbd\x9a"}, {"beta", "z"}},
       "",
       {"InitializeTavrel 00000000", "alpha loaded",
        "alpha.GetPluginInfo(268,zeroed)", "beta loaded",
        "beta.GetPluginInfo(268,zeroed)", "identifier 00000005"}},
      {"plug-in name of 255 bytes",
       "long-name",
       {{"alpha", std::string(255 - (sizeof kSuffix - 1), 'p')}},
       "",
       kAlphaOnly},
  };
#if !defined(_WIN32)
  // Wine cannot start a program this deep: long_folders.cmake runs these
  // there.
  for (std::size_t length : {300, 1100})
    all.push_back({"deep folder",
                   deep_folder(length),
                   {{"alpha", "alpha"}},
                   "",
                   kAlphaOnly});
#endif
  return all;
}

INSTANTIATE_TEST_SUITE_P(Names, HostFolderTest, ::testing::ValuesIn(layouts()),
                         [](const ::testing::TestParamInfo<Layout> &info) {
                           std::string name =
                               info.param.what + std::to_string(info.index);
                           for (char &c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });

// In code page 932 the second byte of "\xe3\x82\xbd" (so) is 0x5C, the
// separator: a byte-wise search of the ANSI path would cut it there.
TEST_F(PathsTest, AnExecutableNamedInJapaneseIsCutAtItsLastSeparator) {
#if defined(_WIN32)
  if (const char *code_page = std::getenv("TAVREL_TEST_CODE_PAGE")) {
    ASSERT_EQ(GetACP(), std::strtoul(code_page, nullptr, 10));
  }
#endif
  const fs::path folder = root() / "japanese";
  lay_out_host(folder, {{"alpha", "alpha"}});
  const fs::path host =
      folder / path_of("\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88" +
                       fs::path(PATH_HOST).extension().u8string());
  fs::rename(folder / PATH_HOST, host);
  Strings lines = lines_of(run(host, {}));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, kAlphaOnly);
}

// The probe restarts itself and scans beside itself, or in a folder named
// on its command line, and prints every name as UTF-8.
TEST_F(PathsTest, TheProbeWorksInAFolderNamedInAnyScript) {
  const std::string cyrillic = "\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb3";
  const std::string plugin = "\xe7\xa8\x8b\xe5\xba\x8f";
  const fs::path folder = root() / path_of(cyrillic);
  lay_out_host(folder, {{"alpha", plugin}});
  ASSERT_TRUE(file_tree::copy_whole(own_folder() / PROBE, folder / PROBE));

  const std::string beside = run(folder / PROBE, {"--json"});
  EXPECT_NE(beside.find("\"file\": \"" + plugin + kSuffix + "\""),
            std::string::npos)
      << beside;
  EXPECT_NE(beside.find("\"result\": \"S_OK\""), std::string::npos) << beside;

  const std::string named =
      run(own_folder() / PROBE, {"--dir", (folder / "WebPlugins").u8string()});
  EXPECT_NE(named.find(plugin + kSuffix), std::string::npos) << named;
  EXPECT_NE(named.find(cyrillic), std::string::npos) << named;
  EXPECT_EQ(named.find("S_PLUGIN_NONE"), std::string::npos) << named;
}

} // namespace
