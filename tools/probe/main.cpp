// tavrel-probe [--dir DIR] [--json] [--timeout SECONDS] [COMMAND]
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Tavrel.h"
#include "child_process.h"
#include "probe.h"

namespace {

// Printed whole for -h or --help, and after the problem line for any usage error, which exits with
// 2.
const char kUsage[] =
    "usage: tavrel-probe [--dir DIR] [--json] [--timeout SECONDS] [COMMAND]\n"
    "\n"
    "Scans a plug-in folder as Tavrel does (by default the WebPlugins folder\n"
    "beside this program) and shows what the library makes of it. The work\n"
    "runs in a child process: a plug-in that crashes or hangs it is named.\n"
    "\n"
    "commands:\n"
    "  (none)                      plug-ins, skipped files, identifier word,\n"
    "                              key table in routing order\n"
    "  route ADDRESS               which key and plug-in claim ADDRESS\n"
    "  call ENTRYPOINT ADDRESS [ARGS...]\n"
    "                              one routed call through the library\n"
    "  pages [LANGUAGE]            the property pages the plug-ins offer\n"
    "  lint                        keys that never win, shared keys, the\n"
    "                              empty key, unterminated key lists, files\n"
    "                              that cannot load\n"
    "  check FILE                  one plug-in file against the contract\n"
    "\n"
    "options:\n"
    "  --dir DIR          scan DIR instead\n"
    "  --json             print JSON\n"
    "  --timeout SECONDS  stop the work after SECONDS (default 30)\n"
    "  -h, --help         this text\n"
    "  --version          the version of tavrel-probe and Tavrel\n"
    "\n"
    "exit status: 0 fine; 1 scan failed or skipped files it could not use,\n"
    "nothing found, no claimant, failed call, lint findings, failed check, or\n"
    "the work crashed or timed out; 2 usage error\n";

constexpr unsigned kDefaultTimeout = 30;

struct Options {
  std::string folder;
  bool json = false;
  unsigned timeout = kDefaultTimeout;
  bool help = false;
  bool version = false;
  std::string command;
  std::vector<std::string> operands; // the command's
};

// Reads the options and checks the command's operands: empty on success,
// else what is wrong.
std::string parse(const std::vector<std::string> &arguments, Options &options) {
  // Set by the first word that is not an option. From then on every unrecognized word, even one
  // starting with '-', becomes an operand of that command.
  bool commanded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    // An option that needs a value but comes last is not matched here. Before a command it is
    // reported as unknown; after one it becomes an operand.
    bool has_value = i + 1 < arguments.size();
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--dir" && has_value) {
      options.folder = arguments[++i];
    } else if (argument == "--timeout" && has_value) {
      int32_t seconds;
      // Zero, negatives and text that is not a whole 32-bit number are refused.
      if (!probe::parse_int32(arguments[++i], seconds) || seconds <= 0)
        return "--timeout takes a positive number of seconds";
      options.timeout = static_cast<unsigned>(seconds);
    } else if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (commanded) {
      options.operands.push_back(argument);
    } else if (argument.size() > 1 && argument[0] == '-') {
      return "unknown option " + argument;
    } else {
      options.command = argument;
      commanded = true;
    }
  }
  // Only here are the operands checked against the command; the options above were accepted
  // whatever the command.
  const std::string &command = options.command;
  const std::size_t count = options.operands.size();
  // Parsed only to test that the pages operand is a number; child_main reads it again.
  int32_t language;
  if (command.empty())
    return "";
  if (command == "route")
    return count == 1 ? "" : "route takes one ADDRESS";
  if (command == "call")
    return probe::check_call_arguments(options.operands);
  if (command == "lint")
    return count == 0 ? "" : "lint takes no argument";
  if (command == "pages")
    return count == 0 || (count == 1 &&
                          probe::parse_int32(options.operands[0], language))
               ? ""
               : "pages takes at most a LANGUAGE number";
  if (command == "check")
    return count == 1 ? "" : "check takes one FILE";
  return "unknown command " + command;
}

// What the parent says when the child ended without its document: how it
// ended, and where.
probe::Node stopped(const std::string &command, const probe::ChildResult &child,
                    std::map<std::string, std::string> &facts) {
  // operator[] inserts an empty stage when the child never reported one, which picks the "before
  // it began" wording. Map references stay valid through the inserts that follow.
  const std::string &stage = facts["stage"];
  std::string error =
      !child.started  ? "the work could not start"
      : stage.empty() ? "the work stopped (" + child.how + ") before it began"
                      : "the work stopped (" + child.how + ") during " + stage;
  // A kit plug-in's C++ exception, which its terminate handler raised as a
  // structured exception that nothing handled (Windows).
  if (child.how.find(probe::hex(TAVREL_CXX_EXCEPTION)) != std::string::npos)
    error += ": TAVREL_CXX_EXCEPTION, a C++ exception that left the plug-in (" +
             facts["exception"] + ")";
  probe::Node document =
      probe::Node::object().add("error", error).add("stage", stage);
  // A non-empty file fact means the child ended between a plug-in's loading and loaded reports.
  // The document therefore names that file and the entry points reported as bound, split on
  // spaces.
  if (!facts["file"].empty()) {
    probe::Node entry_points = probe::Node::list();
    std::istringstream names(facts["entry_points"]);
    for (std::string name; names >> name;)
      entry_points.push(name);
    document.add("file", facts["file"])
        .add("entry_points", std::move(entry_points));
  }
  // check output always carries problems and passed, so a stopped check reads as a failed check.
  if (command == "check")
    document.add("problems", probe::Node::texts({error}))
        .add("passed", probe::Node::boolean(false));
  return document;
}

} // namespace

namespace probe {

// Runs in the child with the arguments the parent already validated. That is why parse's message
// is ignored, and why operands[0] exists wherever a command reads it.
int child_main(const std::vector<std::string> &arguments) {
  Options options;
  parse(arguments, options);
  const std::string &command = options.command;
  const auto &operands = options.operands;
  Outcome outcome;
  if (command == "check") {
    outcome = check_file(operands[0]);
  } else {
    Inventory inventory = take_inventory(options.folder);
    if (command == "route") {
      outcome = show_route(inventory, operands[0]);
    } else if (command == "call") {
      outcome = perform_call(operands);
    } else if (command == "lint") {
      outcome = show_lint(inventory);
    } else if (command == "pages") {
      int32_t language = 0;
      if (!operands.empty())
        parse_int32(operands[0], language);
      outcome = show_pages(inventory, language);
    } else {
      outcome = show_scan(inventory);
    }
    // The stage is reported first, so a crash or hang inside UninitializeTavrel is named as
    // happening there.
    tell_parent("stage", "UninitializeTavrel");
    UninitializeTavrel();
  }
  // The document and exit status reach the parent through send_document; the child's own return
  // value is 0 whatever the outcome.
  send_document(outcome.document.write(options.json), outcome.exit_status);
  return 0;
}

} // namespace probe

// One program serves as both parent and child. With --child first, the rest goes to run_as_child
// and no options are parsed here.
int main(int argc, char **argv) {
  std::vector<std::string> arguments = probe::program_arguments(argc, argv);
  if (arguments.size() >= 2 && arguments[0] == "--child")
    return probe::run_as_child(arguments[1].c_str(),
                               {arguments.begin() + 2, arguments.end()});

  Options options;
  std::string problem = parse(arguments, options);
  // Help and version win over an operand error: "tavrel-probe lint extra -h" prints the usage and
  // exits 0. parse stops at an unknown option, though, so flags after one are never seen.
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("tavrel-probe " TAVREL_VERSION);
    return 0;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "tavrel-probe: %s\n\n%s", problem.c_str(), kUsage);
    return 2;
  }

  // The child reruns these same arguments. It is believed only if it exited and sent its exit
  // fact; then its document is printed as is and its status returned.
  probe::ChildResult child = probe::run_child(arguments, options.timeout);
  auto facts = probe::read_facts(child.channel);
  if (child.exited && facts.count("exit")) {
    std::fputs(facts["document"].c_str(), stdout);
    return std::atoi(facts["exit"].c_str());
  }
  // Otherwise the parent builds the document from the last facts the child told it, and always
  // exits 1.
  std::fputs(stopped(options.command, child, facts).write(options.json).c_str(),
             stdout);
  return 1;
}
