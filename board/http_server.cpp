/*
 * Serves HTTP for a Service with asynchronous reads and writes on a few connection threads, and
 * hands the work itself to separate pools. A Session reads one request, has a pool answer it,
 * writes the answer from its own strand and only then reads the next, so a connection has one
 * request in hand at a time. Submissions pass through two pools, first the re-simulation and then
 * the keeping, while other requests take the read pool. The sessions share the pools, the settings
 * and two atomic counters that cap connections and waiting submissions. The constructor binds and
 * listens; Run accepts and blocks until SIGINT or SIGTERM.
 */
#include "board/http_server.h"

#include <pthread.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "board/threads.h"

namespace korvand::board {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Threads of one kind, named so that `top -H` and a profile tell them apart.
class Pool {
 public:
  // Linux allows 15 characters in a thread name and refuses a longer one; the result is not
  // checked here, so a name that is too long would simply not be set.
  Pool(const char* name, unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) {
      threads_.emplace_back([this] { context_.run(); });
      pthread_setname_np(threads_.back().native_handle(), name);
    }
  }
  ~Pool() { Stop(); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  asio::io_context& context() { return context_; }
  // Jobs still waiting in the queue are not run, but a job already running is finished, since join
  // waits for it. A second call finds nothing joinable, so the destructor may follow an explicit
  // Stop.
  void Stop() {
    work_.reset();
    context_.stop();
    for (std::thread& thread : threads_)
      if (thread.joinable())
        thread.join();
  }

 private:
  asio::io_context context_;
  // Keeps run() from returning while the queue is empty; without it the threads would end before
  // the first job arrived. It is built from context_, which must therefore be declared first.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{
      context_.get_executor()};
  std::vector<std::thread> threads_;
};

// What the server shares with its connections: the re-simulations (CPU
// work) on threads of their own, one a core, and what waits on the
// database on threads beside them, so that a re-simulation's thread never
// idles while a commit is on its way to disk, and a queue of submissions
// never holds up a read of the board.
struct Shared {
  // Held by reference, so the service must outlive the server; the settings beside it are a copy.
  Service& service;
  Settings settings;
  // Before the pools: the sessions a pool still holds count down on leaving.
  std::atomic<std::int64_t> connections{0};
  // Submissions from admission until their answer is ready, counted across both the re-simulation
  // and the keeping.
  std::atomic<std::int64_t> queued{0};
  Pool resimulations;
  Pool keeps;
  Pool reads;

  Shared(Service& s, const Settings& settings, const Threads& threads)
      : service(s),
        settings(settings),
        resimulations("kvb-resimulate", threads.resimulations),
        keeps("kvb-keep", threads.keeps),
        reads("kvb-read", threads.reads) {}
};

// Kept alive by the handlers of its own pending work: each captures a shared pointer, and when a
// chain ends without starting another step the last pointer goes and the destructor gives the
// connection's place back. It must therefore be created by make_shared.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Shared& shared) : stream_(std::move(socket)), shared_(shared) {
    ++shared_.connections;
    beast::error_code ignored;
    // Asked once, at the start, because the lookup fails after the client has gone; on failure the
    // peer is an empty string.
    const auto remote = stream_.socket().remote_endpoint(ignored);
    peer_ = ignored ? "" : remote.address().to_string();
  }
  ~Session() { --shared_.connections; }

  // Separate from the constructor because shared_from_this works only once a shared pointer owns
  // the object. The dispatch moves from the accept handler onto the connection's strand.
  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
  }

 private:
  void Read() {
    // A parser serves a single message, so each request gets a new one, with its limits set before
    // reading. buffer_ is kept, as it may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(shared_.settings.max_header_bytes));
    parser_->body_limit(static_cast<std::uint64_t>(shared_.settings.max_body_bytes));
    stream_.expires_after(std::chrono::seconds(shared_.settings.request_timeout_s));
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->Done(error); });
  }

  void Done(beast::error_code error) {
    // The client has left, fallen silent or been cut off, so the connection closes without an
    // answer.
    if (error == http::error::end_of_stream || error == beast::error::timeout ||
        error == asio::error::operation_aborted || error == asio::error::connection_reset ||
        error == asio::error::eof) {
      return Close();
    }
    Request request;
    // An error can come before the headers are complete; the refusals below then carry an empty
    // method, target and origin.
    if (parser_->is_header_done()) {
      const auto& header = parser_->get();
      request.method = std::string(header.method_string());
      request.target = std::string(header.target());
      request.origin = std::string(header[http::field::origin]);
    }
    request.peer = peer_;
    if (error == http::error::body_limit)
      return Send(
          shared_.service.Refuse(
              request, 413, "too_large",
              "the body is over " + std::to_string(shared_.settings.max_body_bytes) + " bytes"),
          false, true);
    if (error == http::error::header_limit)
      return Send(shared_.service.Refuse(request, 431, "headers_too_large",
                                         "the request's headers are too large"),
                  false, true);
    // Catches what the two limits above did not, so it must stay after them.
    if (error)
      return Send(shared_.service.Refuse(request, 400, "bad_request", "not an HTTP request"), false,
                  true);
    http::request<http::string_body> message = parser_->release();
    request.body = std::move(message.body());
    request.forwarded_for = std::string(message["X-Forwarded-For"]);
    const bool keep_alive = message.keep_alive();
    if (Service::IsHeavy(request)) {
      // Counting first and checking the result makes claiming a place one atomic step, so two
      // connections cannot both take the last one. With a limit of 4, a fifth submission counts 5,
      // steps back to 4 and gets 503. The whole request has been read, so the connection can stay
      // open.
      if (++shared_.queued > shared_.settings.max_queued_submissions) {
        --shared_.queued;
        return Send(shared_.service.Refuse(request, 503, "busy",
                                           "too many re-simulations are waiting; try again soon"),
                    keep_alive);
      }
      asio::post(shared_.resimulations.context(), [self = shared_from_this(), request, keep_alive] {
        Service::Step step = self->shared_.service.Begin(request);
        // An answer at this stage ends the submission early, and its place is given back here;
        // otherwise the place is held until the second stage below has run. Each path must count
        // down exactly once.
        if (step.answer) {
          --self->shared_.queued;
          return self->Reply(std::move(*step.answer), keep_alive);
        }
        asio::post(self->shared_.keeps.context(), [self, rest = std::move(step.rest), keep_alive] {
          Response response = rest();
          --self->shared_.queued;
          self->Reply(std::move(response), keep_alive);
        });
      });
      return;
    }
    asio::post(shared_.reads.context(), [self = shared_from_this(), request, keep_alive] {
      self->Reply(self->shared_.service.Handle(request), keep_alive);
    });
  }

  // From a worker: back to the connection's own thread to write.
  void Reply(Response response, bool keep_alive) {
    // The stream must not be used from two threads at once, so workers never write to it
    // themselves.
    asio::post(stream_.get_executor(),
               [self = shared_from_this(), response = std::move(response), keep_alive]() mutable {
                 self->Send(std::move(response), keep_alive);
               });
  }

  // `unread`: the request was refused before the client had sent all of it.
  void Send(Response response, bool keep_alive, bool unread = false) {
    // async_write only refers to the message, so the handler holds a shared pointer to it until
    // the write is over.
    auto message = std::make_shared<http::response<http::string_body>>();
    message->version(11);
    message->result(static_cast<unsigned>(response.status));
    message->set(http::field::server, "korvand-board");
    if (!response.content_type.empty())
      message->set(http::field::content_type, response.content_type);
    message->set(http::field::cache_control, "no-store");
    for (const auto& [name, value] : response.headers)
      message->set(name, value);
    message->body() = std::move(response.body);
    message->keep_alive(keep_alive);
    // Sets the length header from the body, so it must come after the body is in place.
    message->prepare_payload();
    // The deadline set in Read still stands and may have run out while a worker was busy, so the
    // write needs a new one.
    stream_.expires_after(std::chrono::seconds(shared_.settings.request_timeout_s));
    http::async_write(
        stream_, *message,
        [self = shared_from_this(), message, unread](beast::error_code error, std::size_t) {
          if (!error && unread)
            return self->Linger();
          if (error || !message->keep_alive())
            return self->Close();
          self->Read();
        });
  }

  // Closing with the client's bytes unread would reset the connection, and
  // the client, still sending, could lose the answer before reading it: so
  // what it sends after a refusal is read and dropped until it stops, for a
  // few seconds at most.
  void Linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLinger);
    dropped_.resize(16 * 1024);
    Drop();
  }
  // Does not renew the deadline, so Linger's five seconds cover all the reads together, however
  // steadily the client sends.
  void Drop() {
    stream_.async_read_some(asio::buffer(dropped_),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                              if (error)
                                return self->stream_.close();
                              self->Drop();
                            });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  Shared& shared_;
  std::string peer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::vector<char> dropped_;  // what a refused request still sends, never kept
  static constexpr std::chrono::seconds kLinger{5};
};

}  // namespace

struct HttpServer::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  Shared shared;
  asio::signal_set signals{io, SIGINT, SIGTERM};

  Threads threads;

  // shared is built before the threads member, and both take their value from the constructor's
  // parameter, not from each other.
  Impl(Service& service, const Settings& settings, const Threads& threads)
      : shared(service, settings, threads), threads(threads) {}

  void Accept() {
    // Each socket gets a strand of its own, so one connection's handlers never overlap though
    // several threads run io.
    acceptor.async_accept(asio::make_strand(io),
                          [this](beast::error_code error, tcp::socket socket) {
                            if (!error) {
                              // Only one accept is pending at a time and the Session constructor
                              // does the counting, so no other accept can slip between this check
                              // and the count. A connection over the limit is closed without an
                              // answer.
                              if (shared.connections.load() >= shared.settings.max_connections) {
                                beast::error_code ignored;
                                socket.close(ignored);
                              } else {
                                std::make_shared<Session>(std::move(socket), shared)->Start();
                              }
                            } else if (error == asio::error::operation_aborted) {
                              // Closing the acceptor ends the chain here; after other errors
                              // accepting goes on.
                              return;
                            }
                            Accept();
                          });
  }
};

// The pools' threads are already running when the address is parsed; if a step below throws,
// destroying impl_ stops and joins them.
HttpServer::HttpServer(Service& service, const Settings& settings, const std::string& address,
                       std::uint16_t port)
    : impl_(std::make_unique<Impl>(service, settings, ThreadsFor(settings, UsableCores()))) {
  beast::error_code error;
  const auto ip = asio::ip::make_address(address, error);
  if (error)
    throw std::runtime_error("'" + address + "' is not an IP address");
  const tcp::endpoint endpoint(ip, port);
  impl_->acceptor.open(endpoint.protocol(), error);
  // Each step runs only if those before it succeeded, so error still holds the first failure when
  // it is reported.
  if (!error)
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error)
    impl_->acceptor.bind(endpoint, error);
  if (!error)
    impl_->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error)
    throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + " (" +
                             error.message() + ")");
}

HttpServer::~HttpServer() = default;

std::string HttpServer::address() const {
  return impl_->acceptor.local_endpoint().address().to_string();
}

// Asks the socket, so a server opened on port 0 reports the port the system chose.
std::uint16_t HttpServer::port() const {
  return impl_->acceptor.local_endpoint().port();
}

void HttpServer::Run() {
  // Stopping io makes run() return on every connection thread, so exchanges still under way are
  // left unfinished.
  impl_->signals.async_wait([this](beast::error_code, int) {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->io.stop();
  });
  impl_->Accept();
  // The connections' own threads, this one among them: reading and writing
  // only, never a re-simulation.
  std::vector<std::thread> more;
  // Starts at 1 because the calling thread is the first: a count of 4 starts three more.
  for (unsigned i = 1; i < impl_->threads.connections; ++i) {
    more.emplace_back([this] { impl_->io.run(); });
    pthread_setname_np(more.back().native_handle(), "kvb-connections");
  }
  impl_->io.run();
  for (std::thread& thread : more)
    thread.join();
  // Runs after the connection threads have ended, so an answer a worker still posts is never sent.
  impl_->shared.resimulations.Stop();
  impl_->shared.keeps.Stop();
  impl_->shared.reads.Stop();
}

}  // namespace korvand::board
