/*
 * Parses minisign key and signature files and checks a signature over an open file with
 * libsodium's Ed25519. Both parsers split text with linesOf, decode the Base64 lines and copy
 * fixed-size fields into the structs, refusing any length mismatch. verifyMinisignFile takes both
 * parsed structs: it matches key ids, verifies the file signature over either the file's
 * BLAKE2b-512 hash or its whole content, and only then checks the global signature over the file
 * signature and trusted comment.
 */
#include "core/minisign.hpp"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/base64.hpp"

namespace zir::shell {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kChunkBytes = std::size_t{1} << 16;

void initialiseSodium() {
  // Idempotent and safe to call from several threads.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

// The lines of a small text file; a final line break closes the last line,
// and a carriage return before a line break is dropped.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A last line without a break is kept, and a final break adds no empty line: "a\nb\n" gives
    // two lines, "a\n\nb" three.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

template <std::size_t N>
void copyBytes(std::array<unsigned char, N>& to, std::string_view from) {
  // Copies exactly N bytes; the callers' length checks guarantee `from` holds at least N.
  std::memcpy(to.data(), from.data(), N);
}

// Reads the whole file from its start, chunk by chunk; false on a read error.
template <typename Take>
bool readWhole(int fd, Take take) {
  std::vector<unsigned char> chunk(kChunkBytes);
  for (off_t offset = 0;;) {
    // pread reads at an explicit offset and leaves the descriptor's position alone, so the whole
    // file is read wherever the caller left it.
    const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), offset);
    if (got < 0) return false;
    if (got == 0) return true;
    take(chunk.data(), static_cast<std::size_t>(got));
    offset += got;
  }
}

}  // namespace

std::optional<MinisignPublicKey> parseMinisignPublicKey(std::string_view base64OfKeyFile) {
  const auto file = decodeBase64(base64OfKeyFile);
  if (!file) return std::nullopt;
  const auto lines = linesOf(*file);
  // Exactly two lines; the untrusted comment's text is never looked at.
  if (lines.size() != 2 || !startsWith(lines[0], kUntrusted)) return std::nullopt;
  const auto keyLine = decodeBase64(lines[1]);
  // The decoded key line is 42 bytes: the tag "Ed", an 8-byte key id and a 32-byte public key.
  if (!keyLine || keyLine->size() != 2 + 8 + 32 || keyLine->substr(0, 2) != "Ed")
    return std::nullopt;
  MinisignPublicKey key;
  copyBytes(key.keyId, std::string_view(*keyLine).substr(2, 8));
  copyBytes(key.key, std::string_view(*keyLine).substr(10, 32));
  return key;
}

std::optional<MinisignSignature> parseMinisignSignature(std::string_view text) {
  const auto lines = linesOf(text);
  // A trailing line break is fine since linesOf drops it, but any extra line refuses the file.
  if (lines.size() != 4 || !startsWith(lines[0], kUntrusted) || !startsWith(lines[2], kTrusted))
    return std::nullopt;
  const auto signatureLine = decodeBase64(lines[1]);
  const auto global = decodeBase64(lines[3]);
  // The signature line is 74 bytes (tag, 8-byte key id, 64-byte signature); the global signature
  // is 64 bytes alone.
  if (!signatureLine || signatureLine->size() != 2 + 8 + 64 || !global || global->size() != 64)
    return std::nullopt;
  MinisignSignature signature;
  const std::string_view algorithm = std::string_view(*signatureLine).substr(0, 2);
  if (algorithm == "ED") {
    signature.prehashed = true;
  } else if (algorithm == "Ed") {
    signature.prehashed = false;
  } else {
    return std::nullopt;
  }
  copyBytes(signature.keyId, std::string_view(*signatureLine).substr(2, 8));
  copyBytes(signature.signature, std::string_view(*signatureLine).substr(10, 64));
  // The text after its prefix is exactly what the global signature covers.
  signature.trustedComment = std::string(lines[2].substr(kTrusted.size()));
  copyBytes(signature.globalSignature, *global);
  return signature;
}

bool verifyMinisignFile(const MinisignPublicKey& key, const MinisignSignature& signature, int fd) {
  initialiseSodium();
  // A signature made with another key id is refused before any reading of the file.
  if (signature.keyId != key.keyId) return false;
  bool fileVerified = false;
  if (signature.prehashed) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    if (!readWhole(fd, [&](const unsigned char* bytes, std::size_t size) {
          crypto_generichash_update(&state, bytes, size);
        }))
      return false;
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash_final(&state, hash.data(), hash.size());
    fileVerified = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(),
                                               key.key.data()) == 0;
  } else {
    // Legacy signatures cover the raw content, so the whole file is held in memory.
    std::vector<unsigned char> content;
    if (!readWhole(fd, [&](const unsigned char* bytes, std::size_t size) {
          content.insert(content.end(), bytes, bytes + size);
        }))
      return false;
    fileVerified = crypto_sign_verify_detached(signature.signature.data(), content.data(),
                                               content.size(), key.key.data()) == 0;
  }
  if (!fileVerified) return false;
  // The global signature binds the trusted comment to this file signature.
  std::vector<unsigned char> signedTogether(signature.signature.begin(), signature.signature.end());
  signedTogether.insert(signedTogether.end(), signature.trustedComment.begin(),
                        signature.trustedComment.end());
  return crypto_sign_verify_detached(signature.globalSignature.data(), signedTogether.data(),
                                     signedTogether.size(), key.key.data()) == 0;
}

}  // namespace zir::shell
