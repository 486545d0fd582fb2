/*
 * Tests WritePermissions, which decides whether a path may be written: check returns nullopt to
 * allow or a message to refuse. SetUp builds a temporary tree with links that lead into and out of
 * the chosen folder. Folders are granted with allowFolder and single files with allowFile, then
 * many paths are probed through check. Other tests cover a granted folder that vanishes, storing
 * folders (not files) in a settings file read back by load, and damaged settings files.
 */
#include "core/write_permissions.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "temp_folder.hpp"

namespace zir::shell {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

class WritePermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The subfolder "sous" shows that only direct children of a chosen folder may be written, not
    // deeper ones.
    fs::create_directories(tmp / "choisi/sous");
    fs::create_directories(tmp / "autre");
    // Links inside the chosen folder that lead out of it.
    fs::create_directory_symlink(tmp / "autre", tmp / "choisi/vers-autre");
    writeFile(tmp / "autre/cible.json", "{}");
    fs::create_symlink(tmp / "autre/cible.json", tmp / "choisi/lien.json");
    // A dangling link, since "autre/absent.json" is never created.
    fs::create_symlink(tmp / "autre/absent.json", tmp / "choisi/lien-mort.json");
    // A link to the chosen folder from outside it.
    fs::create_directory_symlink(tmp / "choisi", tmp / "raccourci");
  }

  TempFolder tmp;
};

TEST_F(WritePermissionsTest, WritesOnlyDirectlyInsideAChosenFolderOrToAChosenFile) {
  WritePermissions permissions;
  ASSERT_EQ(permissions.allowFolder(tmp / "choisi"), std::nullopt);
  permissions.allowFile(tmp / "autre/enregistre.json");

  // Each path is written as given: ".." parts and a link to the chosen folder resolve into it,
  // while a link leading out of it is refused. The folder itself and a name that only extends a
  // granted file's name are also refused.
  const struct {
    std::string path;
    bool allowed;
  } cases[] = {
      {tmp / "choisi/genogramme-ana-roy-k3v9za.json", true},
      {tmp / "choisi/sous/../a.json", true},
      {tmp / "raccourci/a.json", true},
      // A link whose target does not exist is replaced where it stands.
      {tmp / "choisi/lien-mort.json", true},
      {tmp / "autre/enregistre.json", true},
      {tmp / "choisi/../autre/enregistre.json", true},
      {tmp / "autre/a.json", false},
      {tmp / "choisi/../autre/a.json", false},
      {tmp / "choisi/sous/a.json", false},
      {tmp / "choisi/vers-autre/a.json", false},
      {tmp / "choisi/lien.json", false},
      {tmp / "choisi/..", false},
      {tmp / "choisi/.", false},
      {tmp / "choisi/", false},
      {tmp / "choisi", false},
      {tmp / "autre/enregistre.json.tmp", false},
      {"/etc/passwd", false},
  };
  for (const auto& c : cases) {
    const auto answer = permissions.check(c.path);
    // On a mismatch the test prints the refusal text, or "allowed" when check gave none.
    EXPECT_EQ(!answer.has_value(), c.allowed) << c.path << ": " << answer.value_or("allowed");
    if (c.allowed || !answer) continue;
    // A refusal must quote the path exactly as passed, before any resolution.
    EXPECT_NE(answer->find("écriture refusée : « " + c.path + " »"), std::string::npos) << *answer;
  }
}

TEST_F(WritePermissionsTest, AFolderRemovedAnswersAsTheWriteWouldAndCountsAgainOnceBack) {
  WritePermissions permissions;
  permissions.allowFolder(tmp / "choisi");
  fs::remove_all(tmp / "choisi");
  // With the folder gone, check reports the same error text a real write would get (no such file),
  // not a refusal.
  EXPECT_EQ(permissions.check(tmp / "choisi/a.json"), std::string(std::strerror(ENOENT)));
  // Through the link that now leads nowhere: the same.
  EXPECT_EQ(permissions.check(tmp / "raccourci/a.json"), std::string(std::strerror(ENOENT)));
  fs::create_directory(tmp / "choisi");
  // The grant stays in place while the folder is absent, so it applies again once the folder is
  // back.
  EXPECT_EQ(permissions.check(tmp / "choisi/a.json"), std::nullopt);
}

TEST_F(WritePermissionsTest, RemembersChosenFoldersAcrossRunsButNotSavedFiles) {
  const std::string store = tmp / "config/ziridarivo/dossiers-ecriture.json";
  {
    WritePermissions first(store);
    first.load();
    EXPECT_TRUE(first.folders().empty());
    ASSERT_EQ(first.allowFolder(tmp / "choisi"), std::nullopt);
    ASSERT_EQ(first.allowFolder(tmp / "choisi"), std::nullopt);
    first.allowFile(tmp / "autre/enregistre.json");
  }
  struct stat st {};
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  // The settings file is readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  WritePermissions second(store);
  second.load();
  EXPECT_EQ(second.folders(), std::vector<std::string>{tmp / "choisi"});
  EXPECT_EQ(second.check(tmp / "choisi/a.json"), std::nullopt);
  // A granted file is not stored, so a new instance refuses it.
  EXPECT_NE(second.check(tmp / "autre/enregistre.json"), std::nullopt);
}

TEST_F(WritePermissionsTest, ADamagedSettingsFileGivesNoFolder) {
  const std::string store = tmp / "dossiers-ecriture.json";
  // Empty, truncated, wrong top-level type, wrong field type, and a list whose entries are
  // non-strings, relative or empty: none of them may yield a folder.
  const std::string damaged[] = {
      "",
      "{",
      "[]",
      R"({"dossiersEcriture":"/tmp"})",
      R"({"dossiersEcriture":[1,null,"relatif","",{"a":1}]})",
  };
  for (const auto& text : damaged) {
    writeFile(store, text);
    WritePermissions permissions(store);
    permissions.load();
    EXPECT_TRUE(permissions.folders().empty()) << text;
  }
  // The next choice writes a sound file over it.
  WritePermissions permissions(store);
  permissions.load();
  ASSERT_EQ(permissions.allowFolder(tmp / "choisi"), std::nullopt);
  // allowFolder writes the settings file straight away, replacing the damaged text.
  EXPECT_NE(readFile(store).find("choisi"), std::string::npos);
  WritePermissions again(store);
  again.load();
  EXPECT_EQ(again.folders().size(), 1u);
}

}  // namespace
}  // namespace zir::shell
