// Runs a gadget's own switch script (orbelle_gadget.js from the gadget's
// folder) under the script host, as the gadget page does, with the page's
// view replaced by a record of what it would show.
//
//   cscript gadget_driver.js <gadget folder> <zenthra|quovi> [toggle]
//
// Exit code: the step read at start * 10 + 1 when the view shows "on",
// + 2 when the switch was started; 255 when the script cannot be loaded.
// The code is also written out as soon as it is known: a switch that
// restarts the machine ends the script with the session's other programs,
// maybe before it quits.
var args = WScript.Arguments;
var fso = new ActiveXObject("Scripting.FileSystemObject");
var scriptPath = fso.BuildPath(args(0), "orbelle_gadget.js");
if (!fso.FileExists(scriptPath)) WScript.Quit(255);
eval(fso.OpenTextFile(scriptPath, 1).ReadAll());

var shown = null;
var view = { show: function (on, available) { shown = on; } };
var gadget = new OrbelleGadget(args(1), new ActiveXObject("Orbelle.StateRefresh"),
                               new ActiveXObject("Orbelle.KGenAdapt"), view);
var code = gadget.update() * 10 + (shown ? 1 : 0);
var switched = args.length > 2 && args(2) == "toggle" && gadget.toggle();
if (switched) code += 2;
WScript.Echo(code);
if (switched) {
  // The host has no sleep: wait for the box to open and close (the test
  // answers it), so the switch runs to its end before the objects go.
  while (!gadget.adapter.lockGadget) {}
  while (gadget.adapter.lockGadget) {}
}
// Quit ends the process at once: the objects go first, and the adapter's
// release lets its switch finish.
gadget.adapter = null;
gadget = null;
CollectGarbage();
WScript.Quit(code);
