#pragma once
// `quillory users --server HOST:PORT ...`: lists a conversion server's users,
// or creates one.
namespace quillory::cli {
int RunUsers(int argc, char** argv);
}
