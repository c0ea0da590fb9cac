#pragma once
namespace quillory::cli {
// `quillory mail list [--store N] [--folder NAME]` and `quillory mail print ID`:
// the messages of the mail stores named in platform.ini, and printing one as
// the application's mail printer does.
int RunMail(int argc, char** argv);
}
