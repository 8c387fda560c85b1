#include "app/web/page_sink.h"

#include "hosts/web/page_bridge.h"

namespace korvand::web {

void PageSink::Keep(const run::EndedGame& ended) {
  hosts::page::KeepGame(static_cast<int>(ended.score), ended.frames, ended.options.c_str(),
                        ended.replay.c_str());
}

}  // namespace korvand::web
