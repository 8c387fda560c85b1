// The board's answers to requests, apart from how they travel: the HTTP
// server reads a request whole (its body capped while read), hands it here
// and writes back what this gives.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "board/names.h"
#include "board/rate_limit.h"
#include "board/run_check.h"
#include "board/settings.h"
#include "board/store.h"

namespace korvand::board {

struct Request {
  std::string method;
  std::string target;  // path and query, as sent
  std::string body;
  std::string peer;           // the address the connection came from
  std::string forwarded_for;  // X-Forwarded-For, as sent
  std::string origin;         // Origin, as sent
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct ServiceOptions {
  std::vector<std::string> trusted_proxies;  // --trust-proxy
  std::vector<std::string> allowed_origins;  // --allow-origin
  std::string site;                          // --site: empty for none
};

class Service {
 public:
  Service(Store& store, const Settings& settings, ServiceOptions options);

  // Whether the request re-simulates games: it goes to a worker.
  [[nodiscard]] static bool IsHeavy(const Request& request);

  [[nodiscard]] Response Handle(const Request& request);

  // A request in two steps, for the server to run each on a pool of its
  // own: a submission's re-simulation (CPU work) here, and `rest`, what it
  // asks of the database, after; any other request is answered whole here.
  struct Step {
    std::optional<Response> answer;
    std::function<Response()> rest;  // when there is no answer yet
  };
  [[nodiscard]] Step Begin(const Request& request);

  // What a request over a limit of the reading gets (413, 431, ...), with
  // the headers every answer carries.
  [[nodiscard]] Response Refuse(const Request& request, int status, const std::string& code,
                                const std::string& detail) const;

 private:
  Response Route(const Request& request);
  Response Health();
  Response AnnounceRun(const Request& request);
  // What a submission's re-simulation leaves for the database's part.
  struct Resimulated {
    Micros now = 0;
    std::chrono::steady_clock::time_point arrived;  // for the time it waited since
    std::optional<std::string> run;
    Name name;
    std::optional<std::string> token;
    std::vector<CheckedGame> games;
  };
  template <class Work>
  Response Answer(const Request& request, Work work);
  Response SubmitGames(const Request& request);
  std::variant<Response, Resimulated> Resimulate(const Request& request);
  Response KeepGames(const Resimulated& done);
  Response BoardOf(const std::string& query);
  Response GameEntry(const std::string& id);
  Response GameReplay(const std::string& id);
  Response EraseName(const std::string& name, const Request& request);
  Response BoardPage();
  Response SiteFile(const std::string& path);
  std::string ClientAddress(const Request& request) const;
  void AddCommonHeaders(const Request& request, Response& response) const;

  Store& store_;
  Settings settings_;
  ServiceOptions options_;
  RateLimit submissions_;
  RateLimit runs_;
};

}  // namespace korvand::board
