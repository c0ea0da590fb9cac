#pragma once
// `quillory setup`: the printer set-up. Lists the drivers, shows or writes
// "prnt.cfg".
namespace quillory::cli {
int RunSetup(int argc, char** argv);
}
