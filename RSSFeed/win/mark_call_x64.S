# The frame a marked call runs in on 64-bit Windows (thread_mark_x64.cpp).
#
# void tavrel_marked_call(void (*body)(void *), void *context,
#                         uintptr_t previous)
#
# Keeps previous at -8 from the frame pointer and calls body(context). Its
# unwind handler, tavrel_mark_unwind_handler, puts previous back as the
# thread's mark when an exception unwinds past the frame.
        .text
        .p2align 4
        .globl  tavrel_marked_call
        .def    tavrel_marked_call; .scl 2; .type 32; .endef
        .seh_proc tavrel_marked_call
tavrel_marked_call:
        pushq   %rbp
        .seh_pushreg %rbp
        movq    %rsp, %rbp
        .seh_setframe %rbp, 0
        subq    $48, %rsp
        .seh_stackalloc 48
        .seh_endprologue
        .seh_handler tavrel_mark_unwind_handler, @unwind
        movq    %r8, -8(%rbp)
        movq    %rcx, %rax
        movq    %rdx, %rcx
        callq   *%rax
        # The return address must not be the epilogue's first instruction:
        # the unwinder would take the frame as already leaving, and skip its
        # handler.
        nop
        leaq    0(%rbp), %rsp
        popq    %rbp
        retq
        .seh_endproc
