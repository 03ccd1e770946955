// A Windows host's ways of meeting a structured exception that a plug-in
// raises through Tavrel into it.
#ifndef TAVREL_TESTS_HOST_HANDLERS_H
#define TAVREL_TESTS_HOST_HANDLERS_H

#include <windows.h>

namespace host_handlers {

// Runs call() under a handler of its own frame that takes an exception as
// __except does, any exception or only one with the code only: it unwinds
// the frames in between (each cleans up) and resumes here. Returns the
// exception's code, or 0 when call() returned; what() gives the text of the
// last TAVREL_CXX_EXCEPTION taken, which the handler read before the frames
// holding it unwound.
DWORD catching(void (*call)(), DWORD only = 0);
const char *what();

// While alive, a vectored handler resumes every continuable exception with
// this code, as a host does that notes and ignores it.
class Resuming {
public:
  explicit Resuming(DWORD code);
  ~Resuming();
  int seen() const;

private:
  void *handle_;
};

} // namespace host_handlers

#endif
