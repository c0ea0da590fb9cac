// Writes the message fuzzer's seeds into the folder it is given: every file
// of the mail fixtures (Maildir messages and the mbox file, whose names hold
// ':' and so cannot be build dependencies), the start of the message with
// the attachment, and a few answers of an IMAP server.
#include "mail_fixture.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mail_seed_writer FOLDER\n";
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  int n = 0;
  auto write = [&](const std::string& bytes) {
    std::ofstream(out / ("seed-" + std::to_string(++n)), std::ios::binary) << bytes;
  };
  for (const auto& entry : fs::recursive_directory_iterator(QY_MAIL_FIXTURES)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    write(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  write(quillory::test::AttachmentMessage().substr(0, 4096));
  write("* 3 FETCH (UID 42 INTERNALDATE \"17-Jul-1996 02:44:25 -0700\" BODY[HEADER.FIELDS (SUBJECT DATE)] {13}\r\n"
        "Subject: x\r\n\r\n)\r\n");
  write("* LIST (\\HasNoChildren \\Sent) \".\" \"Outgoing Archive\"\r\n");
  write("* 17 EXISTS\r\n");
  return 0;
}
