// The displayed and pending mode through sequences of events: what each
// event asks the dialog to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mode_selection.h"

namespace {

using quillon::ModeSelection;
using quillon::ModeSteps;

enum class Event { kHotKey, kTimer, kClick, kAgent, kScheme };

// One event in a sequence, with the selection's expected answer to it.
struct Step {
  Event event;
  int mode;          // for clicks, agent and scheme events
  int pressed;       // the button pressed afterwards
  int sent;          // the mode sent to the agent, 0 none
  bool previewing;   // afterwards
  bool shown;        // the rows were reloaded
};

// Hot key and timer events ignore step.mode.
ModeSteps Deliver(ModeSelection& selection, const Step& step) {
  switch (step.event) {
    case Event::kHotKey:
      return selection.HotKey();
    case Event::kTimer:
      return selection.PreviewEnded();
    case Event::kClick:
      return selection.Choose(step.mode);
    case Event::kAgent:
      return selection.AgentSwitched(step.mode);
    case Event::kScheme:
      return selection.SchemeChanged(step.mode);
  }
  // Reached only for a value outside Event.
  return {};
}

struct Sequence {
  const char* name;
  int start;
  std::vector<Step> steps;
};

// In the first sequence, start 2: three presses preview 3, 4 and 1 without sending anything. The
// timer then ends the preview, sends 1 and reloads the rows. With four presses the preview comes
// round to 2, so it ends with nothing sent and nothing reloaded.
TEST(ModeSelection, FollowsTheUserTheKeyAndTheAgent) {
  const Sequence sequences[] = {
      {"three presses, then the timer",
       2,
       {{Event::kHotKey, 0, 3, 0, true, false},
        {Event::kHotKey, 0, 4, 0, true, false},
        {Event::kHotKey, 0, 1, 0, true, false},
        {Event::kTimer, 0, 1, 1, false, true}}},
      {"four presses come round",
       2,
       {{Event::kHotKey, 0, 3, 0, true, false},
        {Event::kHotKey, 0, 4, 0, true, false},
        {Event::kHotKey, 0, 1, 0, true, false},
        {Event::kHotKey, 0, 2, 0, false, false}}},
      {"a click during a preview",
       1,
       {{Event::kHotKey, 0, 2, 0, true, false}, {Event::kClick, 3, 3, 3, false, true}}},
      {"a click on the mode shown",
       4,
       {{Event::kClick, 4, 4, 0, false, false}}},
      {"the scheme catches up with a preview",
       2,
       {{Event::kHotKey, 0, 3, 0, true, false}, {Event::kScheme, 3, 3, 0, false, true}}},
      {"the agent switches",
       3,
       {{Event::kAgent, 1, 1, 0, false, true}, {Event::kClick, 1, 1, 0, false, false}}},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    // A fresh selection for each sequence, so no preview carries over.
    ModeSelection selection;
    selection.Start(sequence.start);
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = sequence.steps[i];
      const ModeSteps steps = Deliver(selection, step);
      EXPECT_EQ(steps.press, step.pressed);
      EXPECT_EQ(steps.send, step.sent);
      EXPECT_EQ(selection.previewing(), step.previewing);
      // Only whether show is nonzero is checked.
      EXPECT_EQ(steps.show != 0, step.shown);
      // The preview's timer runs exactly while the selection previews.
      if (step.previewing) {
        // While previewing, the timer must start and the edits must be disabled. Otherwise only
        // the timer is checked, and it must not start.
        EXPECT_TRUE(steps.startTimer && steps.disableEdits);
      } else {
        EXPECT_FALSE(steps.startTimer);
      }
    }
  }
}

}  // namespace
