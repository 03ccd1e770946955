// check FILE: one plug-in file against the contract, loaded through the
// library as a scan loads each file, in the probe's child process.
#include "child_process.h"
#include "probe.h"

namespace probe {
namespace {

Outcome show_check(const FileReport &report) {
  Node document = Node::object()
                      .add("file", report.name)
                      .add("loads", Node::boolean(report.bound));
  Node problems = Node::list();
  if (report.fate == Fate::not_loaded)
    document.add("load_error", report.load_error);
  if (report.bound)
    document.add("exports_GetPluginInfo",
                 Node::boolean(report.fate != Fate::no_get_plugin_info));
  if (report.fate == Fate::rejected || report.fate == Fate::accepted)
    document.add("GetPluginInfo_result", result_name(report.verdict));
  if (report.fate == Fate::accepted) {
    document.add("identifier", hex(report.identifier))
        .add("key_list", report.key_list)
        .add("key_list_terminated", Node::boolean(report.key_list_terminated));
    if (!report.key_list_terminated)
      problems.push(kUnterminatedKeyList);
  } else {
    problems.push(report.detail);
  }
  tell_parent("stage", "reading " + report.name + " (the probe's own check)");
  for (const std::string &problem : self_call_problems(report.name))
    problems.push(problem);
  const bool passed = problems.items().empty();
  document.add("entry_points", Node::texts(report.entry_points))
      .add("problems", std::move(problems))
      .add("passed", Node::boolean(passed));
  return {std::move(document), passed ? 0 : 1};
}

} // namespace

Outcome check_file(const std::string &file) {
  // A file argument is a path, never a name for the loader to search for.
  std::error_code error;
  std::string path =
      std::filesystem::absolute(file_path(file), error).u8string();
  return show_check(load_one(file, error ? file : path));
}

} // namespace probe
