/*
 * Answers the board's HTTP requests: it routes by path and method, checks the input, asks the
 * store and writes JSON, a page or a file. A submission goes in two halves: Resimulate limits,
 * parses and plays the games without the store, then KeepGames checks the run's waiting time and
 * hands the games over. Begin returns the second half as a closure to be called later, while
 * Handle does both in a row. Answer turns a StoreUnavailable into a 503 and adds the common
 * headers; the two rate limiters are shared by the requests.
 */
#include "board/service.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "board/board_page.h"
#include "board/names.h"
#include "board/run_check.h"
#include "board/secrets.h"

namespace korvand::board {

namespace {

// The site's files' policy: the board's own, and WebAssembly for the game.
constexpr const char* kSitePolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

using nlohmann::json;

// With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default handler
// would throw while the answer is being written.
std::string Dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

Response Json(int status, const json& value) {
  Response response;
  response.status = status;
  response.body = Dump(value);
  return response;
}

// Members of extra, such as "kept" in a 409, stand beside the two fixed ones; an "error" or
// "detail" in it would be overwritten.
Response Error(int status, const std::string& code, const std::string& detail,
               json extra = json::object()) {
  extra["error"] = code;
  extra["detail"] = detail;
  return Json(status, extra);
}

Response Unavailable() {
  return Error(503, "unavailable", "the database is not answering; nothing was kept");
}

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// %XX and, in a query, '+' as a blank; nothing on a bad escape.
std::optional<std::string> Decode(std::string_view text, bool plus_is_blank) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both digits must be there: in "a%4" i is 1 and i + 2 = 3 reaches the size, so the text is
      // refused before reading past its end.
      if (i + 2 >= text.size())
        return std::nullopt;
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high < 0 || low < 0)
        return std::nullopt;
      // "%41" gives 4 * 16 + 1 = 65, an 'A'. The two digits are skipped here and the loop's own
      // step passes the '%'.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (text[i] == '+' && plus_is_blank) {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// Takes the first pair whose key matches, with keys compared undecoded; a later duplicate is not
// looked at. A key without '=' gives an empty text, while an absent key and a bad escape both give
// nothing, which callers treat as not given.
std::optional<std::string> QueryValue(const std::string& query, std::string_view key) {
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // Without an '&' left the rest must become empty: npos + 1 wraps to 0, and substr(0) would
    // give the same text again without end.
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    const auto equals = pair.find('=');
    if (pair.substr(0, equals) == key)
      return Decode(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1),
                    true);
  }
  return std::nullopt;
}

// The number must fill the text: "12x", " 12", "+12" and an empty text give nothing, and so does a
// value too large for a long.
std::optional<long> WholeNumber(const std::string& text) {
  long value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc{} || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// The form RandomId gives, so a malformed id is refused without asking the store.
bool IsId(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

json EntryJson(const Entry& entry) {
  return {{"rank", entry.rank},   {"name", entry.name},
          {"score", entry.score}, {"frames", entry.frames},
          {"fps", entry.fps},     {"kept_at", Rfc3339(entry.kept_at)},
          {"id", entry.id},       {"announced", entry.announced},
          {"game", entry.game}};
}

// Goes by the end of the path, with case counting. Answers carry nosniff, so a browser holds to
// the type given here, and a new kind of site file needs its suffix in the table.
const char* ContentTypeOf(const std::string& path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".wasm", "application/wasm"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".replay", "text/plain; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (const auto& [suffix, type] : kTypes) {
    const std::string_view end = suffix;
    if (path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0)
      return type;
  }
  return "application/octet-stream";
}

}  // namespace

Service::Service(Store& store, const Settings& settings, ServiceOptions options)
    : store_(store),
      settings_(settings),
      options_(std::move(options)),
      submissions_(settings.submissions_per_minute),
      runs_(settings.runs_per_minute) {}

// Tells which requests may play games again, so a caller can treat them apart. rfind with position
// 0 can match at the start only, which makes it a prefix test.
bool Service::IsHeavy(const Request& request) {
  if (request.method == "POST")
    return request.target.rfind("/api/games", 0) == 0;
  // A replay kept compact is played again to give its full form.
  const std::string_view path =
      std::string_view(request.target).substr(0, request.target.find('?'));
  return request.method == "GET" && path.starts_with("/api/games/") && path.ends_with("/replay");
}

// The address the rate limits count. The forwarded header is believed from a listed proxy only,
// since any other peer could write a new address into each request and never meet its limit.
std::string Service::ClientAddress(const Request& request) const {
  const bool trusted = std::find(options_.trusted_proxies.begin(), options_.trusted_proxies.end(),
                                 request.peer) != options_.trusted_proxies.end();
  if (!trusted || request.forwarded_for.empty())
    return request.peer;
  // The proxy we trust appends the address it saw: the last one.
  std::string last = request.forwarded_for.substr(request.forwarded_for.rfind(',') + 1);
  // For "a, b" the part after the last comma is " b", trimmed to "b"; without a comma npos + 1
  // wraps to 0 and the whole text is taken. A part that is all blanks is erased entirely, and the
  // peer's address is used.
  last.erase(0, last.find_first_not_of(' '));
  last.erase(last.find_last_not_of(' ') + 1);
  return last.empty() ? request.peer : last;
}

// Runs last, on a finished answer. A policy already set, as for the site's files, is left alone:
// browsers enforce every policy they are sent, so a second and stricter one would still block
// WebAssembly.
void Service::AddCommonHeaders(const Request& request, Response& response) const {
  const bool has_policy =
      std::any_of(response.headers.begin(), response.headers.end(),
                  [](const auto& header) { return header.first == "Content-Security-Policy"; });
  if (!has_policy)
    response.headers.emplace_back("Content-Security-Policy", "default-src 'self'");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (!request.origin.empty() &&
      std::find(options_.allowed_origins.begin(), options_.allowed_origins.end(), request.origin) !=
          options_.allowed_origins.end()) {
    // The one origin that asked is named, and only when it is listed; for others the browser keeps
    // the answer from the page's script.
    response.headers.emplace_back("Access-Control-Allow-Origin", request.origin);
    response.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, DELETE");
    response.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
    response.headers.emplace_back("Access-Control-Max-Age", "600");
  }
  // Sent even when the request's origin got no grant, so that a cache does not give that answer to
  // an origin that would have got one.
  if (!options_.allowed_origins.empty())
    response.headers.emplace_back("Vary", "Origin");
}

// An error made outside the routing, with the same headers as a routed answer, so that a page of
// an allowed origin can read it.
Response Service::Refuse(const Request& request, int status, const std::string& code,
                         const std::string& detail) const {
  Response response = Error(status, code, detail);
  AddCommonHeaders(request, response);
  return response;
}

// Runs work and turns a StoreUnavailable into a 503; other exceptions pass through to the caller.
// The headers are added after the catch, so the 503 carries them too.
template <class Work>
Response Service::Answer(const Request& request, Work work) {
  Response response;
  try {
    response = work();
  } catch (const StoreUnavailable& failure) {
    // The database's own message: it holds no bound value, so no token.
    std::fprintf(stderr, "korvand-board: %s\n", failure.what());
    response = Unavailable();
  }
  AddCommonHeaders(request, response);
  return response;
}

Response Service::Handle(const Request& request) {
  return Answer(request, [&] { return Route(request); });
}

// Gives the caller either an answer to send or a rest to call for it, one of the two. Only a POST
// to /api/games is split, with the query cut off as Route does; other requests are answered in
// full here.
Service::Step Service::Begin(const Request& request) {
  if (request.method != "POST" ||
      request.target.substr(0, request.target.find('?')) != "/api/games")
    return {.answer = Handle(request), .rest = {}};
  // The re-simulation asks nothing of the database.
  auto first = Resimulate(request);
  if (auto* answer = std::get_if<Response>(&first)) {
    // Resimulate ran outside Answer, so its refusal still lacks the common headers.
    AddCommonHeaders(request, *answer);
    return {.answer = std::move(*answer), .rest = {}};
  }
  // Held by a shared pointer, so a copy of the closure copies a pointer and not the games with
  // their replays.
  auto done = std::make_shared<const Resimulated>(std::get<Resimulated>(std::move(first)));
  // The answer's headers need the origin only, not the body again.
  Request asked;
  asked.origin = request.origin;
  // The closure keeps this, so the service must outlive it. Calling it goes through Answer, where
  // a store failure becomes a 503.
  return {.answer = std::nullopt, .rest = [this, done, asked = std::move(asked)] {
            return Answer(asked, [&] { return KeepGames(*done); });
          }};
}

// The order of the tests matters: exact paths and the two prefixes with a name or id come first,
// then the refusal of whatever else lies under /api/ or /board/, and last the site's files. A
// known path asked with another method gets a 405 and not a 404.
Response Service::Route(const Request& request) {
  const auto mark = request.target.find('?');
  const std::string path = request.target.substr(0, mark);
  const std::string query = mark == std::string::npos ? "" : request.target.substr(mark + 1);
  const std::string& method = request.method;
  // Answered before the path is looked at, so a preflight gets a 204 at any address; the headers
  // added afterwards tell the browser whether its origin may go on.
  if (method == "OPTIONS") {
    Response response;
    response.status = 204;
    response.content_type.clear();
    return response;
  }
  // HTTP asks a 405 to name the methods that are allowed, in an Allow header.
  auto only = [&](const char* allowed) {
    Response response = Error(405, "method_not_allowed", path + " takes " + allowed);
    response.headers.emplace_back("Allow", allowed);
    return response;
  };
  if (path == "/api/health")
    return method == "GET" ? Health() : only("GET");
  if (path == "/api/runs")
    return method == "POST" ? AnnounceRun(request) : only("POST");
  if (path == "/api/games")
    return method == "POST" ? SubmitGames(request) : only("POST");
  if (path == "/api/board")
    return method == "GET" ? BoardOf(query) : only("GET");
  static constexpr std::string_view kGames = "/api/games/";
  if (path.rfind(kGames, 0) == 0) {
    std::string id = path.substr(kGames.size());
    bool replay = false;
    // The suffix has 7 characters and something must stand before it. With 39 characters, 32
    // remain and are tested as an id below.
    if (id.size() > 7 && id.compare(id.size() - 7, 7, "/replay") == 0) {
      id.resize(id.size() - 7);
      replay = true;
    }
    if (method != "GET")
      return only("GET");
    if (!IsId(id))
      return Error(404, "not_found", "no game has that id");
    return replay ? GameReplay(id) : GameEntry(id);
  }
  static constexpr std::string_view kNames = "/api/names/";
  if (path.rfind(kNames, 0) == 0) {
    if (method != "DELETE")
      return only("DELETE");
    // A '+' stays a plus, as it means a blank in a query only. The query was cut off before
    // decoding, so "%3F" in a name gives a '?' and does not begin a query.
    const auto name = Decode(std::string_view(path).substr(kNames.size()), false);
    if (!name)
      return Error(400, "bad_name", "the name is not a well-formed address part");
    return EraseName(*name, request);
  }
  if (path == "/board")
    return [] {
      Response response;
      response.status = 308;
      response.headers.emplace_back("Location", "/board/");
      return response;
    }();
  if (path == "/board/")
    return method == "GET" ? BoardPage() : only("GET");
  if (path == "/board/board.css") {
    if (method != "GET")
      return only("GET");
    Response response;
    response.content_type = "text/css";
    response.body = BoardStyle();
    return response;
  }
  // Must come before the site's files, or a mistyped /api/ address could be answered with a file
  // of that path.
  if (path.rfind("/api/", 0) == 0 || path.rfind("/board/", 0) == 0)
    return Error(404, "not_found", "there is nothing at " + path);
  if (!options_.site.empty() && method == "GET")
    return SiteFile(path);
  return Error(404, "not_found", "there is nothing at " + path);
}

// The formats are listed in both answers, so a client can learn them while the store is down.
Response Service::Health() {
  if (!store_.Answers())
    return Json(503, {{"ok", false}, {"formats", ReadableFormats()}});
  return Json(200, {{"ok", true}, {"formats", ReadableFormats()}});
}

// The limit is counted first, so a refused request leaves nothing in the store.
Response Service::AnnounceRun(const Request& request) {
  const Micros now = NowUtc();
  if (!runs_.Allow(ClientAddress(request), now))
    return Error(
        429, "too_many",
        "at most " + std::to_string(settings_.runs_per_minute) + " runs a minute from one address");
  const std::string run = RandomId();
  // The answer gives the time the store returns, which may differ from now: on PostgreSQL times
  // are kept by the database's clock.
  const Micros at = store_.AnnounceRun(run, now);
  return Json(201, {{"run", run}, {"at", Rfc3339(at)}});
}

// Both halves in one go, for a submission that comes through Handle and not through Begin.
Response Service::SubmitGames(const Request& request) {
  auto checked = Resimulate(request);
  if (auto* answer = std::get_if<Response>(&checked))
    return std::move(*answer);
  return KeepGames(std::get<Resimulated>(checked));
}

// Gives either the refusal to send or what KeepGames needs. The checks go from cheap to costly, so
// a request over its limit is not even parsed and a bad field or name is refused before any game
// is played.
std::variant<Response, Service::Resimulated> Service::Resimulate(const Request& request) {
  const Micros now = NowUtc();
  // Read from the steady clock, so the time KeepGames takes off the run's wait does not shift when
  // the wall clock is set.
  const auto arrived = std::chrono::steady_clock::now();
  if (!submissions_.Allow(ClientAddress(request), now))
    return Error(429, "too_many",
                 "at most " + std::to_string(settings_.submissions_per_minute) +
                     " submissions a minute from one address");
  // The false turns exceptions off: a body that does not parse gives a discarded value, tested
  // next.
  const json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object())
    return Error(400, "not_json", "the body is not a JSON object");
  // A missing key gives a null pointer, a JSON null a pointer to a null value. The tests below
  // tell them apart: run and token may be either, while name and replay must be texts.
  auto field = [&](const char* key) -> const json* {
    const auto found = body.find(key);
    return found == body.end() ? nullptr : &*found;
  };
  const json* run = field("run");
  const json* name = field("name");
  const json* token = field("token");
  const json* replay = field("replay");
  if (run && !run->is_null() && !(run->is_string() && IsId(run->get_ref<const std::string&>())))
    return Error(400, "bad_run", "\"run\" is a run's id from POST /api/runs, or null");
  if (!name || !name->is_string())
    return Error(400, "bad_name", "\"name\" must be a text");
  if (token && !token->is_null() && !token->is_string())
    return Error(400, "bad_token", "\"token\" must be a text or null");
  if (!replay || !replay->is_string())
    return Error(400, "not_a_replay", "\"replay\" must be the text of a replay");
  const std::optional<Name> checked = CheckName(name->get_ref<const std::string&>());
  if (!checked)
    return Error(400, "bad_name", "a name is 1 to 16 letters, digits, blanks, '-', '_' or '.'");

  RunCheck check = CheckRun(replay->get_ref<const std::string&>(),
                            {.max_games = settings_.max_games_per_run,
                             .max_frames = settings_.max_frames_per_game,
                             .max_milliseconds = settings_.max_resimulation_ms});
  // Every verdict but kAccepted returns here, so the games used below have all passed. There is no
  // default, so a compiler that warns of unhandled enumerators points here when a verdict is
  // added.
  switch (check.verdict) {
    case Verdict::kAccepted:
      break;
    case Verdict::kNotAReplay:
      return Error(400, "not_a_replay", check.detail);
    case Verdict::kUnreadFormat:
      return Error(422, "unknown_format", check.detail);
    case Verdict::kTooManyGames:
      return Error(413, "too_many_games", check.detail);
    case Verdict::kTooManyFrames:
      return Error(413, "too_many_frames", check.detail);
    case Verdict::kDiffers:
      return Error(422, "differs", check.detail);
    case Verdict::kNotMade:
      return Error(422, "not_made", check.detail);
    case Verdict::kTooSlow:
      return Error(422, "too_long", check.detail);
  }

  Resimulated done;
  done.now = now;
  done.arrived = arrived;
  done.name = *checked;
  done.games = std::move(check.games);
  // A null was let through above and is treated like a missing key.
  if (run && run->is_string())
    done.run = run->get<std::string>();
  if (token && token->is_string())
    done.token = token->get<std::string>();
  return done;
}

// Stores the checked games under the name, once an announced run is known to have had time to be
// played. It uses the times taken on arrival, so a delay between the two halves neither moves the
// kept time nor counts as playing time.
Response Service::KeepGames(const Resimulated& done) {
  const Micros now = done.now;
  Submission submission;
  submission.run = done.run;
  submission.name_shown = done.name.shown;
  submission.name_key = done.name.key;
  if (done.token)
    submission.token_hash = Sha256Hex(*done.token);
  // Made for each submission, as only the store finds out whether the name is new. The store is
  // handed the hash alone, and the token itself is sent out only for a new name.
  const std::string new_token = RandomId();
  submission.new_token_hash = Sha256Hex(new_token);
  submission.kept_at = now;
  submission.games_per_name = settings_.games_per_name;
  // An announced run comes no sooner than its games could be played.
  if (submission.run) {
    if (const auto since = store_.SinceAnnounced(*submission.run)) {
      // By the clock that kept the announcement, back to when this came.
      const Micros waited = *since - std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now() - done.arrived)
                                         .count();
      // With 95 s since the announcement by the store and 5 s since the request arrived, waited is
      // 90 s. A negative wait, or one beyond the hours allowed, does not refuse the games: the
      // pace check is skipped and the run is not marked as announced.
      if (waited >= 0 && waited <= settings_.announcement_hours * 3'600'000'000) {
        double played = 0;
        // Each game is divided by its own rate, since the games of a run may differ in it.
        for (const CheckedGame& game : done.games)
          played += static_cast<double>(game.frames) / game.frames_per_second;
        // 900 frames at 10 a second take 90 s to play; with a tolerance of 5 percent, 85.5 s are
        // asked for, so a wait of 85 s is refused and one of 86 s passes.
        const double least = played * (100 - settings_.pace_tolerance_percent) / 100.0;
        if (static_cast<double>(waited) / 1e6 < least)
          return Error(422, "too_soon",
                       "the run's games take " + std::to_string(static_cast<long>(played)) +
                           " s to play, but it was announced " +
                           std::to_string(waited / 1'000'000) + " s ago");
        submission.announced = true;
      }
    }
  }
  for (std::size_t i = 0; i < done.games.size(); ++i) {
    const CheckedGame& game = done.games[i];
    // The digest is taken of the start and keys alone, so the same game sent again hashes alike,
    // in the full or the compact form. The id is new each time, and game counts from 1 in the
    // order of the run.
    submission.games.push_back({.id = RandomId(),
                                .digest = Sha256Hex(game.start_and_keys),
                                .game = static_cast<int>(i + 1),
                                .score = game.score,
                                .frames = game.frames,
                                .fps = game.frames_per_second,
                                .replay = game.replay});
  }
  const KeepResult kept = store_.Keep(submission);
  // The three refusals return and only kKept goes on. Both 409 answers carry what the store
  // reports as known.
  switch (kept.outcome) {
    case KeepResult::Outcome::kWrongToken:
      return Error(403, "name_taken", "the name belongs to another player's token");
    case KeepResult::Outcome::kNothingNew:
      return Error(409, "already_kept", "every game of this run is kept already",
                   {{"kept", kept.known}});
    case KeepResult::Outcome::kKeptUnderAnotherRun:
      return Error(409, "kept_under_another_run",
                   "games of this replay were kept under another run", {{"kept", kept.known}});
    case KeepResult::Outcome::kKept:
      break;
  }
  json games = json::array();
  for (const Entry& entry : kept.kept) {
    json one = {
        {"id", entry.id}, {"game", entry.game}, {"score", entry.score}, {"frames", entry.frames}};
    // A rank of 0 or less goes out as null, so a client must not count on a number here.
    one["rank"] = entry.rank > 0 ? json(entry.rank) : json(nullptr);
    games.push_back(one);
  }
  // The one place a new token is shown: the store has only its hash and cannot give it back. For a
  // name that was there before, the token sent in is returned, or an empty text if there was none.
  return Json(201,
              {{"kept", games}, {"token", kept.name_is_new ? new_token : done.token.value_or("")}});
}

// Starts from the settings' defaults and lets each parameter replace its own. A value out of range
// is refused with a 400 and not moved to the nearest limit.
Response Service::BoardOf(const std::string& query) {
  BoardQuery board;
  board.now = NowUtc();
  board.fps = static_cast<int>(settings_.default_fps);
  board.limit = settings_.board_default_limit;
  const std::string period = QueryValue(query, "period").value_or("all");
  if (period == "all")
    board.period = Period::kAll;
  else if (period == "week")
    board.period = Period::kWeek;
  else if (period == "day")
    board.period = Period::kDay;
  else
    return Error(400, "bad_period", "period is all, week or day");
  if (const auto fps = QueryValue(query, "fps")) {
    const auto value = WholeNumber(*fps);
    // The range is tested on the long, before the cast to int could change the value.
    if (!value || *value < 1 || *value > 1000)
      return Error(400, "bad_fps", "fps is a whole number from 1 to 1000");
    board.fps = static_cast<int>(*value);
  }
  if (const auto limit = QueryValue(query, "limit")) {
    const auto value = WholeNumber(*limit);
    if (!value || *value < 1 || *value > settings_.board_max_limit)
      return Error(
          400, "bad_limit",
          "limit is a whole number from 1 to " + std::to_string(settings_.board_max_limit));
    board.limit = *value;
  }
  if (const auto name = QueryValue(query, "name")) {
    const auto checked = CheckName(*name);
    if (!checked)
      return Error(400, "bad_name", "a name is 1 to 16 letters, digits, blanks, '-', '_' or '.'");
    // The store is asked by the key and not by the name as it was typed.
    board.name_key = checked->key;
  }
  const BoardAnswer answer = store_.Board(board);
  json entries = json::array();
  for (const Entry& entry : answer.entries)
    entries.push_back(EntryJson(entry));
  // The period and fps used are sent back, so a client that named neither knows which board it
  // got.
  return Json(200, {{"period", period},
                    {"fps", board.fps},
                    {"entries", entries},
                    {"you", answer.you ? EntryJson(*answer.you) : json(nullptr)}});
}

Response Service::GameEntry(const std::string& id) {
  const auto entry = store_.Game(id);
  if (!entry)
    return Error(404, "not_found", "no game has that id");
  return Json(200, EntryJson(*entry));
}

// Always the full form: a game sent compact is played again here, since
// its frames' digests would make the kept text twenty times longer.
Response Service::GameReplay(const std::string& id) {
  const auto replay = store_.Replay(id);
  if (!replay)
    return Error(404, "not_found", "no game has that id");
  Response response;
  response.content_type = "text/plain; charset=utf-8";
  // One game here may take as long as a whole submission. When the playing gives nothing, also
  // because its time ran out, the kept text goes out as it is, so the client still gets a 200.
  if (auto full = FullReplay(*replay, settings_.max_resimulation_ms)) {
    response.body = std::move(*full);
  } else {
    // Kept by another version of the game's code that played it otherwise.
    std::fprintf(stderr,
                 "korvand-board: game %s no longer plays as kept; its replay is served as sent\n",
                 id.c_str());
    response.body = *replay;
  }
  return response;
}

// The name comes from the address and the token from the body, and the store is given the token's
// hash to decide by.
Response Service::EraseName(const std::string& name, const Request& request) {
  const auto checked = CheckName(name);
  if (!checked)
    return Error(400, "bad_name", "a name is 1 to 16 letters, digits, blanks, '-', '_' or '.'");
  const json body = json::parse(request.body, nullptr, false);
  // Only an object is searched. For a failed parse or another kind of value, token is the end
  // iterator, and the test below stops at is_object before following it.
  const auto token = body.is_object() ? body.find("token") : body.end();
  if (!body.is_object() || token == body.end() || !token->is_string())
    return Error(400, "bad_token", "the body is {\"token\": TOKEN}");
  switch (store_.EraseName(checked->key, Sha256Hex(token->get_ref<const std::string&>()))) {
    case Store::Erased::kErased:
      return Json(200, {{"erased", checked->shown}});
    case Store::Erased::kNoSuchName:
      return Error(404, "not_found", "no one has that name");
    // Leaves the switch for the 403 below, which also gives the function a return after the
    // switch.
    case Store::Erased::kWrongToken:
      break;
  }
  return Error(403, "name_taken", "the name belongs to another player's token");
}

// Asks the store once for each period, in the order the page receives them.
Response Service::BoardPage() {
  std::vector<std::pair<std::string, BoardAnswer>> periods;
  for (const auto& [label, period] : {std::pair{"All time", Period::kAll},
                                      {"This week", Period::kWeek},
                                      {"Today", Period::kDay}}) {
    // Each query takes its own time, so a game kept between two of them may stand on one list and
    // be missing from another.
    BoardQuery query{.period = period,
                     .fps = static_cast<int>(settings_.default_fps),
                     .limit = 10,
                     .name_key = std::nullopt,
                     .now = NowUtc()};
    periods.emplace_back(label, store_.Board(query));
  }
  Response response;
  response.content_type = "text/html; charset=utf-8";
  response.body =
      RenderBoardPage(periods, static_cast<int>(settings_.default_fps), !options_.site.empty());
  return response;
}

// Serves a file from the site's directory. The path is decoded first and tested afterwards, so
// "%2e%2e" is judged as ".."; refusing "/." excludes parent steps as well as names that begin with
// a dot.
Response Service::SiteFile(const std::string& raw) {
  const auto decoded = Decode(raw, false);
  // A failed decoding gives an empty path; the test below looks at both before it reads path[0].
  std::string path = decoded.value_or("");
  const bool plain = decoded && !path.empty() && path[0] == '/' &&
                     std::all_of(path.begin(), path.end(),
                                 [](char c) {
                                   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                          (c >= '0' && c <= '9') || c == '/' || c == '.' ||
                                          c == '-' || c == '_';
                                 }) &&
                     path.find("/.") == std::string::npos && path.find("//") == std::string::npos;
  if (!plain)
    return Error(404, "not_found", "there is nothing at that address");
  // "/play/" becomes "/play/index.html", while "/play" on a directory is no regular file and gets
  // a 404.
  if (path.back() == '/')
    path += "index.html";
  const std::string file = options_.site + path;
  std::error_code error;
  // With an error code passed in, a failed lookup counts as no file and does not throw.
  if (!std::filesystem::is_regular_file(file, error))
    return Error(404, "not_found", "there is nothing at " + path);
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return Error(404, "not_found", "there is nothing at " + path);
  std::ostringstream text;
  // The whole file is read into memory before the answer is made, and an empty file gives a 200
  // with an empty body.
  text << in.rdbuf();
  if (in.bad())
    return Error(404, "not_found", "there is nothing at " + path);
  Response response;
  response.content_type = ContentTypeOf(path);
  response.body = text.str();
  // The game's page runs its program as WebAssembly, which a page compiles
  // only where its policy allows it; nothing else is loosened.
  response.headers.emplace_back("Content-Security-Policy", kSitePolicy);
  return response;
}

}  // namespace korvand::board
