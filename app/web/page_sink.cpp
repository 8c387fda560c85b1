/*
 * Adds the ended game to the run held here, then hands the page that game's replay and the whole
 * run's text.
 */
#include "app/web/page_sink.h"

#include <string>

#include "app/run/board_text.h"
#include "hosts/web/page_bridge.h"

namespace korvand::web {

void PageSink::Keep(const run::EndedGame& ended) {
  run_.games.push_back(ended.game);
  const std::string run = run::RunTextForBoard(run_);
  hosts::page::KeepGame(static_cast<int>(ended.score), ended.frames, ended.options.c_str(),
                        ended.replay.c_str(), run.c_str());
}

}  // namespace korvand::web
