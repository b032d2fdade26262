/*
 * Plays scripted keys and close requests to pollKeyboard and checks how many polls return, whether
 * the program ends and how often the pump was asked for events. A poll makes one non-blocking
 * round; q or Q found there ends the program, while another key starts a pause that blocks until a
 * further key or a close request. The pump hands out batches in order across all polls of a
 * scenario, so a key's batch decides whether it pauses, resumes or ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/Keyboard.h"
#include "support/ScriptedPump.h"

namespace tilvera {
namespace {

using testing::ProgramEnded;
using testing::ScriptedPump;
using Batch = ScriptedPump::Batch;

// Each call that lets the window system run takes the next batch of the script;
// an empty batch stands for events that bring no key (a repaint, a move).
struct PollScenario {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  std::string name;
  // A batch lists its keys and then an optional close request: {{U'x'}, true} is the key x
  // together with a request to close.
  std::vector<Batch> script;
  int polls;                 // polls attempted, one after the other
  int pollsReturned;         // of which returned to drawing
  bool ends;                 // the program was ended
  std::size_t processCalls;  // non-blocking event rounds
  std::size_t waitCalls;     // blocking waits, only ever inside a pause
};

class PollKeyboard : public ::testing::TestWithParam<PollScenario> {};

TEST_P(PollKeyboard, FollowsTheQuitAndPauseProtocol) {
  const PollScenario& scenario = GetParam();
  ScriptedPump pump(scenario.script);

  int returned = 0;
  for (int poll = 0; poll < scenario.polls; ++poll) {
    try {
      pollKeyboard(pump);
      ++returned;
      // Holds after a pause too, so the resuming key must be consumed as well as the pausing one.
      EXPECT_FALSE(pump.lastKey.has_value()) << "a key survived poll " << poll + 1;
    } catch (const ProgramEnded&) {
      break;
    }
  }

  EXPECT_EQ(returned, scenario.pollsReturned);
  EXPECT_EQ(pump.ended, scenario.ends);
  EXPECT_EQ(pump.processCalls, scenario.processCalls);
  EXPECT_EQ(pump.waitCalls, scenario.waitCalls);
}

// Q is the 17th letter, so Control+Q arrives as character 17, which is neither q nor Q and
// therefore pauses.
constexpr char32_t controlQ = 17;
// Control+Space (or Control+2, Control+@): a real key whose character is 0.
constexpr char32_t nul = 0;

// When a batch holds several keys, the last one decides. In QDuringPauseOnlyResumesAndTheNextQEnds
// the first round takes x, the wait takes q and the poll returns, then the second round takes q
// and ends: two rounds, one wait, one return.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, PollKeyboard,
    ::testing::Values(
        PollScenario{"NoKeyReturnsAfterOneRoundWithoutWaiting", {{}}, 1, 1, false, 1, 0},
        PollScenario{"NoEventAtAllReturns", {}, 1, 1, false, 1, 0},
        PollScenario{"KeyWhileDrawingPausesUntilAFurtherKey",
                     {{{U'x'}}, {}, {}, {{U'y'}}},
                     1,
                     1,
                     false,
                     1,
                     3},
        PollScenario{"LowerQWhileDrawingEnds", {{{U'q'}}}, 1, 0, true, 1, 0},
        PollScenario{"UpperQWhileDrawingEnds", {{{U'Q'}}}, 1, 0, true, 1, 0},
        PollScenario{"QDuringPauseOnlyResumesAndTheNextQEnds",
                     {{{U'x'}}, {{U'q'}}, {{U'q'}}},
                     2,
                     1,
                     true,
                     2,
                     1},
        PollScenario{"UpperQDuringPauseOnlyResumes", {{{U'x'}}, {{U'Q'}}, {}}, 2, 2, false, 2, 1},
        PollScenario{"XThenQBetweenPollsEnds", {{{U'x', U'q'}}}, 1, 0, true, 1, 0},
        PollScenario{"QThenXBetweenPollsPauses", {{{U'q', U'x'}}, {{U'y'}}}, 1, 1, false, 1, 1},
        PollScenario{"ControlQPauses", {{{controlQ}}, {{U'y'}}}, 1, 1, false, 1, 1},
        PollScenario{"NulPausesLikeAnyOtherKey", {{{nul}}, {{U'y'}}}, 1, 1, false, 1, 1},
        PollScenario{"NulEndsAPause", {{{U'x'}}, {{nul}}, {}}, 2, 2, false, 2, 1},
        PollScenario{"HeldKeyPausesOnceAndItsResumingRepeatIsConsumed",
                     {{{U'a', U'a', U'a'}}, {{U'a'}}, {}},
                     2,
                     2,
                     false,
                     2,
                     1},
        PollScenario{"HeldKeyPausesAgainAtTheNextPoll",
                     {{{U'a', U'a'}}, {{U'a'}}, {{U'a'}}, {{U'a'}}},
                     2,
                     2,
                     false,
                     2,
                     2},
        PollScenario{"CloseRequestEndsAtThePoll", {{{}, true}}, 1, 0, true, 1, 0},
        PollScenario{"CloseRequestWinsOverAPausingKey", {{{U'x'}, true}}, 1, 0, true, 1, 0},
        PollScenario{"CloseRequestEndsAPauseAtOnce", {{{U'x'}}, {}, {{}, true}}, 1, 0, true, 1, 2},
        PollScenario{
            "CloseRequestWinsOverTheResumingKey", {{{U'x'}}, {{U'y'}, true}}, 1, 0, true, 1, 1}),
    [](const ::testing::TestParamInfo<PollScenario>& info) { return info.param.name; });

}  // namespace
}  // namespace tilvera
