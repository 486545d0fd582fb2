// One HTTPS download with libcurl: HTTPS only, redirects only to HTTPS, a
// size cap, timeouts against a server that stalls, and a way to cancel.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zir::shell {

struct FetchOptions {
  // Certificates to trust instead of the system's store; empty: the system's.
  std::string caFile;
  // A body larger than this, announced or received, is refused.
  std::size_t maxBytes = 0;
  // The refusal's key for a body too large or cut short.
  std::string_view badBodyKey;
  // Whether the whole transfer has a time limit (a small document) or only
  // a stall limit (a large package on a slow line).
  bool wholeTimeLimit = true;
  const std::atomic<bool>* cancel = nullptr;
};

// Fetches `url` and hands the body to `sink` chunk by chunk (`sink` answers
// false when it cannot keep a chunk, giving `maj.err.installation` with the
// system's text in errno). Gives the final status code. Throws UpdateError:
// `maj.err.reseau` for anything the connection does (unreachable, TLS,
// a redirect to another scheme), `badBodyKey` for a body too large or cut
// short.
long fetchHttps(const std::string& url, const FetchOptions& options,
                const std::function<bool(const char* bytes, std::size_t size)>& sink);

}  // namespace zir::shell
