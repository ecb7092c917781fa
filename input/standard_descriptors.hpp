#pragma once

// A program started with descriptor 0, 1 or 2 closed would get the next file it opens as that
// descriptor, and a diagnostic meant for standard error, or an input read as standard input,
// would be that file. Opens /dev/null on each closed one (a new descriptor is the lowest free
// one, so each gap is filled in turn). Returns the closed ones as bits (1 << descriptor), or -1
// when /dev/null cannot be opened and the gaps stay.
int fill_closed_standard_descriptors();
