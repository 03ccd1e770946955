# A 64-bit Windows host's catch frame, as __try/__except makes one:
# unsigned long host_catching_call(void (*call)(void)) calls call() and
# returns 0; its language handler (host_catch_handler) unwinds back to
# host_catch_resume with the exception's code as the value to return.
        .text
        .p2align 4
        .globl  host_catching_call
        .globl  host_catch_resume
        .def    host_catching_call; .scl 2; .type 32; .endef
        .seh_proc host_catching_call
host_catching_call:
        pushq   %rbp
        .seh_pushreg %rbp
        movq    %rsp, %rbp
        .seh_setframe %rbp, 0
        subq    $32, %rsp
        .seh_stackalloc 32
        .seh_endprologue
        .seh_handler host_catch_handler, @except
        callq   *%rcx
        xorl    %eax, %eax
host_catch_resume:
        leaq    0(%rbp), %rsp
        popq    %rbp
        retq
        .seh_endproc
