#pragma once
// The driver contract's result for a port-library result. Every driver
// entry that meets a port failure returns the translated code, never the
// port library's own: its numbers overlap the contract's with other meanings
// (a refused connection is the port's 3, which callers read as "already
// open").
namespace quillory {

// 0 -> 0, 1 -> 5, 2 -> 1, 3 and 5 to 8 -> 7, 4 -> 10, 9 -> 21, 10 -> 23,
// anything else -> 17.
int MapPortResult(int portResult);

} // namespace quillory
