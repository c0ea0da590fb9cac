#pragma once
// `quillory status`: asks the configured printer how it is (ready, out of
// paper, paper jam, ...) through its driver's status query.
namespace quillory::cli {
int RunStatus(int argc, char** argv);
}
