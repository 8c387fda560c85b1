/*
 * Posts one JSON body and hands back a status and body, or a failure in words, through libcurl
 * opened at run time. Load has to come first: it opens the library, fills a table of function
 * pointers, does libcurl's global set-up and moves the table into the object whose Post calls
 * through it. Each Post makes and frees a handle of its own, so concurrent calls share nothing but
 * that table. Without KORVAND_HAVE_CURL the same class is built around an empty table, and Load
 * returns nullptr with the reason.
 */
#include "app/board/board_http.h"

#ifdef KORVAND_HAVE_CURL
#include <curl/curl.h>

#include "hosts/runtime_library/runtime_library.h"
#endif

namespace korvand::board_client {

namespace {
constexpr std::size_t kLargestReply = 64 * 1024;
}  // namespace

#ifdef KORVAND_HAVE_CURL

// decltype takes each exact signature from curl's header without using the function, so these
// members do not make the program link against libcurl.
struct BoardHttp::Api {
  std::unique_ptr<hosts::RuntimeLibrary> library;
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

namespace {

// libcurl may call this several times for one reply, so the limit is on the sum. A return that
// differs from the bytes offered makes easy_perform fail, and Post then reports status 0 with no
// body.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const size_t bytes = size * count;
  if (body->size() + bytes > kLargestReply)
    return 0;  // ends the transfer: no board answers at such length
  body->append(data, bytes);
  return bytes;
}

}  // namespace

std::shared_ptr<BoardHttp> BoardHttp::Load(std::string& why) {
  constexpr char kName[] = "libcurl.so.4";
  auto api = std::make_unique<Api>();
  api->library = hosts::RuntimeLibrary::Open(kName, why);
  if (api->library == nullptr) {
    why = "boards are unavailable: " + why;
    return nullptr;
  }
  const hosts::RuntimeLibrary& library = *api->library;
  std::string missing;
  // The chain stops at the first function that is not found, so `missing` speaks of that one.
  const bool found = library.Find("curl_global_init", api->global_init, missing) &&
                     library.Find("curl_easy_init", api->easy_init, missing) &&
                     library.Find("curl_easy_setopt", api->easy_setopt, missing) &&
                     library.Find("curl_easy_perform", api->easy_perform, missing) &&
                     library.Find("curl_easy_getinfo", api->easy_getinfo, missing) &&
                     library.Find("curl_easy_cleanup", api->easy_cleanup, missing) &&
                     library.Find("curl_easy_strerror", api->easy_strerror, missing) &&
                     library.Find("curl_slist_append", api->slist_append, missing) &&
                     library.Find("curl_slist_free_all", api->slist_free_all, missing);
  if (!found) {
    why = std::string("boards are unavailable: ") + kName + " lacks " + missing;
    return nullptr;
  }
  // Never unloaded: its TLS library keeps handlers of its own until exit.
  api->library->KeepLoaded();
  // Done before any handle exists: otherwise the first curl_easy_init would do this set-up itself,
  // perhaps on several threads at once.
  if (api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    why = "boards are unavailable: libcurl could not be initialised";
    return nullptr;
  }
  return std::make_shared<BoardHttp>(std::move(api));
}

HttpReply BoardHttp::Post(const std::string& url, const std::string& json, long timeout_ms) const {
  HttpReply reply;
  CURL* curl = api_->easy_init();
  if (curl == nullptr) {
    reply.failure = "libcurl could not start a request";
    return reply;
  }
  curl_slist* headers = api_->slist_append(nullptr, "Content-Type: application/json");
  api_->easy_setopt(curl, CURLOPT_URL, url.c_str());
  api_->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Without this libcurl may use SIGALRM to time out a name lookup, which does not suit a program
  // with threads.
  api_->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api_->easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms);
  api_->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  api_->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps this pointer and does not copy the body, so `json` must live until easy_perform
  // returns. Setting it also makes the request a POST.
  api_->easy_setopt(curl, CURLOPT_POSTFIELDS, json.data());
  api_->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json.size()));
  api_->easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  api_->easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  api_->easy_setopt(curl, CURLOPT_USERAGENT, "korvand");
  const CURLcode result = api_->easy_perform(curl);
  if (result == CURLE_OK) {
    // CURLE_OK means only that an answer came: a 404 or 500 also arrives here, and the caller
    // judges the status.
    api_->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  } else {
    // A transfer that broke off may have left part of a body; status 0 must not come with one.
    reply.body.clear();
    reply.failure = api_->easy_strerror(result);
  }
  // The handle refers to this list during the transfer, so it is freed only afterwards.
  api_->slist_free_all(headers);
  api_->easy_cleanup(curl);
  return reply;
}

#else

struct BoardHttp::Api {};

std::shared_ptr<BoardHttp> BoardHttp::Load(std::string& why) {
  why = "boards are unavailable: this build of korvand has no libcurl";
  return nullptr;
}

HttpReply BoardHttp::Post(const std::string&, const std::string&, long) const {
  return HttpReply{.status = 0, .body = {}, .failure = "boards are unavailable"};
}

#endif

BoardHttp::BoardHttp(std::unique_ptr<Api> api) : api_(std::move(api)) {}
// Defined here, where Api is complete, because the unique_ptr has to delete it.
BoardHttp::~BoardHttp() = default;

}  // namespace korvand::board_client
