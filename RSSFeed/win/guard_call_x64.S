# The frame the scan's guard runs the scan in, on 64-bit Windows, where
# exception handlers are found through each function's unwind data rather
# than a chain of frames on the stack.
#
# int tavrel_guarded_call(void (*body)(void *), void *context,
#                         ExceptionReport *report)
#
# Keeps report at -8 from the frame pointer, calls body(context) and returns
# 1. The frame's language handler, tavrel_guard_handler, takes any exception
# that nothing inside handled: it describes the exception in *report and
# unwinds back here with RtlUnwindEx, at tavrel_guard_resume, with 0 as the
# value to return. So a completed call is told apart from any exception
# code, 0 included.
#include "frame_x64.inc"
        .globl  tavrel_guard_resume
        frame_begin tavrel_guarded_call, tavrel_guard_handler, @except, 48
        movq    %r8, -8(%rbp)
        movq    %rcx, %rax
        movq    %rdx, %rcx
        callq   *%rax
        movl    $1, %eax
tavrel_guard_resume:
        frame_end
