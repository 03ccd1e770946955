// The scan guard on Linux and the loader's side of it.
#ifndef TAVREL_LINUX_GUARD_H
#define TAVREL_LINUX_GUARD_H

namespace tavrel::platform {

// Marks the thread as inside the dynamic loader (dlopen, dlclose) while it
// lives. The loader holds its lock there, around a library's constructors
// and destructors: a fault in them is left to whoever handled faults before,
// since jumping out would leave the lock held.
class InsideLoader {
public:
  InsideLoader();
  ~InsideLoader();
  InsideLoader(const InsideLoader &) = delete;
  InsideLoader &operator=(const InsideLoader &) = delete;

private:
  bool outer_;
};

} // namespace tavrel::platform

#endif
