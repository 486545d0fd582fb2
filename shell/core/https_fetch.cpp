/*
 * Runs one libcurl transfer restricted to HTTPS, passing each body chunk through onBody to the
 * caller's sink while onProgress polls the cancel flag. A Transfer record shared by both callbacks
 * counts received bytes and records why a chunk was refused. After the transfer, fetchHttps turns
 * those flags and libcurl's result into an UpdateError, checking size first, then the sink, then
 * other failures, and otherwise returns the status code.
 */
#include "core/https_fetch.hpp"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/update_error.hpp"

namespace zir::shell {

namespace {

constexpr long kConnectTimeoutSeconds = 20;
// A transfer slower than one byte a second for this long has stalled.
constexpr long kStallSeconds = 30;
constexpr long kWholeTimeLimitSeconds = 60;
constexpr long kMaxRedirects = 5;

struct Transfer {
  const FetchOptions* options;
  const std::function<bool(const char*, std::size_t)>* sink;
  std::size_t received = 0;
  bool tooLarge = false;
  int sinkErrno = 0;
};

std::size_t onBody(char* bytes, std::size_t size, std::size_t count, void* data) {
  auto* transfer = static_cast<Transfer*>(data);
  const std::size_t length = size * count;
  // A body sent without a length is capped here.
  if (length > transfer->options->maxBytes - transfer->received) {
    transfer->tooLarge = true;
    return 0;
  }
  // Cleared so that a sink failing without setting errno gives EIO, not a stale error.
  errno = 0;
  if (!(*transfer->sink)(bytes, length)) {
    transfer->sinkErrno = errno != 0 ? errno : EIO;
    return 0;
  }
  transfer->received += length;
  return length;
}

// A non-zero return aborts the transfer, which then surfaces as maj.err.reseau.
int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* transfer = static_cast<Transfer*>(data);
  const auto* cancel = transfer->options->cancel;
  return cancel && cancel->load() ? 1 : 0;
}

// call_once runs the global setup once even when several threads fetch at the same time.
void initialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

long fetchHttps(const std::string& url, const FetchOptions& options,
                const std::function<bool(const char*, std::size_t)>& sink) {
  initialiseCurl();
  const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw UpdateError("maj.err.reseau", "libcurl cannot start a transfer");
  CURL* handle = curl.get();
  Transfer transfer{&options, &sink};
  char errorText[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  if (options.wholeTimeLimit) curl_easy_setopt(handle, CURLOPT_TIMEOUT, kWholeTimeLimitSeconds);
  // Lets libcurl refuse an announced length above the cap before the body arrives.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
  if (!options.caFile.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

  const CURLcode result = curl_easy_perform(handle);
  // Checked before result because a refusal in onBody also ends libcurl with an error; a partial
  // file is a body shorter than announced.
  if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED || result == CURLE_PARTIAL_FILE)
    throw UpdateError(options.badBodyKey);
  if (transfer.sinkErrno != 0)
    throw UpdateError("maj.err.installation", std::strerror(transfer.sinkErrno));
  if (result != CURLE_OK) {
    throw UpdateError("maj.err.reseau",
                      errorText[0] != '\0' ? errorText : curl_easy_strerror(result));
  }
  // The last response's status after redirects; an error status is returned, not thrown.
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace zir::shell
