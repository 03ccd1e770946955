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
        .text
        .p2align 4
        .globl  tavrel_guarded_call
        .globl  tavrel_guard_resume
        .def    tavrel_guarded_call; .scl 2; .type 32; .endef
        .seh_proc tavrel_guarded_call
tavrel_guarded_call:
        pushq   %rbp
        .seh_pushreg %rbp
        movq    %rsp, %rbp
        .seh_setframe %rbp, 0
        subq    $32, %rsp
        .seh_stackalloc 32
        .seh_endprologue
        .seh_handler tavrel_guard_handler, @except
        movq    %rcx, %rax
        movq    %rdx, %rcx
        callq   *%rax
        xorl    %eax, %eax
tavrel_guard_resume:
        leaq    0(%rbp), %rsp
        popq    %rbp
        retq
        .seh_endproc
