// uint32_t callStdcall4(uint32_t procedure, const uint32_t args[4], int32_t* stackLeft)
//
// Pushes four arguments right to left, calls `procedure` as Windows calls a
// window procedure, and reports how far the stack pointer ended from where
// it was before the pushes (0 when the callee popped its 16 argument bytes,
// as stdcall requires). The stack pointer is then restored from a saved copy,
// so an unbalanced callee is reported rather than fatal. Returns eax.
    .text
    .globl callStdcall4
    .type callStdcall4, @function
callStdcall4:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    movl 12(%ebp), %ebx        // args
    movl %esp, %esi            // the stack before the arguments
    pushl 12(%ebx)
    pushl 8(%ebx)
    pushl 4(%ebx)
    pushl 0(%ebx)
    call *8(%ebp)
    movl %esp, %ecx
    subl %esi, %ecx
    movl 16(%ebp), %edx
    movl %ecx, (%edx)
    movl %esi, %esp
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .size callStdcall4, . - callStdcall4
    .section .note.GNU-stack, "", @progbits
