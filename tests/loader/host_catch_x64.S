# A 64-bit Windows host's catch frame, as __try/__except makes one:
# unsigned long host_catching_call(void (*call)(void)) calls call() and
# returns 0; its language handler (host_catch_handler) unwinds back to
# host_catch_resume with the exception's code as the value to return.
#include "win/frame_x64.inc"
        .globl  host_catch_resume
        frame_begin host_catching_call, host_catch_handler, @except, 32
        callq   *%rcx
        xorl    %eax, %eax
host_catch_resume:
        frame_end
