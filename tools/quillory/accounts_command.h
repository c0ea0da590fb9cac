#pragma once
// `quillory accounts`: the remote accounts the application converts
// documents with, kept in the same stores.
namespace quillory::cli {
int RunAccounts(int argc, char** argv);
}
