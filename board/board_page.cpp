/*
 * Builds the board page and its stylesheet as plain strings, keeping no state between calls.
 * RenderBoardPage writes one section per period, in the order given; titles, names, dates and ids
 * pass through EscapeHtml on their way into the markup, while numbers go in as they are. The class
 * names it writes are the ones BoardStyle colours, so the two must change together.
 */
#include "board/board_page.h"

namespace korvand::board {

// Works through the text once and never rereads its output, so the ampersand that opens an added
// entity is not escaped in turn. A second call on the result would escape it, so text must pass
// through just once.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string RenderBoardPage(const std::vector<std::pair<std::string, BoardAnswer>>& periods,
                            int fps, bool watchable) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Kor-Vand: the board</title>\n"
      "<link rel=\"stylesheet\" href=\"/board/board.css\">\n</head>\n<body>\n"
      "<h1>Kor-Vand: the board</h1>\n<p>Every game here was played again by the board from its "
      "keys; the scores are the board's own. Games at " +
      std::to_string(fps) + " frames a second.</p>\n";
  for (const auto& [title, answer] : periods) {
    html += "<section>\n<h2>" + EscapeHtml(title) + "</h2>\n";
    if (answer.entries.empty()) {
      html += "<p class=\"empty\">No games yet.</p>\n</section>\n";
      continue;
    }
    html +=
        "<table>\n<thead><tr><th>rank</th><th>name</th><th>score</th><th>frames</th>"
        "<th>kept</th>";
    // This empty heading pairs with the link cell in each row below; both must test the same flag
    // or the columns fall out of step.
    if (watchable)
      html += "<th></th>";
    html += "</tr></thead>\n<tbody>\n";
    for (const Entry& entry : answer.entries) {
      // The first ten characters of the RFC 3339 text are the UTC date:
      // 2027-01-04T07:05:05.123456Z shows as 2027-01-04.
      html += "<tr><td>" + std::to_string(entry.rank) + "</td><td>" + EscapeHtml(entry.name) +
              (entry.announced ? "" : " <span class=\"unannounced\">(not announced)</span>") +
              "</td><td>" + std::to_string(entry.score) + "</td><td>" +
              std::to_string(entry.frames) + "</td><td>" +
              EscapeHtml(Rfc3339(entry.kept_at).substr(0, 10)) + "</td>";
      if (watchable)
        html += "<td><a href=\"/?replay=/api/games/" + EscapeHtml(entry.id) +
                "/replay\">watch</a></td>";
      html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n</section>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}

std::string BoardStyle() {
  return "body { background: #000; color: #ccc; font-family: monospace; margin: 2em; }\n"
         "h1, h2 { color: #fff; }\n"
         "table { border-collapse: collapse; margin-bottom: 2em; }\n"
         "th, td { padding: 0.2em 1em; text-align: right; }\n"
         "td:nth-child(2), th:nth-child(2) { text-align: left; }\n"
         "a { color: #5ff; }\n"
         ".unannounced, .empty { color: #888; }\n";
}

}  // namespace korvand::board
