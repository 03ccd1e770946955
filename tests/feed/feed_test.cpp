// The example feed plug-in through the real library, against the loopback
// server and the feeds that samples.py wrote for this run (the folder named
// by TAVREL_FEED_SAMPLES): every format and encoding read exactly, each
// failure's code and words, refreshes answered from the plug-in's own
// thread, teardown that leaves no thread, descriptor or mapping behind, and
// a teardown during a stalled transfer that does not wait for the server.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// after windows.h
#include <psapi.h>
#include <tlhelp32.h>
#endif

#include "plugin_folder.h"
// after Tavrel.h
#include "example_types.h"

namespace fs = std::filesystem;

namespace {

struct Item {
  std::string title, link;
  bool operator==(const Item &other) const {
    return title == other.title && link == other.link;
  }
};

std::ostream &operator<<(std::ostream &out, const Item &item) {
  return out << '"' << item.title << "\" at " << item.link;
}

// What expected.tsv says of one feed.
struct ExpectedFeed {
  std::string url;
  std::string result; // "S_OK" or a FEED_E_ name
  std::string detail; // a failure's words hold this
  std::vector<Item> items;
};

std::vector<std::string> fields_of(const std::string &line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t'))
    fields.push_back(field);
  if (!line.empty() && line.back() == '\t')
    fields.emplace_back();
  return fields;
}

fs::path samples() {
  const char *folder = std::getenv("TAVREL_FEED_SAMPLES");
  return folder ? fs::u8path(folder) : fs::path();
}

std::vector<ExpectedFeed> expected_feeds() {
  std::vector<ExpectedFeed> feeds;
  std::ifstream in(samples() / "expected.tsv", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields = fields_of(line);
    if (fields.size() == 4 && fields[0] == "feed")
      feeds.push_back({fields[1], fields[2], fields[3], {}});
    else if (fields.size() == 4 && fields[0] == "item" && !feeds.empty())
      feeds.back().items.push_back({fields[2], fields[3]});
  }
  return feeds;
}

std::string server_address() {
  std::ifstream in(samples() / "port");
  int port = 0;
  in >> port;
  return "http://127.0.0.1:" + std::to_string(port);
}

TavrelResult code_named(const std::string &name) {
  static const std::pair<const char *, TavrelResult> codes[] = {
      {"FEED_E_CONNECT", FEED_E_CONNECT},
      {"FEED_E_HTTP_STATUS", FEED_E_HTTP_STATUS},
      {"FEED_E_ENCODING", FEED_E_ENCODING},
      {"FEED_E_MALFORMED", FEED_E_MALFORMED},
      {"FEED_E_NOT_A_FEED", FEED_E_NOT_A_FEED},
  };
  for (const auto &[code_name, code] : codes) {
    if (name == code_name)
      return code;
  }
  ADD_FAILURE() << "expected.tsv names a code this test does not know: "
                << name;
  return S_OK;
}

bool on_this_thread(std::thread::id id) {
  return id == std::this_thread::get_id();
}

// The host's callback object, recording what arrives and from which thread.
class Recorder : public IRSSFeedCallback {
public:
  struct Done {
    std::string url;
    TavrelResult result;
    uint32_t items;
    std::string text;
    std::thread::id thread;
  };

  Recorder() : IRSSFeedCallback{} {
    cbSize = sizeof(IRSSFeedCallback);
    feed_item = [](IRSSFeedCallback *self, const char *url,
                   const FeedItem *item) {
      Recorder &recorder = *static_cast<Recorder *>(self);
      std::lock_guard<std::mutex> hold(recorder.lock_);
      recorder.items_[url].push_back({item->title, item->link});
    };
    feed_done = [](IRSSFeedCallback *self, const char *url, TavrelResult result,
                   uint32_t items, const char *text) {
      Recorder &recorder = *static_cast<Recorder *>(self);
      std::lock_guard<std::mutex> hold(recorder.lock_);
      recorder.done_.push_back(
          {url, result, items, text, std::this_thread::get_id()});
      recorder.arrived_.notify_all();
    };
    plugin_notice = [](IRSSFeedCallback *self, TavrelResult, const char *text) {
      Recorder &recorder = *static_cast<Recorder *>(self);
      std::lock_guard<std::mutex> hold(recorder.lock_);
      recorder.notices_.push_back(text);
    };
  }

  // The answer for url, waiting up to 30 s for it; false when none came.
  bool wait_done(const std::string &url, Done &done) {
    std::unique_lock<std::mutex> hold(lock_);
    auto found = [&] {
      return std::find_if(done_.begin(), done_.end(),
                          [&](const Done &d) { return d.url == url; });
    };
    if (!arrived_.wait_for(hold, std::chrono::seconds(30),
                           [&] { return found() != done_.end(); }))
      return false;
    done = *found();
    done_.erase(found());
    return true;
  }

  std::vector<Item> take_items(const std::string &url) {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<Item> items = std::move(items_[url]);
    items_.erase(url);
    return items;
  }

  std::vector<std::string> notices() {
    std::lock_guard<std::mutex> hold(lock_);
    return notices_;
  }

private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::map<std::string, std::vector<Item>> items_;
  std::vector<Done> done_;
  std::vector<std::string> notices_;
};

// What the process holds that a plug-in could leave behind.
struct Census {
  std::size_t threads = 0;
  std::size_t handles = 0; // descriptors on Linux
  bool plugin_mapped = false;
  std::size_t memory_kib = 0; // reported, not compared
};

Census take_census(const fs::path &plugin) {
  Census census;
#if defined(_WIN32)
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 thread = {};
  thread.dwSize = sizeof thread;
  for (BOOL more = Thread32First(snapshot, &thread); more;
       more = Thread32Next(snapshot, &thread))
    census.threads += thread.th32OwnerProcessID == GetCurrentProcessId();
  CloseHandle(snapshot);
  // Handles are multiples of 4 from 4 up; Wine answers 0 to
  // GetProcessHandleCount, so they are counted one by one.
  for (ULONG_PTR handle = 4; handle < 0x10000; handle += 4) {
    DWORD flags;
    census.handles +=
        GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) != 0;
  }
  census.plugin_mapped =
      GetModuleHandleW(plugin.filename().wstring().c_str()) != nullptr;
  PROCESS_MEMORY_COUNTERS memory = {};
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  census.memory_kib = memory.PagefileUsage / 1024; // committed private memory
#else
  for ([[maybe_unused]] const auto &entry :
       fs::directory_iterator("/proc/self/task"))
    ++census.threads;
  for ([[maybe_unused]] const auto &entry :
       fs::directory_iterator("/proc/self/fd"))
    ++census.handles;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    census.plugin_mapped |= line.find(plugin.string()) != std::string::npos;
  std::ifstream status("/proc/self/status");
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0)
      census.memory_kib = std::strtoul(line.c_str() + 6, nullptr, 10);
  }
#endif
  return census;
}

class FeedTest : public PluginFolderTest {
protected:
  void SetUp() override {
    PluginFolderTest::SetUp();
    ASSERT_FALSE(samples().empty()) << "TAVREL_FEED_SAMPLES is not set";
    feeds_ = expected_feeds();
    ASSERT_GE(feeds_.size(), 8u) << "no samples in " << samples();
    plugin_ = folder() / (std::string("feed") + library_suffix());
    fs::copy_file(fs::path(host_folder()) / FEED_PLUGIN, plugin_);
    fs::copy_file(samples() / "feed.conf", folder() / "feed.conf");
  }

  static fs::path host_folder() { return folder().parent_path(); }

  // Loads, hands over the recorder and starts, as the example hosts do.
  void start(Recorder &recorder) {
    ASSERT_EQ(InitializeTavrel(), S_OK);
    ASSERT_EQ(SetCallbackInterface(&recorder), S_OK);
    ASSERT_EQ(StartTavrel(), S_OK);
  }

  const ExpectedFeed &first_working_feed() const {
    return *std::find_if(feeds_.begin(), feeds_.end(), [](const auto &feed) {
      return feed.result == "S_OK";
    });
  }

  std::vector<ExpectedFeed> feeds_;
  fs::path plugin_;
};

TEST_F(FeedTest, ReadsEveryFormatAndEncodingExactly) {
  Recorder recorder;
  start(recorder);
  int working = 0;
  for (const ExpectedFeed &feed : feeds_) {
    if (feed.result != "S_OK")
      continue;
    ++working;
    SCOPED_TRACE(feed.url);
    EXPECT_EQ(GetRSSContent(feed.url.c_str()), S_OK);
    Recorder::Done done;
    ASSERT_TRUE(recorder.wait_done(feed.url, done));
    EXPECT_EQ(done.result, S_OK) << done.text;
    EXPECT_EQ(done.items, feed.items.size());
    EXPECT_TRUE(on_this_thread(done.thread));
    EXPECT_EQ(recorder.take_items(feed.url), feed.items);
  }
  EXPECT_GE(working, 6);
}

TEST_F(FeedTest, EachFailureHasItsCodeAndWords) {
  Recorder recorder;
  start(recorder);
  int failing = 0;
  for (const ExpectedFeed &feed : feeds_) {
    if (feed.result == "S_OK")
      continue;
    ++failing;
    SCOPED_TRACE(feed.url);
    const TavrelResult code = code_named(feed.result);
    EXPECT_EQ(GetRSSContent(feed.url.c_str()), code);
    Recorder::Done done;
    ASSERT_TRUE(recorder.wait_done(feed.url, done));
    EXPECT_EQ(done.result, code);
    EXPECT_NE(done.text.find(feed.detail), std::string::npos) << done.text;
    EXPECT_TRUE(TAVREL_IS_PLUGIN_RESULT(done.result));
  }
  EXPECT_GE(failing, 5);
}

TEST_F(FeedTest, RefreshAnswersFromThePluginsOwnThread) {
  Recorder recorder;
  start(recorder);
  const ExpectedFeed &feed = first_working_feed();
  ASSERT_EQ(ReFresh(feed.url.c_str()), S_OK);
  Recorder::Done done;
  ASSERT_TRUE(recorder.wait_done(feed.url, done));
  EXPECT_EQ(done.result, S_OK) << done.text;
  EXPECT_FALSE(on_this_thread(done.thread));
  EXPECT_EQ(recorder.take_items(feed.url), feed.items);
}

TEST_F(FeedTest, HostThreadsFetchAndRefreshAtOnce) {
  Recorder recorder;
  start(recorder);
  std::vector<const ExpectedFeed *> working;
  for (const ExpectedFeed &feed : feeds_) {
    if (feed.result == "S_OK")
      working.push_back(&feed);
  }
  // Each host thread refreshes every feed, which the refresh thread takes
  // while the others queue more, and fetches one on its own thread.
  const std::size_t host_threads = 4;
  std::map<const ExpectedFeed *, std::size_t> answers;
  for (const ExpectedFeed *feed : working)
    answers[feed] = host_threads;
  for (std::size_t t = 0; t < host_threads; ++t)
    ++answers[working[t % working.size()]];
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (std::size_t t = 0; t < host_threads; ++t) {
    threads.emplace_back([&, t] {
      for (const ExpectedFeed *feed : working)
        wrong += ReFresh(feed->url.c_str()) != S_OK;
      wrong += GetRSSContent(working[t % working.size()]->url.c_str()) != S_OK;
    });
  }
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
  for (const auto &[feed, count] : answers) {
    for (std::size_t i = 0; i < count; ++i) {
      Recorder::Done done;
      ASSERT_TRUE(recorder.wait_done(feed->url, done)) << feed->url;
      EXPECT_EQ(done.result, S_OK) << done.text;
    }
    EXPECT_EQ(recorder.take_items(feed->url).size(),
              count * feed->items.size());
  }
}

TEST_F(FeedTest, RefreshWithoutACallbackObjectIsRefused) {
  Recorder recorder;
  start(recorder);
  ASSERT_EQ(SetCallbackInterface(nullptr), S_OK);
  EXPECT_EQ(ReFresh(first_working_feed().url.c_str()), FEED_E_NO_CALLBACK);
}

TEST_F(FeedTest, ConfigurationProblemsReachTheHost) {
  std::ofstream(folder() / "feed.conf", std::ios::app)
      << "colour=blue\ntimeout=soon\n";
  Recorder recorder;
  ASSERT_EQ(InitializeTavrel(), S_OK);
  ASSERT_EQ(SetCallbackInterface(&recorder), S_OK);
  EXPECT_EQ(StartTavrel(), FEED_E_CONFIG);
  const std::vector<std::string> notices = recorder.notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[0].find("no such setting: \"colour\""), std::string::npos)
      << notices[0];
  EXPECT_NE(notices[1].find("\"soon\""), std::string::npos) << notices[1];
  // The sites it did read still route.
  EXPECT_EQ(GetRSSContent(first_working_feed().url.c_str()), S_OK);
}

TEST_F(FeedTest, CyclesLeaveNoThreadHandleOrMappingBehind) {
  const ExpectedFeed &feed = first_working_feed();
  auto cycle = [&] {
    Recorder recorder;
    start(recorder);
    ASSERT_EQ(GetRSSContent(feed.url.c_str()), S_OK);
    ASSERT_EQ(ReFresh(feed.url.c_str()), S_OK);
    Recorder::Done first, second;
    ASSERT_TRUE(recorder.wait_done(feed.url, first));
    ASSERT_TRUE(recorder.wait_done(feed.url, second));
    ASSERT_EQ(UninitializeTavrel(), S_OK);
  };
  // Whatever loads once and stays (the TLS library's state, Winsock's) is
  // in the baseline.
  for (int i = 0; i < 2; ++i)
    cycle();
  const Census before = take_census(plugin_);
  // On Windows the plug-in pins itself before its first request: WinHTTP
  // says nothing once its callback has returned, so unloading could pull
  // the code from under it. On Linux it goes with StopPlugin.
#if defined(_WIN32)
  const bool stays_mapped = true;
  const int cycles = 10;
#else
  const bool stays_mapped = false;
  const int cycles = 20;
#endif
  EXPECT_EQ(before.plugin_mapped, stays_mapped);
  for (int i = 0; i < cycles && !HasFatalFailure(); ++i)
    cycle();
  const Census after = take_census(plugin_);
  EXPECT_EQ(after.threads, before.threads);
  EXPECT_EQ(after.handles, before.handles);
  EXPECT_EQ(after.plugin_mapped, stays_mapped);
  std::printf("after %d cycles: threads %zu -> %zu, handles %zu -> %zu, "
              "memory %zu KiB -> %zu KiB\n",
              cycles, before.threads, after.threads, before.handles,
              after.handles, before.memory_kib, after.memory_kib);
}

// Run alone (its own test in CMake): under Wine the cancelled receive lives
// on inside WinHTTP until its own time-out.
TEST_F(FeedTest, StalledTransferIsCancelledByTeardown) {
  Recorder recorder;
  start(recorder);
  const std::string name = "teardown-" + std::to_string(std::rand());
  const std::string url = server_address() + "/stall/" + name;
  const fs::path marker = samples() / "markers" / name;
  // The stalling address is the feed plug-in's: it shares the server.
  ASSERT_EQ(ReFresh(url.c_str()), S_OK);
  const auto asked = std::chrono::steady_clock::now();
  while (!fs::exists(marker) &&
         std::chrono::steady_clock::now() - asked < std::chrono::seconds(20))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(marker)) << "the server never saw the request";
  // Let the first bytes of the body arrive: the transfer is mid-way.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(UninitializeTavrel(), S_OK);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  // The server stalls for a minute; a teardown that waited for it would
  // take that long.
  EXPECT_LT(took.count(), 20000);
  std::printf("teardown during a stalled transfer took %lld ms\n",
              static_cast<long long>(took.count()));
  Recorder::Done done;
  ASSERT_TRUE(recorder.wait_done(url, done)) << "no answer for the refresh";
  EXPECT_EQ(done.result, FEED_E_CANCELLED) << done.text;
}

} // namespace
