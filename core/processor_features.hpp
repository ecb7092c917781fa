#pragma once

// The processor features that choose the vector paths at run time. glibc has read them before
// main and is asked for them; libgcc's __builtin_cpu_supports would read them again in a start-up
// constructor of its own, whose cpuid instructions each trap to the hypervisor on a virtual
// machine, at every start of every program.
bool processor_has_ssse3();
bool processor_has_avx2_bmi_popcnt();
