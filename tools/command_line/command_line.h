#pragma once
// Reading a command's arguments the way Unix users expect: long options as
// "--name value" or "--name=value", short ones as "-n value" or "-nvalue",
// "--" ending the options, "-" as an ordinary argument (standard input), and
// "--help" everywhere. A usage error prints its reason and exits with 2.
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::cli {

struct OptionSpec {
  std::string_view name;        // "--width"
  std::string_view valueName{}; // empty for a flag, else what the value is ("DOTS")
  char shortName = 0;           // 'n' for "-n", 0 for none
};

class Arguments {
 public:
  bool Has(std::string_view name) const;
  // The last value given for the option, if it was given.
  std::optional<std::string> Value(std::string_view name) const;
  // Every value given for an option that may be repeated, in order.
  std::vector<std::string> Values(std::string_view name) const;
  const std::vector<std::string>& Positional() const { return positional_; }

 private:
  friend struct ArgumentsBuilder;
  std::vector<std::pair<std::string, std::string>> options_; // name, value ("" for flags)
  std::vector<std::string> positional_;
};

// Either the arguments, or the exit status the command must end with at once:
// 0 after "--help" (the usage text went to standard output), 2 after a usage
// error (the reason and a pointer to --help went to standard error).
struct ParsedArguments {
  std::optional<Arguments> arguments;
  int exitStatus = 0;
};

// `command` names the command in messages ("print" gives "quillory print: ...");
// a whole program name ("quillory-server") is used as it is.
ParsedArguments ParseArguments(std::string_view command, std::span<char* const> args,
                               std::span<const OptionSpec> options, std::string_view usage);

// The same, writing the usage text to `out` and a usage error to `err`
// instead of standard output and standard error (for a command run inside
// another program).
ParsedArguments ParseArguments(std::string_view command, std::span<char* const> args,
                               std::span<const OptionSpec> options, std::string_view usage, std::ostream& out,
                               std::ostream& err);

// Reports a usage error the same way ParseArguments does and returns 2.
int UsageError(std::string_view command, std::string_view reason);
int UsageError(std::string_view command, std::string_view reason, std::ostream& err);

// A whole decimal number within [min, max], or nothing.
std::optional<long> ParseInteger(std::string_view text, long min, long max);

} // namespace quillory::cli
