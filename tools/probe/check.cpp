// check FILE: one plug-in file against the contract, loaded in a child
// process. The child tells each fact as soon as it knows it, so a crash or a
// hang still leaves what was learnt before it.
#include <exception>
#include <filesystem>

#include "child_process.h"
#include "key_list.h"
#include "platform.h"
#include "probe.h"
#include "registry.h"
#include "scan.h"

namespace probe {
namespace {

// How a child ends that a kit plug-in's C++ exception ended (Windows).
const std::string kCxxExceptionEnding =
    "unhandled exception " + hex(TAVREL_CXX_EXCEPTION);

} // namespace

int check_in_child(const std::string &file) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists(file_path(file), error) &&
      !fs::is_regular_file(file_path(file), error)) {
    tell_parent("not_a_file", "yes");
    tell_parent("stage", "done");
    return 0;
  }
  // The library's own load, told step by step.
  struct Steps final : tavrel::ScanObserver {
    void bound(const tavrel::PluginRecord &record) override {
      tell_parent("loaded", "yes");
      tavrel::for_each_entry_point(record, [](const char *name, bool has) {
        if (has)
          tell_parent("exports", name);
      });
      tell_parent("stage", "GetPluginInfo");
    }
  } steps;
  tell_parent("stage", "loading");
  tavrel::Registry registry;
  tavrel::LoadResult result;
  try {
    result = tavrel::load_plugin_library(registry, file.c_str(), steps);
  } catch (const std::exception &exception) {
    tell_parent("exception", exception.what());
    result.outcome = tavrel::LoadOutcome::no_get_plugin_info;
  } catch (...) {
    tell_parent("exception", "");
    result.outcome = tavrel::LoadOutcome::no_get_plugin_info;
  }
  switch (result.outcome) {
  case tavrel::LoadOutcome::not_loaded: {
    std::string why = word_size_mismatch(file);
    tell_parent("load_error",
                why.empty() ? tavrel::platform::describe(result.error) : why);
    break;
  }
  case tavrel::LoadOutcome::no_get_plugin_info:
    break;
  case tavrel::LoadOutcome::rejected:
    tell_parent("result", std::to_string(result.verdict));
    break;
  case tavrel::LoadOutcome::accepted:
    tell_parent("result", "0");
    tell_parent("identifier", hex(result.info.dwIdentifier));
    tell_parent("terminated",
                tavrel::key_list_terminated(result.info) ? "yes" : "no");
    tell_parent("key_list", std::string(tavrel::key_list_of(result.info)));
    break;
  }
  tell_parent("stage", "done");
  return 0;
}

Outcome check_file(const std::string &file, unsigned timeout_seconds) {
  // A file argument is a path, never a name for the loader to search for.
  std::error_code error;
  std::string path =
      std::filesystem::absolute(file_path(file), error).u8string();
  if (error)
    path = file;
  ChildResult child = run_child({"check", path}, timeout_seconds);
  ChildReport report = read_child_report(child.channel);
  auto fact = [&](const char *name) {
    auto found = report.facts.find(name);
    return found != report.facts.end() ? found->second : std::string();
  };
  const auto &entry_points = report.exports;
  bool loads = fact("loaded") == "yes";
  bool has_info =
      loads && !entry_points.empty() && entry_points.front() == "GetPluginInfo";
  bool accepts = fact("result") == "0";
  bool terminated = fact("terminated") == "yes";

  Node document = Node::object().add("file", Node::text(file));
  Node problems = Node::list();
  if (!child.started) {
    problems.push(Node::text("the check could not start"));
  } else if (fact("stage") != "done") {
    problems.push(
        Node::text("stopped (" + child.how + ") during " + fact("stage")));
  }
  if (fact("not_a_file") == "yes")
    problems.push(Node::text("not a regular file (a FIFO, socket or "
                             "device): Tavrel passes over it"));
  if (report.facts.count("exception") ||
      child.how.find(kCxxExceptionEnding) != std::string::npos) {
    std::string what = fact("exception");
    problems.push(Node::text("a C++ exception escaped GetPluginInfo" +
                             (what.empty() ? "" : ": " + what)));
  }
  document.add("loads", Node::boolean(loads));
  if (!fact("load_error").empty()) {
    document.add("load_error", Node::text(fact("load_error")));
    problems.push(Node::text("could not be loaded: " + fact("load_error")));
  }
  if (loads) {
    document.add("exports_GetPluginInfo", Node::boolean(has_info));
    if (!has_info)
      problems.push(Node::text("does not export GetPluginInfo"));
  }
  if (!fact("result").empty()) {
    TavrelResult result = static_cast<TavrelResult>(std::stoll(fact("result")));
    document.add("GetPluginInfo_result", Node::text(result_name(result)));
    if (!accepts)
      problems.push(Node::text("GetPluginInfo rejects the plug-in with " +
                               result_name(result)));
  }
  if (accepts) {
    document.add("identifier", Node::text(fact("identifier")))
        .add("key_list", Node::text(fact("key_list")))
        .add("key_list_terminated", Node::boolean(terminated));
    if (!terminated)
      problems.push(Node::text("the key list fills szKeyList without a NUL"));
  }
  for (const std::string &entry_point : self_calls_through_linker(path))
    problems.push(Node::text(self_call_problem(entry_point)));
  document.add("entry_points", Node::texts(entry_points));
  bool passed = problems.items().empty();
  document.add("problems", std::move(problems))
      .add("passed", Node::boolean(passed));
  return {std::move(document), passed ? 0 : 1};
}

} // namespace probe
