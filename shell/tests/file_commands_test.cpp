/*
 * Tests the shell's file helpers, pathExists, writeTextFile and joinPath, against a real temporary
 * folder. Each test builds its own TempFolder, sets up files, folders, links and permission bits,
 * and then checks both the returned value and what is left on disk. writeTextFile must return
 * std::nullopt on success and the system's strerror text on failure, and it must never leave a
 * half-written target or a stray temporary beside it. Permission cases go through asUnprivileged
 * so they still hold when the suite runs as root.
 */
#include "core/file_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>

#include "temp_folder.hpp"

namespace zir::shell {
namespace {

using testing::asUnprivileged;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Failures are compared as the strerror text of an errno value, because that is the form
// writeTextFile returns.
std::string systemText(int error) { return std::strerror(error); }

// Lists only the direct entries of the folder. Sorting them lets a comparison with an expected
// list ignore the order directory_iterator yields.
std::vector<std::string> folderEntries(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// pathExists is true for files and folders alike. It is false for a missing entry, for a path that
// runs through a regular file, and for a symlink whose target is gone, so links are followed
// rather than inspected.
TEST(PathExists, AnswersWhetherTheMetadataIsReadable) {
  TempFolder tmp;
  writeFile(tmp / "notes.json", "{}");
  std::filesystem::create_directory(tmp / "dossier");
  std::filesystem::create_symlink(tmp / "gone", tmp / "dangling");
  const struct {
    std::string path;
    bool expected;
  } cases[] = {
      {tmp / "dossier", true},
      {tmp / "notes.json", true},
      {tmp / "absent.json", false},
      {tmp / "notes.json/inside", false},  // a file is not a folder: ENOTDIR
      {tmp / "dangling", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pathExists(c.path), c.expected) << c.path;
}

TEST(PathExists, IsFalseInsideAFolderThatCannotBeSearched) {
  TempFolder tmp;
  std::filesystem::create_directory(tmp / "ferme");
  writeFile(tmp / "ferme/notes.json", "{}");
  // perms::none removes search permission, so an unprivileged process can still stat the folder
  // through its parent but cannot look up any name inside it.
  std::filesystem::permissions(tmp / "ferme", std::filesystem::perms::none);
  // Both answers travel as one string because asUnprivileged may run the probe in a forked child
  // that can only hand back text.
  const std::string answer = asUnprivileged([&] {
    return std::string(pathExists(tmp / "ferme/notes.json") ? "true" : "false") + " " +
           (pathExists(tmp / "ferme") ? "true" : "false");
  });
  // The folder itself is seen; what it holds is not.
  EXPECT_EQ(answer, "false true");
}

// Covers a new file and a short text over a 5000-byte file, where no old tail may remain. It also
// covers empty text over existing content, and multi-byte UTF-8, which must come back byte for
// byte.
TEST(WriteTextFile, MakesTheTextTheWholeContent) {
  TempFolder tmp;
  const struct {
    std::string name;
    std::optional<std::string> before;
    std::string content;
  } cases[] = {
      {"new.json", std::nullopt, "{\"a\":1}"},
      {"longer-before.json", std::string(5000, 'x'), "court"},
      {"emptied.json", "ancien contenu", ""},
      {"unicode.json", std::nullopt, "Élodie — 家族 🙂\n"},
  };
  for (const auto& c : cases) {
    if (c.before) writeFile(tmp / c.name, *c.before);
    EXPECT_EQ(writeTextFile(tmp / c.name, c.content), std::nullopt) << c.name;
    EXPECT_EQ(readFile(tmp / c.name), c.content) << c.name;
  }
  // Only the targets: no temporary file is left next to them.
  EXPECT_EQ(folderEntries(tmp), (std::vector<std::string>{"emptied.json", "longer-before.json",
                                                          "new.json", "unicode.json"}));
}

TEST(WriteTextFile, CreatesPrivateFilesAndKeepsTheReplacedFilesPermissionsAndLinks) {
  TempFolder tmp;
  // Whatever the process's mask allows, a new file stays the user's own.
  const mode_t previousMask = ::umask(0);
  writeFile(tmp / "shared.json", "old");
  std::filesystem::permissions(tmp / "shared.json", std::filesystem::perms(0644));
  // Writing through link.json must change shared.json and keep its 0644 mode rather than giving
  // the link's target a fresh private mode.
  std::filesystem::create_symlink(tmp / "shared.json", tmp / "link.json");
  const struct {
    std::string written;
    std::string target;
    std::filesystem::perms expected;
  } cases[] = {
      {"new.json", "new.json", std::filesystem::perms(0600)},
      {"link.json", "shared.json", std::filesystem::perms(0644)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writeTextFile(tmp / c.written, "new"), std::nullopt) << c.written;
    EXPECT_EQ(readFile(tmp / c.target), "new") << c.written;
    EXPECT_EQ(std::filesystem::status(tmp / c.target).permissions(), c.expected) << c.written;
  }
  ::umask(previousMask);
  // Checked after the writes: replacing the content must not have turned the link into a regular
  // file.
  EXPECT_TRUE(std::filesystem::is_symlink(tmp / "link.json"));
}

// Each case fails before anything is written: a missing parent gives ENOENT, a regular file used
// as a parent gives ENOTDIR, and a folder as the target gives EISDIR.
TEST(WriteTextFile, FailsWithTheSystemsMessageAndWritesNothing) {
  TempFolder tmp;
  writeFile(tmp / "file.json", "keep");
  std::filesystem::create_directory(tmp / "folder.json");
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {tmp / "missing/out.json", ENOENT},
      {tmp / "file.json/out.json", ENOTDIR},
      {tmp / "folder.json", EISDIR},
  };
  for (const auto& c : cases) EXPECT_EQ(writeTextFile(c.path, "x"), systemText(c.error)) << c.path;
  EXPECT_EQ(readFile(tmp / "file.json"), "keep");
  // No temporary from the failed attempts remains, only the two entries made above.
  EXPECT_EQ(folderEntries(tmp), (std::vector<std::string>{"file.json", "folder.json"}));
}

TEST(WriteTextFile, LeavesTheOldFileWholeWhenTheWriteStopsPartWay) {
  TempFolder tmp;
  const std::string old = "{\"version\":1,\"patients\":[\"" + std::string(3000, 'a') + "\"]}";
  writeFile(tmp / "backup.json", old);

  // A file-size limit makes the kernel refuse the write after the first 4 KiB,
  // as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ makes the over-limit write fail with EFBIG instead of the signal ending the
  // test process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit is unchanged, so restoring the saved values
  // afterwards is permitted.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = writeTextFile(tmp / "backup.json", std::string(100000, 'b'));
  // The limit and handler are restored right after the call and before any check, so later tests
  // do not run under them.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(result, systemText(EFBIG));
  // The original content, about 3 KB and so under the 4096-byte limit, survives whole, and no
  // partial temporary is left.
  EXPECT_EQ(readFile(tmp / "backup.json"), old);
  EXPECT_EQ(folderEntries(tmp), std::vector<std::string>{"backup.json"});
}

TEST(WriteTextFile, LeavesTheOldFileWholeInAFolderItCannotWrite) {
  TempFolder tmp;
  writeFile(tmp / "backup.json", "old");
  // A 0555 folder forbids creating or renaming entries in it for anyone but root.
  std::filesystem::permissions(tmp.path(), std::filesystem::perms(0555));
  const std::string answer =
      asUnprivileged([&] { return writeTextFile(tmp / "backup.json", "new").value_or("ok"); });
  EXPECT_EQ(answer, systemText(EACCES));
  EXPECT_EQ(readFile(tmp / "backup.json"), "old");
}

// The folder is open to all (0777) but the file is 0444. The write must still be refused with
// EACCES rather than done by putting a new file in its place.
TEST(WriteTextFile, RefusesAFileTheUserMayNotWriteEvenInAWritableFolder) {
  TempFolder tmp;
  writeFile(tmp / "lecture-seule.json", "old");
  std::filesystem::permissions(tmp / "lecture-seule.json", std::filesystem::perms(0444));
  std::filesystem::permissions(tmp.path(), std::filesystem::perms(0777));
  const std::string answer = asUnprivileged(
      [&] { return writeTextFile(tmp / "lecture-seule.json", "new").value_or("ok"); });
  EXPECT_EQ(answer, systemText(EACCES));
  EXPECT_EQ(readFile(tmp / "lecture-seule.json"), "old");
}

// A trailing slash on the folder is not doubled, and the root folder gives a single leading slash.
TEST(JoinPath, AddsOneSeparator) {
  EXPECT_EQ(joinPath("/home/ana/Sauvegardes", "dossier.json"),
            "/home/ana/Sauvegardes/dossier.json");
  EXPECT_EQ(joinPath("/home/ana/Sauvegardes/", "dossier.json"),
            "/home/ana/Sauvegardes/dossier.json");
  EXPECT_EQ(joinPath("/", "dossier.json"), "/dossier.json");
}

}  // namespace
}  // namespace zir::shell
