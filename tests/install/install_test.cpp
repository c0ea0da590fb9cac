// The installed tree as another program's developer meets it: `cmake
// --install` into a fresh prefix, then a small C program built against it
// once with pkg-config and once with find_package, run on the installed
// drivers. And the CUPS filter and backend, which go to CUPS's own folder
// outside the prefix, finding the prefix's libraries.
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace quillory::test;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// `cmake --install` of the build into the prefix, every component but the
// links in CUPS's folder: that folder lies outside any prefix, and this
// machine's CUPS is never touched.
ProgramRun InstallTree(const fs::path& prefix) {
  std::ifstream list(fs::path(QY_BUILD_DIR) / "install-components.txt");
  ProgramRun all;
  all.status = 0;
  for (std::string component; std::getline(list, component);) {
    if (component.empty() || component == "cups") continue;
    ProgramRun run = RunProgram(
        "/usr/bin/cmake", {"--install", QY_BUILD_DIR, "--prefix", prefix.string(), "--component", component}, {}, 300000);
    all.output += run.output;
    all.errors += run.errors;
    if (run.status != 0) all.status = run.status;
  }
  return all;
}

// Where ldd says a program's library is loaded from ("" when not listed).
fs::path LoadedFrom(const std::string& ldd, const std::string& library) {
  const size_t at = ldd.find(library + " => ");
  if (at == std::string::npos) return {};
  const size_t start = at + library.size() + 4;
  return ldd.substr(start, ldd.find(' ', start) - start);
}

TEST(InstalledTree, ALinkedProgramFindsThePrintManagerAndItsDrivers) {
  DeviceRoot root;
  const fs::path prefix = root.File("prefix");
  ProgramRun install = InstallTree(prefix);
  ASSERT_EQ(install.status, 0) << install.output << install.errors;
  for (const char* file : {"bin/quillory", "lib/libpressmark.so", "lib/quillory/drv-pcl.so", "lib/quillory/imgdecmp.so",
                           "include/quillory/pressmark/pressmark.h", "lib/pkgconfig/pressmark.pc",
                           "lib/cmake/Quillory/QuilloryConfig.cmake", "share/man/man1/quillory.1",
                           "lib/libvellum.so", "lib/QYFormwork.so", "lib/quillory/PressmarkAuto.so",
                           "include/quillory/interfaces/vellum.h", "include/quillory/formwork/formwork.h"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;

  WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 4});

  // The installed command line finds every library it links in the tree
  // itself, and prints a report through the installed renderer.
  const std::string report = std::string(QY_SOURCE_DIR) + "/samples/invoice.htm";
  ProgramRun printed = RunProgram((prefix / "bin/quillory").string(), {"print", "--no-preview", report});
  EXPECT_EQ(printed.status, 0) << printed.output << printed.errors;
  ASSERT_TRUE(fs::is_regular_file(root.File("Testout.txt"))) << printed.output << printed.errors;
  EXPECT_GT(fs::file_size(root.File("Testout.txt")), 0u);

  const std::string source = std::string(QY_SOURCE_DIR) + "/tests/install/consumer";
  const std::vector<std::string> extraFlags = Words(QY_CONSUMER_FLAGS);

  // pkg-config, from the installed .pc file.
  setenv("PKG_CONFIG_PATH", (prefix / "lib/pkgconfig").c_str(), 1);
  ProgramRun flags = RunProgram("/usr/bin/pkg-config", {"--cflags", "--libs", "pressmark"});
  ASSERT_EQ(flags.status, 0) << flags.errors;
  EXPECT_NE(flags.output.find("-lpressmark"), std::string::npos) << flags.output;
  std::vector<std::string> compile{source + "/consumer.c", "-o", root.File("with-pkg-config").string()};
  for (const auto& word : Words(flags.output)) compile.push_back(word);
  compile.insert(compile.end(), extraFlags.begin(), extraFlags.end());
  ProgramRun built = RunProgram(QY_CONSUMER_CC, compile);
  ASSERT_EQ(built.status, 0) << built.errors;

  // find_package, in a CMake project of its own.
  std::string cFlags;
  for (const auto& word : extraFlags) cFlags += word + " ";
  ProgramRun configured =
      RunProgram("/usr/bin/cmake", {"-S", source, "-B", root.File("consumer-build").string(),
                                    "-DCMAKE_PREFIX_PATH=" + prefix.string(), "-DCMAKE_C_COMPILER=" QY_CONSUMER_CC,
                                    "-DCMAKE_C_FLAGS=" + cFlags},
                 {}, 300000);
  ASSERT_EQ(configured.status, 0) << configured.output << configured.errors;
  ProgramRun made = RunProgram("/usr/bin/cmake", {"--build", root.File("consumer-build").string()}, {}, 300000);
  ASSERT_EQ(made.status, 0) << made.output << made.errors;

  for (const fs::path& program : {root.File("with-pkg-config"), root.File("consumer-build") / "consumer"}) {
    SCOPED_TRACE(program.string());
    ProgramRun run = RunProgram(program.string(), {});
    EXPECT_EQ(run.status, 0) << run.errors;
    // drv-pcl, loaded from the installed plug-in folder.
    EXPECT_EQ(run.output, "result 0 graphical 1 resolution 300\n");
  }
}

TEST(InstalledTree, ThePythonPackagePrintsThroughTheInstalledLibraries) {
  DeviceRoot root;
  const fs::path prefix = root.File("prefix");
  ProgramRun install = InstallTree(prefix);
  ASSERT_EQ(install.status, 0) << install.output << install.errors;
  ProgramRun python = RunProgram("/usr/bin/cmake", {"--install", QY_BUILD_DIR, "--prefix", prefix.string(),
                                                    "--component", "python"}, {}, 300000);
  ASSERT_EQ(python.status, 0) << python.output << python.errors;
  const fs::path packages = prefix / "lib/python3/dist-packages";
  ASSERT_TRUE(fs::exists(packages / "quillory/__init__.py"));
  ASSERT_TRUE(fs::exists(packages / "quillory/py.typed"));

  // A script run by Debian's interpreter with only the installed folder on
  // its path: the module, the package and the quillory program it runs all
  // come from the prefix.
  const fs::path stream = root.File("receipt.bin");
  const std::string script =
      "import quillory, pressmarkauto\n"
      "print(pressmarkauto.__file__)\n"
      "with quillory.Printer('file://" + stream.string() + "', driver='drv-star-tsp') as p:\n"
      "    p.row('TOTAL', '22.82')\n"
      "    p.qr('R-000123')\n";
  std::vector<std::string> command{"PYTHONPATH=" + packages.string()};
  if (std::string preload = QY_PYTHON_PRELOAD; !preload.empty()) {
    // Memory errors only: the leak checker is not reliable in a preloaded interpreter.
    command.push_back("LD_PRELOAD=" + preload);
    command.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    command.push_back("PYTHONMALLOC=malloc");
  }
  command.insert(command.end(), {"/usr/bin/python3", "-c", script});
  ProgramRun run = RunProgram("/usr/bin/env", command);
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_EQ(run.output.rfind(packages.string(), 0), 0u) << run.output;
  ASSERT_TRUE(fs::is_regular_file(stream));
  EXPECT_GT(fs::file_size(stream), 100u);
  EXPECT_FALSE(fs::exists(root.File("prnt.cfg")));
}

TEST(InstalledTree, TheCupsFilterAndBackendFindTheLibrariesOfThePrefixThroughCupsFolder) {
  DeviceRoot root;
  const fs::path prefix = root.File("prefix");
  ProgramRun tree = InstallTree(prefix);
  ASSERT_EQ(tree.status, 0) << tree.all();
  // The links in CUPS's folder, staged under DESTDIR as a package is built:
  // this machine's CUPS stays untouched.
  const fs::path stage = root.File("stage");
  ProgramRun links =
      RunProgram({"/usr/bin/cmake", "--install", QY_BUILD_DIR, "--prefix", prefix.string(), "--component", "cups"},
                 {"DESTDIR=" + stage.string()}, {}, 300000);
  ASSERT_EQ(links.status, 0) << links.all();

  for (const char* program : {"filter/rastertoquillory", "backend/quillory"}) {
    SCOPED_TRACE(program);
    const fs::path installed = prefix / "libexec" / "quillory" / program;
    ASSERT_TRUE(fs::exists(installed));
    // CUPS runs only programs that root alone may change.
    EXPECT_EQ(fs::status(installed).permissions(), fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::group_exec | fs::perms::others_read |
                                                       fs::perms::others_exec);
    const fs::path link = stage / fs::path(QY_CUPS_SERVERBIN).relative_path() / program;
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), installed);
    ProgramRun linked = RunProgram("/usr/bin/ldd", {installed.string()});
    EXPECT_EQ(linked.output.find("not found"), std::string::npos) << linked.output;
    std::error_code noFile;
    EXPECT_TRUE(fs::equivalent(LoadedFrom(linked.output, "libquillory-platform.so"),
                               prefix / "lib" / "libquillory-platform.so", noFile))
        << linked.output;
    // Started through the link, as CUPS starts it, it loads and runs.
    ProgramRun help = RunProgram(link.string(), {"--help"});
    EXPECT_EQ(help.status, 0) << help.errors;
    EXPECT_EQ(help.output.rfind("usage: ", 0), 0u) << help.output;
  }
}

} // namespace
