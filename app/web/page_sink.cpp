#include "app/web/page_sink.h"

#include <string>

#include "hosts/web/page_bridge.h"
#include "platform/replay_compact.h"

namespace korvand::web {

void PageSink::Keep(const run::EndedGame& ended) {
  run_.games.push_back(ended.game);
  std::string run = platform::WriteReplay(run_);
  if (run.size() > kLargestFullRun)
    run = platform::WriteCompactReplay(run_);
  hosts::page::KeepGame(static_cast<int>(ended.score), ended.frames, ended.options.c_str(),
                        ended.replay.c_str(), run.c_str());
}

}  // namespace korvand::web
