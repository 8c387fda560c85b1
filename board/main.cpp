// korvand-board: the shared hall of fame. It takes replays, never scores,
// plays every game again with the game's own code and lists what that gives.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/http_server.h"
#include "board/names.h"
#include "board/service.h"
#include "board/settings.h"
#include "board/sqlite_store.h"
#ifdef KORVAND_BOARD_POSTGRES
#include "board/pg_store.h"
#endif

namespace {

using korvand::board::Settings;

// Exit statuses: 1 when a well-formed command or the server fails, 2 when the command line itself
// is refused.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: korvand-board [--listen ADDR:PORT] [--db sqlite:PATH | "
    "postgresql://USER@HOST:PORT/DB]\n"
    "                     [--site DIR]\n"
    "                     [--allow-origin ORIGIN]... [--trust-proxy ADDR]... [--set "
    "NAME=VALUE]...\n"
    "       korvand-board [--db DATABASE] admin hide ID | free-name NAME | list-names |\n"
    "                     recount\n"
    "       korvand-board --settings | --help\n";

// Filled by Parse, starting from defaults that listen on loopback only. main looks at postgres
// first, so database counts only while postgres is empty.
struct Options {
  std::string address = "127.0.0.1";
  std::uint16_t port = 8461;
  std::string database;  // the SQLite file
  std::string postgres;  // or a PostgreSQL URI
  korvand::board::ServiceOptions service;
  Settings settings;
  std::vector<std::string> admin;
  bool show_settings = false;
};

// $XDG_DATA_HOME/korvand-board/board.sqlite, or under ~/.local/share.
std::string DefaultDatabase() {
  // A variable counts only when it holds an absolute path; a relative XDG_DATA_HOME is passed over
  // for HOME. With neither usable the result is empty, which main turns into a usage error.
  std::filesystem::path base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
    base = data;
  else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    base = std::filesystem::path(home) / ".local/share";
  else
    return "";
  return (base / "korvand-board" / "board.sqlite").string();
}

// Splits at the last colon, since an IPv6 address has colons of its own: "[::1]:8461" gives the
// host "::1" and port 8461. Options are written only after every check has passed, so a refused
// text leaves them as they were.
bool ParseListen(const std::string& text, Options& options) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0)
    return false;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const std::string port = text.substr(colon + 1);
  // Digits only and at most five of them, so std::stol below can neither throw nor overflow; 99999
  // gets through here and is stopped by the 65535 check.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long value = std::stol(port);
  if (value > 65535)
    return false;
  options.address = host;
  options.port = static_cast<std::uint16_t>(value);
  return true;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "korvand-board: %s\n%s", problem.c_str(), kUsageText);
  return kUsage;
}

// Returns 0 to carry on, -1 when the help was printed and the program should end successfully, or
// kUsage once the problem has been reported. Options are handled from left to right, and the first
// bad one ends the parsing.
int Parse(int argc, char** argv, Options& options) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the argument after the option and moves the loop's index past it, so that it isn't
    // read as an option itself. Returns false when the option was the last argument.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size())
        return false;
      into = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--help") {
      std::printf("%s", kUsageText);
      return -1;
    } else if (arg == "--settings") {
      options.show_settings = true;
    } else if (arg == "--listen") {
      if (!value(text) || !ParseListen(text, options))
        return Usage("--listen takes ADDR:PORT, e.g. 127.0.0.1:8461");
    } else if (arg == "--db") {
      const bool given = value(text);
      if (given && (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0)) {
        options.postgres = text;
        continue;
      }
      // Seven characters is the bare prefix "sqlite:", a database without a path.
      if (!given || text.rfind("sqlite:", 0) != 0 || text.size() == 7)
        return Usage("--db takes sqlite:PATH or postgresql://USER@HOST:PORT/DB");
      options.database = text.substr(7);
    } else if (arg == "--site") {
      if (!value(text) || !std::filesystem::is_directory(text))
        return Usage("--site takes the folder of the game's page");
      // Made absolute with symbolic links resolved, so the folder no longer depends on the working
      // directory.
      options.service.site = std::filesystem::canonical(text).string();
    } else if (arg == "--allow-origin") {
      if (!value(text) || text.empty())
        return Usage("--allow-origin takes an origin, e.g. https://example.org");
      options.service.allowed_origins.push_back(text);
    } else if (arg == "--trust-proxy") {
      if (!value(text) || text.empty())
        return Usage("--trust-proxy takes the address of the proxy in front");
      options.service.trusted_proxies.push_back(text);
    } else if (arg == "--set") {
      std::string error;
      if (!value(text))
        return Usage("--set takes NAME=VALUE");
      if (!korvand::board::SetSetting(options.settings, text, error))
        return Usage(error);
    } else if (arg == "admin") {
      // Everything after "admin" belongs to the operator's command, so options such as --db must
      // come before it.
      options.admin.assign(args.begin() + static_cast<long>(i) + 1, args.end());
      if (options.admin.empty())
        return Usage("admin takes hide ID, free-name NAME, list-names or recount");
      return 0;
    } else {
      return Usage("unknown option '" + arg + "'");
    }
  }
  return 0;
}

// Needs at least one word in the command, which Parse ensures. Each branch also checks the number
// of words, so "hide" without an ID or "recount now" falls through to the usage text.
int Admin(korvand::board::Store& store, const std::vector<std::string>& command) {
  const std::string& what = command[0];
  if (what == "list-names" && command.size() == 1) {
    for (const auto& listing : store.ListNames())
      std::printf("%s\t%ld\n", listing.name.c_str(), listing.games);
    return 0;
  }
  if (what == "recount" && command.size() == 1) {
    store.Recount();
    std::printf("recounted\n");
    return 0;
  }
  if (what == "hide" && command.size() == 2) {
    if (!store.Hide(command[1])) {
      std::fprintf(stderr, "korvand-board: no game has the id %s\n", command[1].c_str());
      return kFailed;
    }
    std::printf("hidden: %s\n", command[1].c_str());
    return 0;
  }
  if (what == "free-name" && command.size() == 2) {
    // Goes through the same check as any name, so case and outer blanks don't matter: "Bob " looks
    // up the key "bob", while the messages show "Bob".
    const auto name = korvand::board::CheckName(command[1]);
    if (!name)
      return Usage("'" + command[1] + "' is not a name a board keeps");
    if (!store.FreeName(name->key)) {
      std::fprintf(stderr, "korvand-board: no one has the name %s\n", name->shown.c_str());
      return kFailed;
    }
    std::printf("freed: %s\n", name->shown.c_str());
    return 0;
  }
  return Usage("admin takes hide ID, free-name NAME, list-names or recount");
}

#ifdef KORVAND_BOARD_POSTGRES
std::unique_ptr<korvand::board::Store> OpenPostgres(const Options& options) {
  return korvand::board::OpenPostgresStore({.uri = options.postgres,
                                            .connections = options.settings.db_connections,
                                            .timeout_ms = options.settings.db_timeout_ms,
                                            .in_doubt_ms = options.settings.db_in_doubt_ms});
}
#else
// Keeps main free of conditional code: the exception is the type main reports as a usage error, so
// a PostgreSQL URI ends with status 2 in this build.
std::unique_ptr<korvand::board::Store> OpenPostgres(const Options&) {
  throw std::invalid_argument("--db: this korvand-board was built without PostgreSQL (libpq)");
}
#endif

// One file descriptor a connection: as many as the system lets us have.
void RaiseOpenFiles() {
  // A process may raise its soft limit up to the hard one without privileges. If either call
  // fails, the server goes on with the limit it had.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int Serve(korvand::board::Store& store, const Options& options);

int main(int argc, char** argv) {
  Options options;
  if (const int status = Parse(argc, argv, options); status != 0)
    return status < 0 ? 0 : status;
  // Handled after the whole command line is read, so values given by --set on either side of
  // --settings are included, and before any database is opened.
  if (options.show_settings) {
    std::printf("%s", korvand::board::DescribeSettings(options.settings).c_str());
    return 0;
  }
  std::unique_ptr<korvand::board::Store> store;
  if (!options.postgres.empty()) {
    // Without this, writing to a connection the other side has closed would kill the process
    // instead of returning an error.
    std::signal(SIGPIPE, SIG_IGN);
    try {
      store = OpenPostgres(options);
    } catch (const std::invalid_argument& problem) {
      // Has to come before the std::exception handler, which would catch this type too: a bad URI
      // is a usage error with status 2, a failed connection is status 1.
      return Usage(problem.what());
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "korvand-board: %s\n", failure.what());
      return kFailed;
    }
    return Serve(*store, options);
  }
  if (options.database.empty())
    options.database = DefaultDatabase();
  if (options.database.empty())
    return Usage("no --db given, and neither XDG_DATA_HOME nor HOME is usable");
  std::error_code error;
  const auto folder = std::filesystem::path(options.database).parent_path();
  // Only a folder made here gets mode 0700; an existing one keeps its permissions. A bare file
  // name such as "board.sqlite" has an empty parent path and needs no folder.
  if (!folder.empty() && !std::filesystem::exists(folder, error)) {
    std::filesystem::create_directories(folder, error);
    if (!error)
      ::chmod(folder.c_str(), 0700);
  }
  std::signal(SIGPIPE, SIG_IGN);
  try {
    store = korvand::board::OpenSqliteStore(options.database, options.settings.busy_timeout_ms);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "korvand-board: %s\n", failure.what());
    return kFailed;
  }
  return Serve(*store, options);
}

// The operator's command, or the server until it is told to stop.
int Serve(korvand::board::Store& store, const Options& options) {
  try {
    // Inside the try, so an exception from the store during an operator's command is also printed
    // and ends with status 1.
    if (!options.admin.empty())
      return Admin(store, options.admin);
    RaiseOpenFiles();
    // Declared before the server that holds on to it, and therefore destroyed after it.
    korvand::board::Service service(store, options.settings, options.service);
    // Blocked before any thread starts, so that only Asio's signal set takes them.
    korvand::board::HttpServer server(service, options.settings, options.address, options.port);
    std::printf("korvand-board: listening on http://%s:%u/\n",
                server.address().find(':') == std::string::npos
                    ? server.address().c_str()
                    : ("[" + server.address() + "]").c_str(),
                server.port());
    // Run blocks until shutdown, and stdout is buffered when it goes to a pipe or file, so without
    // the flush the line could stay unseen all that time.
    std::fflush(stdout);
    server.Run();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "korvand-board: %s\n", failure.what());
    return kFailed;
  }
  return 0;
}
