// Runs the window layer's posted messages that are due (the hidden windows' among them), for
// tests whose sources cannot include the window layer beside the song.
#pragma once

namespace zep::score::test {
void PumpWindowMessages();
}  // namespace zep::score::test
