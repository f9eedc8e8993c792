/*
 * Tests the step-switch logic without a dialog. The first test checks the switch plan made for
 * each Zenthra and Ostrel type. The second maps firmware type pairs to resume plans. The rest
 * drive RunSwitchClick through Click, whose callbacks record the box texts asked for, the steps
 * set and the follow-up actions, and answer with the test's chosen results. IsFree probes the two
 * named mutexes, so a test can check they are held while the box is up and released afterwards.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "object_names.h"
#include "step_switches.h"
#include "string_ids.h"
#include "switch_actions.h"
#include "unique_handle.h"

namespace {

using quillon::AfterSwitch;
using quillon::SwitchOutcome;

// Zenthra 2 is the only type here with no box, and its texts are 0. Zenthra 4 is the only one that
// undoes the step when suspend fails; Ostrel 4 has the same action but keeps the step.
TEST(StepSwitches, BoxAndFollowUpByType) {
  const struct {
    const char* name;
    quillon::SwitchPlan plan;
    bool box;
    UINT on;
    UINT off;
    AfterSwitch after;
    bool undo;
  } cases[] = {
      {"Zenthra 1", quillon::ZenthraPlan(1), true, IDS_ZENTHRA_RESTART, IDS_ZENTHRA_OFF_RESTART, AfterSwitch::kRestart,
       false},
      {"Zenthra 2", quillon::ZenthraPlan(2), false, 0, 0, AfterSwitch::kNothing, false},
      {"Zenthra 3", quillon::ZenthraPlan(3), true, IDS_ZENTHRA_WAIT, IDS_ZENTHRA_OFF_WAIT, AfterSwitch::kSleep, false},
      {"Zenthra 4", quillon::ZenthraPlan(4), true, IDS_ZENTHRA_WAIT, IDS_ZENTHRA_OFF_WAIT, AfterSwitch::kSuspendS1,
       true},
      {"Ostrel 1", quillon::OstrelPlan(1), true, IDS_OSTREL_RESTART, IDS_OSTREL_OFF_RESTART, AfterSwitch::kRestart,
       false},
      {"Ostrel 3", quillon::OstrelPlan(3), true, IDS_OSTREL_WAIT, IDS_OSTREL_OFF_WAIT, AfterSwitch::kSleep, false},
      {"Ostrel 4", quillon::OstrelPlan(4), true, IDS_OSTREL_WAIT, IDS_OSTREL_OFF_WAIT, AfterSwitch::kSuspendS1, false},
      {"Ostrel 5", quillon::OstrelPlan(5), true, IDS_OSTREL_RESTART, IDS_OSTREL_OFF_RESTART, AfterSwitch::kShutdown,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.plan.showBox, c.box);
    // The second argument says whether the switch was on, so true picks the OFF text. Run with
    // wasOn true on Ostrel 5 asks for IDS_OSTREL_OFF_RESTART.
    EXPECT_EQ(quillon::SwitchBoxText(c.plan, false), c.on);
    EXPECT_EQ(quillon::SwitchBoxText(c.plan, true), c.off);
    EXPECT_EQ(c.plan.after, c.after);
    EXPECT_EQ(c.plan.undoWhenSuspendFails, c.undo);
  }
}

// Types 0 and 2 only reset the stored steps. Type 1 (overclock) or type 5 (downclock) refreshes
// that switch, and type 4 also restores the sleep policy. For example, 0/4 gives refreshOstrel and
// restoreSleepPolicy with no reset.
TEST(StepSwitches, ResumeByTypes) {
  const struct {
    DWORD oc;
    DWORD dc;
    bool reset;
    bool restore;
    bool zenthra;
    bool ostrel;
  } cases[] = {{0, 0, true, false, false, false}, {2, 0, true, false, false, false},
               {1, 0, false, false, true, false}, {4, 0, false, true, true, false},
               {0, 5, false, false, false, true}, {0, 4, false, true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oc << "/" << c.dc);
    const quillon::ResumePlan plan = quillon::PlanResume(c.oc, c.dc);
    EXPECT_EQ(plan.resetStoredSteps, c.reset);
    EXPECT_EQ(plan.restoreSleepPolicy, c.restore);
    EXPECT_EQ(plan.refreshZenthra, c.zenthra);
    EXPECT_EQ(plan.refreshOstrel, c.ostrel);
  }
}

// True when no one holds the mutex: creating it makes a new one.
bool IsFree(const wchar_t* name) {
  kd::UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, name));
  // GetLastError must be read straight after CreateMutexW, before any other call can overwrite it.
  // ERROR_ALREADY_EXISTS means another handle already held the name.
  return mutex && ::GetLastError() != ERROR_ALREADY_EXISTS;
}

// A click as the dialog runs it, recording what it was asked to do.
struct Click {
  bool ok = true;
  bool suspendWorks = true;
  std::vector<UINT> boxes;
  std::vector<bool> steps;
  std::vector<AfterSwitch> actions;
  bool mutexesHeldInside = false;

  SwitchOutcome Run(const quillon::SwitchPlan& plan, bool wasOn) {
    quillon::SwitchCallbacks callbacks;
    callbacks.confirm = [this](UINT text) {
      boxes.push_back(text);
      // Set on every confirm, so it shows whether both mutexes were taken while the box would be
      // showing.
      mutexesHeldInside = !IsFree(kd::names::kSuspendMutex) && !IsFree(kd::names::kMsgDlgMutex);
      return ok;
    };
    callbacks.setStep = [this](bool on) { steps.push_back(on); };
    callbacks.afterSwitch = [this](AfterSwitch after) {
      actions.push_back(after);
      // Reports failure only for a suspend when suspendWorks is false; every other action counts
      // as done.
      return after != AfterSwitch::kSuspendS1 || suspendWorks;
    };
    return quillon::RunSwitchClick(plan, wasOn, callbacks);
  }
};

// A refused box must return kCancelled with no step and no action, and leave both mutexes free.
TEST(StepSwitches, CancelChangesNothingAndFreesBothMutexes) {
  Click click;
  click.ok = false;
  EXPECT_EQ(click.Run(quillon::ZenthraPlan(1), false), SwitchOutcome::kCancelled);
  EXPECT_EQ(click.boxes, std::vector<UINT>{IDS_ZENTHRA_RESTART});
  EXPECT_TRUE(click.mutexesHeldInside);
  EXPECT_TRUE(click.steps.empty());
  EXPECT_TRUE(click.actions.empty());
  EXPECT_TRUE(IsFree(kd::names::kSuspendMutex));
  EXPECT_TRUE(IsFree(kd::names::kMsgDlgMutex));
}

// Type 2 sets the step to the opposite of wasOn without a box. Ostrel 5 starting on shows the OFF
// box, clears the step and then asks for the shutdown.
TEST(StepSwitches, AcceptedSwitchTogglesThenActs) {
  Click type2;
  EXPECT_EQ(type2.Run(quillon::ZenthraPlan(2), false), SwitchOutcome::kSwitched);
  EXPECT_TRUE(type2.boxes.empty());
  EXPECT_EQ(type2.steps, std::vector<bool>{true});

  Click shutdown;
  EXPECT_EQ(shutdown.Run(quillon::OstrelPlan(5), true), SwitchOutcome::kSwitched);
  EXPECT_EQ(shutdown.boxes, std::vector<UINT>{IDS_OSTREL_OFF_RESTART});
  EXPECT_EQ(shutdown.steps, std::vector<bool>{false});
  EXPECT_EQ(shutdown.actions, std::vector<AfterSwitch>{AfterSwitch::kShutdown});
  EXPECT_TRUE(IsFree(kd::names::kMsgDlgMutex));
}

// After the failed suspend, Zenthra 4 records the step set and then cleared, ending in
// kSwitchedBack. Ostrel 4 keeps its single step and reports kSwitched.
TEST(StepSwitches, FailedSuspendPutsZenthraBackOnly) {
  Click zenthra;
  zenthra.suspendWorks = false;
  EXPECT_EQ(zenthra.Run(quillon::ZenthraPlan(4), false), SwitchOutcome::kSwitchedBack);
  EXPECT_EQ(zenthra.steps, (std::vector<bool>{true, false}));

  Click ostrel;
  ostrel.suspendWorks = false;
  EXPECT_EQ(ostrel.Run(quillon::OstrelPlan(4), false), SwitchOutcome::kSwitched);
  EXPECT_EQ(ostrel.steps, std::vector<bool>{true});
}

// While first holds the guard, a second click returns kBusy without touching the step, and the
// guard's mutex stays taken.
TEST(StepSwitches, ASecondClickWhileTheFirstIsHandledIsIgnored) {
  quillon::SwitchGuard first;
  ASSERT_TRUE(first.held());
  Click second;
  EXPECT_EQ(second.Run(quillon::ZenthraPlan(2), false), SwitchOutcome::kBusy);
  EXPECT_TRUE(second.steps.empty());
  EXPECT_FALSE(IsFree(kd::names::kMsgDlgMutex)) << "the first click still holds its mutex";
}

}  // namespace
