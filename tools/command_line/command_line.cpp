/*
 * Turns a command's argument vector into options and positional arguments, or into the exit status
 * to end with at once. ParseArguments walks the vector once, looks each option up in the caller's
 * table and stores it through ArgumentsBuilder, where Has, Value and Values find it later. Usage
 * errors end in UsageError, which returns 2. The overloads without streams flush C's stdout first
 * and then run the stream versions on std::cout and std::cerr.
 */
#include "tools/command_line/command_line.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <ostream>

namespace quillory::cli {

struct ArgumentsBuilder {
  static void AddOption(Arguments& a, std::string name, std::string value) {
    a.options_.emplace_back(std::move(name), std::move(value));
  }
  static void AddPositional(Arguments& a, std::string value) { a.positional_.push_back(std::move(value)); }
};

bool Arguments::Has(std::string_view name) const {
  for (const auto& [n, v] : options_)
    if (n == name) return true;
  return false;
}

// Later matches overwrite earlier ones, so "--width 10 --width 20" gives 20. A flag that was given
// yields an empty string, which differs from nothing at all.
std::optional<std::string> Arguments::Value(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [n, v] : options_)
    if (n == name) found = v;
  return found;
}

std::vector<std::string> Arguments::Values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [n, v] : options_)
    if (n == name) found.push_back(v);
  return found;
}

int UsageError(std::string_view command, std::string_view reason, std::ostream& err) {
  // A program of its own ("quillory-server") is named as it is, a command of
  // the command line as "quillory COMMAND".
  const std::string name = command.starts_with("quillory-") ? std::string(command) : "quillory " + std::string(command);
  err << name << ": " << reason << "\nRun `" << name << " --help` for its usage.\n";
  err.flush();
  return 2;
}

int UsageError(std::string_view command, std::string_view reason) {
  // Text still buffered by printf goes out first, so the error appears after it.
  std::fflush(stdout);
  return UsageError(command, reason, std::cerr);
}

std::optional<long> ParseInteger(std::string_view text, long min, long max) {
  long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars skips no spaces and takes no plus sign. It reports overflow through ec, and "12x"
  // is refused because ptr stops before the end. Both bounds are inclusive.
  if (text.empty() || ec != std::errc{} || ptr != end || value < min || value > max) return std::nullopt;
  return value;
}

namespace {

const OptionSpec* FindLong(std::span<const OptionSpec> options, std::string_view name) {
  for (const auto& o : options)
    if (o.name == name) return &o;
  return nullptr;
}

const OptionSpec* FindShort(std::span<const OptionSpec> options, char c) {
  for (const auto& o : options)
    if (o.shortName == c) return &o;
  return nullptr;
}

} // namespace

ParsedArguments ParseArguments(std::string_view command, std::span<char* const> args,
                               std::span<const OptionSpec> options, std::string_view usage) {
  std::fflush(stdout);
  ParsedArguments parsed = ParseArguments(command, args, options, usage, std::cout, std::cerr);
  std::cout.flush();
  return parsed;
}

ParsedArguments ParseArguments(std::string_view command, std::span<char* const> args,
                               std::span<const OptionSpec> options, std::string_view usage, std::ostream& out,
                               std::ostream& err) {
  Arguments parsed;
  auto fail = [&](const std::string& reason) {
    return ParsedArguments{std::nullopt, UsageError(command, reason, err)};
  };
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i] ? args[i] : "";
    // A negative number such as "-5" counts as an option here, so it has to follow "--" to be
    // positional.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      ArgumentsBuilder::AddPositional(parsed, std::string(arg));
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Comes before the table lookup, so a command need not list help, but an error in an earlier
    // argument is reported first.
    if (arg == "--help" || arg == "-h") {
      out << usage;
      if (usage.empty() || usage.back() != '\n') out << '\n';
      return {std::nullopt, 0};
    }
    const OptionSpec* spec = nullptr;
    std::optional<std::string> inlineValue;
    std::string shown;
    if (arg.starts_with("--")) {
      const size_t eq = arg.find('=');
      const std::string_view name = arg.substr(0, eq);
      // "--width=" yields a value that is present but empty, so the next argument is not taken in
      // its place.
      if (eq != std::string_view::npos) inlineValue = std::string(arg.substr(eq + 1));
      spec = FindLong(options, name);
      shown = std::string(name);
      if (!spec) return fail("unknown option " + shown);
      if (spec->valueName.empty() && inlineValue) return fail("option " + shown + " takes no value");
    } else {
      // arg[1] exists, because a lone "-" was already stored as positional.
      spec = FindShort(options, arg[1]);
      shown = std::string(arg.substr(0, 2));
      if (!spec) return fail("unknown option " + shown);
      if (arg.size() > 2) {
        if (spec->valueName.empty()) return fail("option " + shown + " takes no value");
        inlineValue = std::string(arg.substr(2));
      }
    }
    std::string value;
    if (!spec->valueName.empty()) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size() && args[i + 1]) {
        // Takes the next argument whatever it looks like, even "--" or "--help", and moves i past
        // it.
        value = args[++i];
      } else {
        return fail("option " + shown + " needs a value (" + std::string(spec->valueName) + ")");
      }
    }
    // Stored under the long name even when the short one was typed, so lookups need just the long
    // name.
    ArgumentsBuilder::AddOption(parsed, std::string(spec->name), std::move(value));
  }
  return {std::move(parsed), 0};
}

} // namespace quillory::cli
