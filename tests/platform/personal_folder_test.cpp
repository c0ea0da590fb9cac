// The personal folder: the desktop's documents folder when the device root
// is the default one, else "My Documents" in the device root.
#include "platform/paths.h"
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object (null unsets it).
class ScopedVariable {
public:
  // The old value is copied into a string, since a later setenv may invalidate what getenv
  // returned. The name is kept as a bare pointer and must outlive the object; the callers here
  // pass literals.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // An empty optional means the variable was not set before, which differs from set but empty, so
  // it is unset again.
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

class PersonalFolderTest : public ::testing::Test {
protected:
  // Members are initialised in the order they are declared, so home_ must stay ahead of
  // homeVariable_, which reads it. The process id keeps test processes running side by side out of
  // each other's folder.
  PersonalFolderTest()
      : home_(fs::temp_directory_path() / ("qy-home-" + std::to_string(getpid()))),
        homeVariable_("HOME", home_.c_str()), config_("XDG_CONFIG_HOME", nullptr),
        data_("XDG_DATA_HOME", nullptr), root_("QUILLORY_DEVICE_ROOT", nullptr) {
    fs::create_directories(home_);
  }
  // This body runs before the members are destroyed, so the folder goes while HOME still names it,
  // and the variables are restored after that.
  ~PersonalFolderTest() override { fs::remove_all(home_); }

  std::string Personal() const {
    char folder[4096];
    // A failed lookup becomes an empty string, which matches none of the expected folders.
    return qySpecialFolder(QY_FOLDER_PERSONAL, folder, sizeof folder) > 0 ? folder : "";
  }
  void UserDirs(const std::string& line) const {
    fs::create_directories(home_ / ".config");
    // Opening the stream truncates the file, so each call replaces the former entry. The temporary
    // stream closes at the end of the statement, which puts the text on disk before the next
    // lookup.
    std::ofstream(home_ / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n" << line << "\n";
  }
  std::string DeviceDocuments() const { return (home_ / ".local/share/quillory/My Documents").string(); }

  fs::path home_;
  ScopedVariable homeVariable_, config_, data_, root_;
};

TEST_F(PersonalFolderTest, TheDesktopDocumentsFolderWhenItExists) {
  EXPECT_EQ(Personal(), DeviceDocuments()); // no documents folder yet

  fs::create_directories(home_ / "Documents");
  EXPECT_EQ(Personal(), (home_ / "Documents").string());

  fs::create_directories(home_ / "Dokumente");
  UserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
  // Documents still exists here, so this shows that the configured entry comes before the plain
  // folder name.
  EXPECT_EQ(Personal(), (home_ / "Dokumente").string());

  fs::create_directories(home_ / "elsewhere");
  UserDirs("XDG_DOCUMENTS_DIR=\"" + (home_ / "elsewhere").string() + "/\"");
  // The entry was written with a slash at its end, and the answer must come back without it.
  EXPECT_EQ(Personal(), (home_ / "elsewhere").string());

  // A documents folder set to the home folder itself means "none".
  fs::remove(home_ / "Documents");
  UserDirs("XDG_DOCUMENTS_DIR=\"$HOME/\"");
  EXPECT_EQ(Personal(), DeviceDocuments());
}

TEST_F(PersonalFolderTest, TheSettingsAndAMovedDeviceRootComeFirst) {
  fs::create_directories(home_ / "Documents");
  ASSERT_EQ(qySetPlatformSetting("folders", "personal", (home_ / "papers").c_str()), 0);
  EXPECT_EQ(Personal(), (home_ / "papers").string());
  EXPECT_TRUE(fs::is_directory(home_ / "papers"));

  const fs::path device = home_ / "device";
  // This object is destroyed at the end of the test body, before the fixture's root_, so the two
  // restore the variable in nested order.
  ScopedVariable root("QUILLORY_DEVICE_ROOT", device.c_str());
  EXPECT_EQ(Personal(), (device / "My Documents").string());
}

} // namespace
