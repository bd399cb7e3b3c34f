#pragma once
// Process-wide settings made first thing in main(), before Qt starts: large pages for the
// heap the tables are read into, and local time without a file look-up per conversion.
// The benchmarks call it too, so that they time what the program does.

namespace programblock {

void prepareProcess();

} // namespace programblock
