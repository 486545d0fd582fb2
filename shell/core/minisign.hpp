// Signatures in minisign's format, checked with libsodium: a public-key file
// (an untrusted comment and the key line) and a signature file (untrusted
// comment, signature line, trusted comment, global signature).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zir::shell {

struct MinisignPublicKey {
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 32> key{};
};

struct MinisignSignature {
  // "ED": the file's BLAKE2b-512 hash is signed; legacy "Ed": the file itself.
  bool prehashed = true;
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 64> signature{};
  std::string trustedComment;
  std::array<unsigned char, 64> globalSignature{};
};

// The key held by the Base64 text of a whole public-key file; none when the
// text is not that.
std::optional<MinisignPublicKey> parseMinisignPublicKey(std::string_view base64OfKeyFile);

// The parts of a signature file's text; none when it is malformed (a line
// missing, not Base64, of the wrong length, an unknown algorithm).
std::optional<MinisignSignature> parseMinisignSignature(std::string_view text);

// Whether `signature` was made by `key` over the whole content of the open
// file `fd` (read from its start) and over its trusted comment.
bool verifyMinisignFile(const MinisignPublicKey& key, const MinisignSignature& signature, int fd);

}  // namespace zir::shell
