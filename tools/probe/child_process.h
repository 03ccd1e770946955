// The probe does the library's work in a child process, so that a plug-in
// that crashes or hangs ends the child, not the probe. The child tells its
// parent how far it got, fact by fact as "name<TAB>value<NUL>", on a channel
// of its own; what plug-ins print goes to standard error.
#ifndef TAVREL_PROBE_CHILD_PROCESS_H
#define TAVREL_PROBE_CHILD_PROCESS_H

#include <map>
#include <string>
#include <vector>

namespace probe {

struct ChildResult {
  bool started = false;
  bool exited = false;    // ended by itself, with an exit status
  bool timed_out = false; // stopped by the parent after the time limit
  std::string how;        // "exit status 0", "signal 11 (Segmentation fault)"
  std::string channel;    // everything it told its parent
};

// Runs child_main(arguments) in a child process and stops it after
// timeout_seconds.
ChildResult run_child(const std::vector<std::string> &arguments,
                      unsigned timeout_seconds);

// The child's side, defined by the program: runs with the parent's channel
// set up, and returns the child's exit status.
int child_main(const std::vector<std::string> &arguments);

// Child side: one fact to the parent, sent at once.
void tell_parent(const char *name, const std::string &value);

// Parent side: what the child told, the last value of each name.
std::map<std::string, std::string> read_facts(const std::string &channel);

// Child side: the finished document the parent prints, and the exit status it
// asks for.
void send_document(const std::string &document, int exit_status);

// The program's arguments, without its name. On Windows they are read from
// the wide-character command line and given as UTF-8, so that any path
// arrives whole whatever the ANSI code page.
std::vector<std::string> program_arguments(int argc, char **argv);

// Windows: the entry of a child started as `tavrel-probe --child CHANNEL
// ARGS...`; returns the exit status. Elsewhere children are forked.
int run_as_child(const char *channel,
                 const std::vector<std::string> &arguments);

} // namespace probe

#endif
