# The frame the scan's guard runs the scan in, on 64-bit Windows, where
# exception handlers are found through each function's unwind data rather
# than a chain of frames on the stack.
#
# unsigned long tavrel_guarded_call(void (*body)(void *), void *context)
#
# Calls body(context) and returns 0. The frame's language handler,
# tavrel_guard_handler, takes any exception that nothing inside handled and
# unwinds back here with RtlUnwindEx, at tavrel_guard_resume, with the
# exception's code as the value to return.
#include "frame_x64.inc"
        .globl  tavrel_guard_resume
        frame_begin tavrel_guarded_call, tavrel_guard_handler, @except, 32
        movq    %rcx, %rax
        movq    %rdx, %rcx
        callq   *%rax
        xorl    %eax, %eax
tavrel_guard_resume:
        frame_end
