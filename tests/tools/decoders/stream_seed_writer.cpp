// Writes the sample streams into a folder, each behind every choice of
// reader the stream decoder fuzzer takes from its first byte: the fuzzer's
// seed corpus. Usage: stream_seed_writer <folder>
#include "tests/support/seed_files.h"
#include "tests/tools/decoders/sample_streams.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<quillory::test::SeedFile> seeds;
  for (const auto& sample : quillory::decode::test::SampleStreams())
    for (int pick = 0; pick < 8; ++pick)
      seeds.push_back({std::to_string(pick) + "-" + sample.name, static_cast<char>(pick) + sample.bytes});
  return quillory::test::WriteSeedFiles(argc, argv, seeds);
}
