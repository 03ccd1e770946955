# The frame a marked call runs in on 64-bit Windows (thread_mark_x64.cpp).
#
# void tavrel_marked_call(void (*body)(void *), void *context,
#                         uintptr_t previous)
#
# Keeps previous at -8 from the frame pointer and calls body(context). Its
# unwind handler, tavrel_mark_unwind_handler, puts previous back as the
# thread's mark when an exception unwinds past the frame.
#include "frame_x64.inc"
        frame_begin tavrel_marked_call, tavrel_mark_unwind_handler, @unwind, 48
        movq    %r8, -8(%rbp)
        movq    %rcx, %rax
        movq    %rdx, %rcx
        callq   *%rax
        # The return address must not be the epilogue's first instruction:
        # the unwinder would take the frame as already leaving, and skip its
        # handler.
        nop
        frame_end
