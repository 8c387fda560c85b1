#include "tests/board/http_client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace korvand::board_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

nlohmann::json Reply::Json() const {
  // The last argument turns exceptions off: a body that is not JSON gives a discarded value.
  return nlohmann::json::parse(body, nullptr, false);
}

Reply Call(std::uint16_t port, const std::string& method, const std::string& target,
           const std::string& body, const std::map<std::string, std::string>& headers) {
  Reply reply;
  try {
    asio::io_context io;
    beast::tcp_stream stream(io);
    // Generous: a loaded machine, a submission re-simulated in a queue.
    stream.expires_after(std::chrono::seconds(120));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers)
      request.set(name, value);
    request.body() = body;
    // Sets Content-Length from the body, so it has to come after the body is in place.
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // 64 MiB, above the parser's default limit, past which the read would fail.
    parser.body_limit(64 << 20);
    http::read(stream, buffer, parser);
    const auto& response = parser.get();
    reply.status = static_cast<int>(response.result_int());
    reply.body = response.body();
    for (const auto& field : response) {
      std::string name(field.name_string());
      // Lower case lets tests look a header up by one spelling; of a repeated field the last value
      // stays.
      for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      reply.headers[name] = std::string(field.value());
    }
  } catch (const std::exception& failure) {
    reply.status = 0;
    reply.failure = failure.what();
  }
  return reply;
}

Reply Submit(std::uint16_t port, const std::string& replay, const std::string& name,
             const std::string& token, const std::string& run) {
  nlohmann::json body = {{"name", name}, {"replay", replay}};
  // An empty token or run goes out as null, not as "", and its key is there either way.
  body["token"] = token.empty() ? nlohmann::json(nullptr) : nlohmann::json(token);
  body["run"] = run.empty() ? nlohmann::json(nullptr) : nlohmann::json(run);
  return Call(port, "POST", "/api/games", body.dump(), {{"Content-Type", "application/json"}});
}

}  // namespace korvand::board_test
