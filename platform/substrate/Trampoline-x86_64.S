// The code template of substrate::makeSuperTrampoline (Trampoline.cpp),
// System V x86-64. It is copied, never run where it lies, so it sits in
// read-only data; each copy is followed by its own data block:
//   +0  IMP (*lookup)(const TrampolineData*)
//   +8  Class superclass
//   +16 SEL selector

#if !defined(__x86_64__) || !defined(__ELF__)
#error "CydiaSubstrate's trampoline is written for x86-64 ELF (System V ABI) only"
#endif

  .section .rodata
  .p2align 4
  .globl klipo_trampoline_begin
  .hidden klipo_trampoline_begin
  .globl klipo_trampoline_data
  .hidden klipo_trampoline_data
  .globl klipo_trampoline_end
  .hidden klipo_trampoline_end

klipo_trampoline_begin:
  endbr64
  // On entry %rsp is 8 modulo 16; after the push it is aligned, and the frame
  // below keeps it so for movdqa and for the call.
  pushq %rbp
  movq %rsp, %rbp
  subq $192, %rsp
  // Integer arguments (a struct result's hidden pointer in %rdi included)
  // and %rax, the vector-register count of a variadic call.
  movq %rdi, 0(%rsp)
  movq %rsi, 8(%rsp)
  movq %rdx, 16(%rsp)
  movq %rcx, 24(%rsp)
  movq %r8, 32(%rsp)
  movq %r9, 40(%rsp)
  movq %rax, 48(%rsp)
  movdqa %xmm0, 64(%rsp)
  movdqa %xmm1, 80(%rsp)
  movdqa %xmm2, 96(%rsp)
  movdqa %xmm3, 112(%rsp)
  movdqa %xmm4, 128(%rsp)
  movdqa %xmm5, 144(%rsp)
  movdqa %xmm6, 160(%rsp)
  movdqa %xmm7, 176(%rsp)

  leaq .Ldata(%rip), %rdi
  call *(%rdi)
  // %r11 is neither an argument nor preserved across calls: free to hold
  // the target.
  movq %rax, %r11

  movdqa 176(%rsp), %xmm7
  movdqa 160(%rsp), %xmm6
  movdqa 144(%rsp), %xmm5
  movdqa 128(%rsp), %xmm4
  movdqa 112(%rsp), %xmm3
  movdqa 96(%rsp), %xmm2
  movdqa 80(%rsp), %xmm1
  movdqa 64(%rsp), %xmm0
  movq 48(%rsp), %rax
  movq 40(%rsp), %r9
  movq 32(%rsp), %r8
  movq 24(%rsp), %rcx
  movq 16(%rsp), %rdx
  movq 8(%rsp), %rsi
  movq 0(%rsp), %rdi
  // Back to the caller's stack exactly: return address and stack arguments
  // are where the implementation expects them.
  leave
  jmp *%r11

  .p2align 3
klipo_trampoline_data:
.Ldata:
  .quad 0, 0, 0
klipo_trampoline_end:

  .section .note.GNU-stack,"",@progbits
