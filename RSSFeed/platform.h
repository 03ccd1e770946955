// The seam between the portable core and the operating system. Each platform
// directory (linux/, win/) implements these functions once; nothing else in the
// core calls the operating system.
#ifndef TAVREL_PLATFORM_H
#define TAVREL_PLATFORM_H

#include <cstddef>
#include <string>

namespace tavrel::platform {

using LibraryHandle = void *;
using Proc = void (*)(void);

// Paths are NUL-terminated byte strings: the file system's own bytes on
// POSIX; on Windows, where the layer speaks UTF-16 to the system, UTF-8
// extended to unpaired surrogates as WTF-8 is (win/wide_text.h), so that
// every name a folder can hold gets through, whatever the ANSI code page.

// Separator between a folder and a name in a path.
extern const char kPathSeparator;

// The end of every name a plug-in search yields: ".so" or ".dll".
extern const char kLibrarySuffix[];

// The longest path the platform takes, in bytes, its NUL included.
extern const std::size_t kPathCapacity;

// Sets path to the full path of the host process's executable (not of this
// library). Returns false when the path cannot be had or is longer than
// kPathCapacity allows.
bool executable_path(std::string &path);

enum class EntryKind {
  file,      // a regular file, or a link to one
  directory, // or a link to one
  other,     // anything else: FIFO, socket, device, which a load could hang on
};

struct DirectoryEntry {
  const char *name; // valid until the next call on the search
  EntryKind kind;
};

struct Search;

enum class SearchStart {
  opened,  // the search holds at least one matching entry
  nothing, // no such folder, or no matching entry in it
  failed,  // the folder cannot be searched (too long a path, no access, ...)
};

// Starts listing the entries of folder (a path ending in a separator) whose
// names mark them as plug-in libraries, in the order the scan takes them.
// Sets search only when the result is SearchStart::opened.
SearchStart open_search(const char *folder, Search *&search);

// Yields the next entry (the first one on the first call); false at the end.
bool next_entry(Search *search, DirectoryEntry &entry);

void close_search(Search *search);

// Why a load failed, as the platform reports it: dlerror()'s text (valid
// until the thread's next load) or a system error code. The library only
// keeps it; tavrel-probe puts it into words.
struct LoadError {
  const char *text = nullptr;
  unsigned long code = 0;
};

// Loads a library by its full path, running its start-up code. Returns null on
// failure, with the reason in error.
LibraryHandle load_library(const char *path, LoadError &error);

// The library's export of that exact name, or null.
Proc find_symbol(LibraryHandle library, const char *name);

// Releases one load of the library, running its clean-up code on the last.
void unload_library(LibraryHandle library);

// The longest text of a C++ exception that the platform layer keeps, its NUL
// included.
constexpr std::size_t kWhatCapacity = 256;

// What ended a guarded run early: a C++ exception, with its what() text where
// it has one, or a fault with its signal number (POSIX) or its exception
// code (Windows, where any value, 0 included, may be raised).
struct Interruption {
  enum Kind { cxx_exception, fault } kind = cxx_exception;
  unsigned long code = 0;
  std::string what;
};

// Runs body(context) and returns true when it returns normally. Returns false
// when an exception that nobody inside handled ends it early, saying which in
// interruption: a C++ exception; a structured exception or processor fault
// (Windows); a fault signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL), a stack
// overflow included, that plug-in code raised on this thread outside the
// dynamic loader (POSIX).
bool run_guarded(void (*body)(void *), void *context,
                 Interruption &interruption);

// One word of state per thread, 0 on every new thread.
unsigned thread_mark();

// Every export calls this first, with the position of its own frame: a host
// that left a plug-in call with longjmp skipped the call's frames, and with
// them the putting back of the thread's mark; marks set by calls below
// position are such marks, and are forgotten. Where the platform's longjmp
// unwinds, as on Windows, and puts marks back, it does nothing.
void forget_marks_below(const void *position);

// Runs body(context) with the thread's mark set to value, and puts back the
// value it replaced when body returns, and also when an exception unwinds out
// of it: a C++ exception, and on Windows a structured exception that a
// handler further out takes, however the frames in between unwind.
void run_marked(unsigned value, void (*body)(void *), void *context);

// Runs body(context), which enters plug-in code. On 64-bit Windows a C++
// exception that leaves it goes on, once body's frames have unwound, as the
// structured exception TAVREL_CXX_EXCEPTION, whose one argument points to
// its what() text (kept in this frame, for the handlers' filters to read):
// any host can take that one (see win/guard_x64.cpp). Elsewhere a plain
// call.
void run_plugin_code(void (*body)(void *), void *context);

} // namespace tavrel::platform

#endif
