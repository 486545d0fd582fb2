/*
 * Tests the updater: semantic-version ordering, manifest reading, the signed-version check,
 * minisign keys and signatures, replacing the executable in place, and the UpdateTasks queue that
 * answers on the window's thread. Refusals are UpdateError messages made of a key such as
 * maj.err.manifeste, sometimes followed by a detail, and refusalOf turns them into strings for
 * comparison. MinisignTest makes real key pairs and signatures with the minisign tool in a
 * TempFolder, then alters single lines of the signature text to show that each change is rejected.
 * PostedTasks plays the window's event loop, so the test decides when a posted answer runs.
 */
#include "core/updater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>

#include "core/base64.hpp"
#include "core/minisign.hpp"
#include "core/semver.hpp"
#include "core/update_tasks.hpp"
#include "temp_folder.hpp"

namespace zir::shell {
namespace {

using nlohmann::json;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Standard base64 with '=' padding, 4 characters per 3-byte group. For example, the single byte
// 'M' (0x4D) gives the group 0x4D0000 and the indices 19 and 16, then two '=', producing "TQ==".
std::string encodeBase64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    // Casting to unsigned char keeps bytes above 0x7F from sign-extending into the upper bits of
    // the group.
    std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    if (at + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (at + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 2]);
    // The number of real bytes in this group, 1 to 3, decides how many '=' pad the output.
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += count > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += count > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

// The message an UpdateError carries, or "" when `work` does not throw one.
std::string refusalOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const UpdateError& error) {
    return error.what();
  }
  return "";
}

TEST(SemanticVersion, OrdersReleasesAndPreReleases) {
  // Each version comes strictly before the next one.
  const char* ascending[] = {"0.9.9",         "0.11.0",         "0.11.1",
                             "0.12.0-alpha",  "0.12.0-alpha.1", "0.12.0-alpha.beta",
                             "0.12.0-beta.2", "0.12.0-beta.11", "0.12.0-rc.1",
                             "0.12.0",        "1.0.0",          "1.10.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto lower = parseSemanticVersion(ascending[i]);
    const auto higher = parseSemanticVersion(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i] << " / " << ascending[i + 1];
    EXPECT_LT(compareSemanticVersions(*lower, *higher), 0)
        << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compareSemanticVersions(*higher, *lower), 0)
        << ascending[i + 1] << " > " << ascending[i];
  }
  // Build metadata does not order.
  EXPECT_EQ(compareSemanticVersions(*parseSemanticVersion("0.12.0+linux.7"),
                                    *parseSemanticVersion("0.12.0")),
            0);
  // Rejected inputs: missing or extra components, a leading v, leading zeros in numbers or numeric
  // pre-release parts, empty identifiers, stray spaces, a minus sign, and a 20-digit component.
  for (const char* malformed :
       {"", "0.12", "0.12.0.1", "v0.12.0", "0.012.0", "0.12.0-", "0.12.0-01", "0.12.0-a..b",
        "0.12.0+", "0.12.x", " 0.12.0", "0.12.0 ", "-1.0.0", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parseSemanticVersion(malformed)) << '"' << malformed << '"';
  }
}

// Has an entry for linux-x86_64 and one for another platform. The signature strings are only
// carried through into the result.
json manifestFor(const std::string& version) {
  return {{"version", version},
          {"notes", "Corrections."},
          {"pub_date", "2026-12-01T10:00:00Z"},
          {"platforms",
           {{"linux-x86_64",
             {{"url", "https://exemple.test/ziridarivo-" + version + "-linux-x86_64"},
              {"signature", "sig"}}},
            {"darwin-x86_64", {{"url", "https://exemple.test/mac"}, {"signature", "autre"}}}}}};
}

TEST(UpdateManifest, OffersOnlyAHigherVersionForThisTarget) {
  const auto update = readManifest(manifestFor("0.12.0").dump(), "0.11.1");
  ASSERT_TRUE(update);
  EXPECT_EQ(update->version, "0.12.0");
  EXPECT_EQ(update->currentVersion, "0.11.1");
  EXPECT_EQ(update->date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(update->body, "Corrections.");
  EXPECT_EQ(update->url, "https://exemple.test/ziridarivo-0.12.0-linux-x86_64");
  EXPECT_EQ(update->signature, "sig");
  EXPECT_EQ(update->manifest, manifestFor("0.12.0"));

  // A manifest version equal to, lower than, or a pre-release of the running version yields no
  // update rather than a refusal.
  EXPECT_FALSE(readManifest(manifestFor("0.11.1").dump(), "0.11.1"));
  EXPECT_FALSE(readManifest(manifestFor("0.11.0").dump(), "0.11.1"));
  EXPECT_FALSE(readManifest(manifestFor("0.12.0-rc.1").dump(), "0.12.0"));
  // No entry for this target matters only when there is something to install.
  json elsewhere = manifestFor("0.11.1");
  elsewhere["platforms"].erase("linux-x86_64");
  EXPECT_FALSE(readManifest(elsewhere.dump(), "0.11.1"));
}

TEST(UpdateManifest, RefusesWhatCannotBeRead) {
  const std::function<void(json&)> breakages[] = {
      [](json& m) { m.erase("version"); },
      [](json& m) { m["version"] = 12; },
      [](json& m) { m["version"] = "v0.12.0"; },
      [](json& m) { m["version"] = "0.12"; },
      [](json& m) { m.erase("notes"); },
      [](json& m) { m["notes"] = nullptr; },
      [](json& m) { m.erase("pub_date"); },
      [](json& m) { m.erase("platforms"); },
      [](json& m) { m["platforms"] = json::array(); },
      [](json& m) { m["platforms"]["linux-x86_64"] = "https://exemple.test/paquet"; },
      [](json& m) { m["platforms"]["linux-x86_64"].erase("url"); },
      [](json& m) { m["platforms"]["linux-x86_64"]["signature"] = json::array(); },
  };
  for (const auto& breakManifest : breakages) {
    json manifest = manifestFor("0.12.0");
    breakManifest(manifest);
    const std::string refusal = refusalOf([&] { readManifest(manifest.dump(), "0.11.1"); });
    // rfind with position 0 tests only for a prefix, since some refusals append detail after the
    // key.
    EXPECT_EQ(refusal.rfind("maj.err.manifeste", 0), 0u) << manifest.dump() << " gave " << refusal;
  }
  // Text that is not a complete JSON object gives exactly the bare key.
  for (const char* text : {"", "not json", "[]", "\"0.12.0\"", R"({"version":"0.12.0")"}) {
    EXPECT_EQ(refusalOf([&] { readManifest(text, "0.11.1"); }), "maj.err.manifeste") << text;
  }
  json elsewhere = manifestFor("0.12.0");
  elsewhere["platforms"].erase("linux-x86_64");
  // A higher version with no entry for this target is refused and names the target. The
  // equal-version case above reports nothing instead.
  EXPECT_EQ(refusalOf([&] { readManifest(elsewhere.dump(), "0.11.1"); }),
            "maj.err.cible linux-x86_64");
}

TEST(UpdateManifest, TheSignedVersionMustBeTheManifestsAndHigher) {
  // The trusted comment must hold version= with exactly the manifest's version, optionally
  // followed by a tab and more fields. The refusal echoes the signed value, even with a trailing
  // space, and is the bare key when no version= field exists.
  const struct {
    const char* comment;
    const char* refusal;
  } cases[] = {
      {"version=0.12.0", ""},
      {"version=0.12.0\tfile:ziridarivo-0.12.0-linux-x86_64", ""},
      {"version=0.12.1", "maj.err.version 0.12.1"},
      {"version=0.12.0 ", "maj.err.version 0.12.0 "},
      {"version=0.12.0-rc.1", "maj.err.version 0.12.0-rc.1"},
      {"timestamp:1765000000\tfile:ziridarivo", "maj.err.version"},
      {"", "maj.err.version"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusalOf([&] { checkSignedVersion(c.comment, "0.12.0", "0.11.1"); }), c.refusal)
        << c.comment;
  }
  // A package signed for an older version is not installed, even when the
  // manifest says so.
  EXPECT_EQ(refusalOf([] { checkSignedVersion("version=0.10.0", "0.10.0", "0.11.1"); }),
            "maj.err.version 0.10.0");
  // The signed version must also be strictly above the running one, so equal is refused too.
  EXPECT_EQ(refusalOf([] { checkSignedVersion("version=0.11.1", "0.11.1", "0.11.1"); }),
            "maj.err.version 0.11.1");
}

// Key pairs and signatures made by the real minisign tool.
class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeKey("cle");
    makeKey("autre");
    writeFile(package, "#!/bin/sh\necho nouvelle version\n");
  }
  void makeKey(const std::string& name) {
    // -W makes a key without a password, so signing needs no input.
    const std::string command = "minisign -G -W -p " + tmp / (name + ".pub") + " -s " +
                                tmp / (name + ".key") + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // The signature file's text for `package`, made with `key`.
  std::string sign(const std::string& key, const std::string& comment, bool legacy = false) {
    // -l makes a legacy signature over the raw file rather than its hash, and -t sets the trusted
    // comment. minisign writes the result to the package name plus .minisig.
    const std::string command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
                                tmp / (key + ".key") + " -m " + package + " -t '" + comment +
                                "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readFile(package + ".minisig");
  }
  MinisignPublicKey publicKey(const std::string& name) {
    // The whole .pub file is passed base64-encoded, the same form as
    // productConfig().updater.publicKey. A failed parse yields an empty key, so the test also
    // fails at verification.
    const auto key = parseMinisignPublicKey(encodeBase64(readFile(tmp / (name + ".pub"))));
    EXPECT_TRUE(key) << name;
    return key.value_or(MinisignPublicKey{});
  }
  bool verifies(const MinisignPublicKey& key, const std::string& signatureText) {
    const auto signature = parseMinisignSignature(signatureText);
    if (!signature) return false;
    // verifyMinisignFile reads the package through an open file descriptor.
    const int fd = ::open(package.c_str(), O_RDONLY | O_CLOEXEC);
    const bool verified = verifyMinisignFile(key, *signature, fd);
    ::close(fd);
    return verified;
  }
  static std::string replaceLine(const std::string& text, std::size_t index,
                                 const std::string& line) {
    std::istringstream in(text);
    std::string out;
    std::string current;
    for (std::size_t i = 0; std::getline(in, current); ++i)
      out += (i == index ? line : current) + "\n";
    return out;
  }
  // Gives the line at a zero-based index, or the last line read when the text is shorter.
  static std::string lineOf(const std::string& text, std::size_t index) {
    std::istringstream in(text);
    std::string current;
    for (std::size_t i = 0; std::getline(in, current) && i < index; ++i) {
    }
    return current;
  }

  TempFolder tmp;
  std::string package = tmp / "ziridarivo-0.12.0-linux-x86_64";
};

TEST_F(MinisignTest, VerifiesOnlyTheSignersPackageAndTrustedComment) {
  const MinisignPublicKey key = publicKey("cle");
  const std::string good = sign("cle", "version=0.12.0");
  const auto parsed = parseMinisignSignature(good);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->prehashed);
  EXPECT_EQ(parsed->trustedComment, "version=0.12.0");
  EXPECT_TRUE(verifies(key, good));

  const std::string legacy = sign("cle", "version=0.12.0", /*legacy=*/true);
  ASSERT_TRUE(parseMinisignSignature(legacy));
  EXPECT_FALSE(parseMinisignSignature(legacy)->prehashed);
  EXPECT_TRUE(verifies(key, legacy));

  const std::string byOther = sign("autre", "version=0.12.0");
  EXPECT_FALSE(verifies(key, byOther));
  // Another key's signature carrying this key's id.
  std::string line = *decodeBase64(lineOf(byOther, 1));
  // In the decoded signature, bytes 0-1 hold the algorithm and bytes 2-9 the key id. Copying this
  // key's id over the other signer's makes the ids match, so the rejection must come from the
  // signature itself.
  line.replace(2, 8, reinterpret_cast<const char*>(key.keyId.data()), 8);
  EXPECT_FALSE(verifies(key, replaceLine(byOther, 1, encodeBase64(line))));

  // A changed trusted comment must fail even though the signature over the file is untouched.
  EXPECT_FALSE(verifies(key, replaceLine(good, 2, "trusted comment: version=0.13.0")));

  // One appended byte must fail both the prehashed and legacy forms. Restoring the content makes
  // the signature good again, which shows the failures came from the change.
  const std::string signedContent = readFile(package);
  writeFile(package, signedContent + "\n");
  EXPECT_FALSE(verifies(key, good));
  EXPECT_FALSE(verifies(key, legacy));
  writeFile(package, signedContent);
  EXPECT_TRUE(verifies(key, good));
}

TEST_F(MinisignTest, RefusesMalformedSignatureTextAndKeys) {
  const std::string good = sign("cle", "version=0.12.0");
  std::string unknownAlgorithm = *decodeBase64(lineOf(good, 1));
  unknownAlgorithm.replace(0, 2, "EE");
  // In order: bad base64, a truncated signature, an unknown algorithm, a short global signature, a
  // trusted comment without its prefix, a first line that is not a comment, text stopping after
  // two lines, and empty text.
  const std::string malformed[] = {
      replaceLine(good, 1, "pas du base64 !"),
      replaceLine(good, 1, lineOf(good, 1).substr(4)),
      replaceLine(good, 1, encodeBase64(unknownAlgorithm)),
      replaceLine(good, 3, "AAAA"),
      replaceLine(good, 2, "version=0.12.0"),
      replaceLine(good, 0, "commentaire"),
      lineOf(good, 0) + "\n" + lineOf(good, 1) + "\n",
      "",
  };
  for (const std::string& text : malformed) EXPECT_FALSE(parseMinisignSignature(text)) << text;

  const std::string keyFile = readFile(tmp / "cle.pub");
  // Only the whole .pub file, base64-encoded, is accepted. The raw file, its bare key line and the
  // secret key file are all refused.
  EXPECT_TRUE(parseMinisignPublicKey(encodeBase64(keyFile)));
  EXPECT_FALSE(parseMinisignPublicKey(keyFile));
  EXPECT_FALSE(parseMinisignPublicKey(encodeBase64(lineOf(keyFile, 1))));
  EXPECT_FALSE(parseMinisignPublicKey(encodeBase64(readFile(tmp / "cle.key"))));
  // The product's own key, as the build compiles it in.
  EXPECT_TRUE(parseMinisignPublicKey(productConfig().updater.publicKey));
}

TEST(InstallInPlace, ReplacesTheExecutableWholeAndLeavesNothingElse) {
  TempFolder tmp;
  const std::string executable = tmp / "ziridarivo";
  writeFile(executable, "ancienne version");
  ::chmod(executable.c_str(), 0700);
  {
    ReplacementFile replacement(executable);
    // The replacement is written in the same folder as the executable, and only commit puts it in
    // place.
    EXPECT_EQ(std::filesystem::path(replacement.path()).parent_path(), tmp.path());
    ASSERT_TRUE(replacement.append("nouvelle ", 9));
    ASSERT_TRUE(replacement.append("version", 7));
    replacement.commit();
  }
  EXPECT_EQ(readFile(executable), "nouvelle version");
  struct stat info {};
  ASSERT_EQ(::stat(executable.c_str(), &info), 0);
  // The installed file is 0755 although the old one was 0700.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  // Exactly one entry remains, so no temporary is left beside the executable.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);

  // Dropped before it is put in place: the old file stays, nothing is left.
  {
    ReplacementFile abandoned(executable);
    ASSERT_TRUE(abandoned.append("coupé", 6));
  }
  EXPECT_EQ(readFile(executable), "nouvelle version");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

TEST(InstallInPlace, AFolderTheUserCannotWriteIsRefusedAndLeftIntact) {
  TempFolder tmp;
  const std::string executable = tmp / "ziridarivo";
  writeFile(executable, "installée par le système");
  ::chmod(executable.c_str(), 0755);
  // The test's own user can replace the file, while the unprivileged probe faces a 0755 file in a
  // 0755 folder.
  EXPECT_TRUE(canReplace(executable));
  const std::string answer = testing::asUnprivileged([&] {
    std::string seen = canReplace(executable) ? "remplaçable" : "non inscriptible";
    // The throw may come from building the ReplacementFile or from commit, and refusalOf catches
    // either.
    seen += " / " + refusalOf([&] { ReplacementFile(executable).commit(); });
    return seen;
  });
  EXPECT_EQ(answer.rfind("non inscriptible / maj.err.installation ", 0), 0u) << answer;
  EXPECT_EQ(readFile(executable), "installée par le système");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

// The window's thread, played by the test: posted answers wait until run.
struct PostedTasks {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::function<void()>> tasks;

  // The returned function queues each task under the mutex instead of running it, so answers sent
  // this way wait until runNext.
  UpdateTasks::Post post() {
    return [this](std::function<void()> task) {
      const std::lock_guard lock(mutex);
      tasks.push_back(std::move(task));
      arrived.notify_one();
    };
  }
  // Waits up to 30 seconds for a task, then runs it with the mutex released, so a task that posts
  // again does not deadlock.
  void runNext() {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return !tasks.empty(); }));
    auto task = std::move(tasks.front());
    tasks.pop_front();
    lock.unlock();
    task();
  }
};

TEST(UpdateTasks, AnswersOnTheWindowsThreadOneTaskAtATime) {
  PostedTasks window;
  // Nothing listens there: the check fails at once without leaving the machine.
  const UpdaterConfig unreachable{"https://127.0.0.1:1/manifeste.json",
                                  productConfig().updater.publicKey, ""};
  UpdateTasks updates(unreachable, "0.11.1", "/nonexistent/ziridarivo", window.post());
  std::vector<std::pair<bool, std::string>> answers;
  auto collect = [&](bool ok, std::string text) { answers.emplace_back(ok, std::move(text)); };

  updates.check(collect);
  updates.check(collect);
  updates.downloadAndInstall("0.12.0", collect);
  // Calls made while the first check runs are answered at once with maj.err.occupe, without going
  // through the window queue.
  ASSERT_EQ(answers.size(), 2u) << "refused while the first check runs";
  EXPECT_FALSE(answers[0].first);
  EXPECT_EQ(answers[0].second, answers[1].second);
  EXPECT_EQ(answers[0].second, "maj.err.occupe");
  // Running the posted answer delivers the first check's network failure, which begins with
  // maj.err.reseau.
  window.runNext();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_FALSE(answers[2].first);
  EXPECT_EQ(answers[2].second.rfind("maj.err.reseau ", 0), 0u) << answers[2].second;

  // Nothing was found: there is nothing to install.
  updates.downloadAndInstall("0.12.0", collect);
  // The size is already 4 with no runNext, so this refusal also comes back directly rather than
  // through the queue.
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[3], std::make_pair(false, std::string("maj.err.aucuneMiseAJour")));
}

}  // namespace
}  // namespace zir::shell
