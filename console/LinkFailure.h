#pragma once

struct TRunEnd;
class RunOutput;

// Whether a run failed as it fails over a link (adapter, cable, driver) that cannot carry the rate it asked for:
// the tool connected at the slowest rate, switched to the one asked for ("Changed."), and then lost the chip, at
// once or part-way through the transfer. Any such failure of a release's shows in its own words, which are known
// here; every other failure (no board, a port that is missing or busy, a size or an image refused), a success and
// a stop do not.
bool linkLostTheRate(const TRunEnd& end, const RunOutput& output);
