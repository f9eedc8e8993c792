// The gadgets' switch, shared by the Zenthra and the Quovi gadget: it reads
// the firmware's step through Orbelle.KGenAdapt, asks it to switch, and
// re-reads the step when the Orbelle.StateRefresh control says so (a
// resume, a cancelled switch). The page supplies the view: an object with
// show(on, available).

var OrbelleSteps = {
  zenthra: { onSteps: [2, 3] },
  quovi: { onSteps: [4, 5] }
};

function OrbelleGadget(feature, refresh, adapter, view) {
  this.feature = feature;
  this.refresh = refresh;
  this.adapter = adapter;
  this.view = view;
  this.on = false;
  // The adapter tells the control's window of a cancelled switch.
  this.adapter.notifyWnd = refresh.notifyWnd;
}

// The step index the firmware has in force (1 normal, 2-3 overclock, 4-5
// downclock, 6 automatic), 0 when it cannot be read.
OrbelleGadget.prototype.readStep = function () {
  return this.feature == "zenthra" ? this.adapter.GetOverclockState() : this.adapter.GetDownclockState();
};

OrbelleGadget.prototype.update = function () {
  var step = this.readStep();
  var onSteps = OrbelleSteps[this.feature].onSteps;
  this.on = step == onSteps[0] || step == onSteps[1];
  this.view.show(this.on, step != 0);
  return step;
};

// The user clicked the switch: ask for the other state. False while a
// confirmation box of the adapter is open.
OrbelleGadget.prototype.toggle = function () {
  if (this.adapter.lockGadget) return false;
  if (this.feature == "zenthra") {
    this.adapter.SetOverclockState(!this.on);
  } else {
    this.adapter.SetDownclockState(!this.on);
  }
  return true;
};

// The control's Refresh event: 1 after a resume, 2 after a cancelled box.
OrbelleGadget.prototype.onRefresh = function (controlCode) {
  this.update();
};

// The gadget page: the switch image and the state text show the adapter's
// answer; the page calls these from its load and Refresh handlers.
var gadget = null;

function OrbelleGadgetPage(feature, stateRefresh) {
  var view = {
    show: function (on, available) {
      document.getElementById("switch").src = on ? "images/switch_on.png" : "images/switch_off.png";
      document.getElementById("state").innerText = available ? (on ? "On" : "Off") : "";
    }
  };
  gadget = new OrbelleGadget(feature, stateRefresh, new ActiveXObject("Orbelle.KGenAdapt"), view);
  gadget.update();
}
