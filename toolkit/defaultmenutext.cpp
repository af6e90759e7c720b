#include "toolkit/defaultmenutext.h"

namespace qel {

// clang-format off
const char defaultMenuText[] = R"menu((&File
  ("&New\aCtrl+N" [visibleWhen notRunningOrUpdating] [desc "Creates a new program"]
    fileNew
  )
  ("&Open...\aCtrl+O" [visibleWhen notRunningOrUpdating] [desc "Opens an existing program"]
    fileOpen
  )
  ("&Merge..." [visibleWhen mergeAllowed] [desc "Adds the objects of a program file to the work area"]
    getDevices
  )
  ("Merge &Library..." [visibleWhen mergeAllowed] [desc "Adds the user functions of a program file"]
    mergeLibrary
  )
  [separator]
  ("&Save\aCtrl+S" [visibleWhen saveAllowed] [desc "Saves the program"]
    fileSave
  )
  ("Save &As...\aCtrl+W" [visibleWhen saveAllowed] [desc "Saves the program under a new name"]
    fileSaveAs
  )
  ("Sa&ve Objects..." [visibleWhen saveObjectsAllowed] [desc "Saves the selected objects in a file"]
    fileSaveObjects
  )
  ("Save S&ecured RunTime Version..." [visibleWhen saveSecuredAllowed] [desc "Saves a version of the program that cannot be edited"]
    fileSecure
  )
  ("Save Do&cumentation..." [visibleWhen saveDocumentationAllowed] [desc "Saves a description of the program"]
    fileSaveDocumentation
  )
  [separator]
  ("De&fault Preferences" [desc "Changes the default preferences"]
    setGlobalProperties
  )
  [separator]
  ("P&rint Screen..." [desc "Prints the contents of the Xo Qel window"]
    printScreen
  )
  ("Pr&int Program..." [visibleWhen printAllAllowed] [desc "Prints the program"]
    printProgram
  )
  ("Prin&t Objects..." [visibleWhen objectsSelected] [desc "Prints the selected objects"]
    printSelectedObjects
  )
  ("Print Set&up..." [desc "Chooses the printer and its settings"]
    printSetup
  )
  [separator]
  ("E&xit\aCtrl+E" [visibleWhen notRunningOrUpdating] [desc "Quits Xo Qel and prompts to save the program"]
    fileExit
  )
)
(&Edit
  ("Cu&t\aCtrl+X" [visibleWhen cutAllowed] [desc "Moves the selected objects to the clipboard"]
    cutSelectedObjects
  )
  ("&Copy\aCtrl+C" [visibleWhen copyAllowed] [desc "Copies the selected objects to the clipboard"]
    copySelectedObjects
  )
  ("&Paste\aCtrl+V" [visibleWhen pasteAllowed] [desc "Places the objects on the clipboard in the work area"]
    pasteObjects
  )
  ("Select A&ll\aCtrl+A" [visibleWhen selectAllowed] [desc "Selects every object of the work area"]
    selectAllObjects
  )
  [separator]
  ("&Delete Line\aShift+Ctrl+LB" [visibleWhen deleteLineAllowed] [desc "Deletes a line"]
    deleteLine
  )
  ("Clean &Up Lines" [visibleWhen cleanUpLinesAllowed] [desc "Reroutes the lines"]
    cleanUpLines
  )
  [separator]
  ("&Find...\aCtrl+F" [visibleWhen findAllowed] [desc "Finds objects and texts in the program"]
    findSomething
  )
  ("Find &Results\aCtrl+R" [visibleWhen findResultsExist] [desc "Shows the results of the last search"]
    findResults
  )
  [separator]
  ("&Add To Panel" [visibleWhen addToPanelAllowed] [desc "Adds the selected objects to the panel"]
    editAddToPanel
  )
  ("Ali&gn" [desc "Aligns the selected objects"]
    ("&Middles" [visibleWhen contextObjectsSelected] [desc "Aligns the middles of the selected objects"]
      centerAlignHorizontal
    )
    ("&Tops" [visibleWhen contextObjectsSelected] [desc "Aligns the tops of the selected objects"]
      topAlignHorizontal
    )
    ("&Bottoms" [visibleWhen contextObjectsSelected] [desc "Aligns the bottoms of the selected objects"]
      bottomAlignHorizontal
    )
    [separator]
    ("&Centers" [visibleWhen contextObjectsSelected] [desc "Aligns the centres of the selected objects"]
      centerAlignVertical
    )
    ("&Lefts" [visibleWhen contextObjectsSelected] [desc "Aligns the left edges of the selected objects"]
      leftAlignVertical
    )
    ("&Rights" [visibleWhen contextObjectsSelected] [desc "Aligns the right edges of the selected objects"]
      rightAlignVertical
    )
    [separator]
    ("&Space Equally" [visibleWhen spaceEquallyAllowed] [checkWhen alignmentSpacingWanted] [desc "Spaces the aligned objects equally"]
      toggleAlignmentSpacing
    )
    ("&Undo Last Arrangement" [visibleWhen alignUndoPermitted] [desc "Puts the objects back where they were before the last alignment"]
      undoLastAlign
    )
  )
  [separator]
  ("Create U&serObject..." [visibleWhen createSubAllowed] [desc "Makes a user object of the selected objects"]
    createUserObject
  )
  ("Create UserFu&nction..." [visibleWhen createSubAllowed] [desc "Makes a user function of the selected objects"]
    createUserFunction
  )
  ("&Edit UserFunction..." [visibleWhen hasLocalOrExtUF] [desc "Opens a user function for editing"]
    editLocalUF
  )
)
(&View
  ("&Variables..." [visibleWhen hasGlobalVars] [desc "Lists the variables of the program"]
    viewGlobals
  )
  ("&Last Error" [visibleWhen haveLastError] [desc "Shows the last error again"]
    showLastError
  )
  [separator]
  ("&Main\aCtrl+M" [desc "Shows the main program"]
    openRootCarrier
  )
  ("&Execution Window" [visibleWhen popupPanelVisible] [desc "Shows the execution window"]
    openExecutionWindow
  )
  [separator]
  ("&Program Explorer" [checkWhen programExplorerVisible] [desc "Shows or hides the program explorer"]
    toggleProgramExplorer
  )
  ("&Call Stack" [visibleWhen callStackAllowed] [checkWhen callStackVisible] [desc "Shows or hides the call stack"]
    toggleCallStack
  )
  ("Pro&filer" [visibleWhen profilerAllowed] [checkWhen profilerVisible] [desc "Shows or hides the profiler"]
    toggleProfiler
  )
  [separator]
  ("&Toolbar" [checkWhen standardToolbarVisible] [desc "Shows or hides the toolbar"]
    toggleStandardToolbar
  )
  ("&Status Bar" [checkWhen statusBarVisible] [desc "Shows or hides the status bar"]
    toggleStatusBar
  )
)
(De&bug
  ("&Run/Resume\aCtrl+G" [visibleWhen runEnabled] [desc "Runs or resumes the program"]
    runProgram
  )
  ("&Pause\aCtrl+P" [visibleWhen pauseEnabled] [desc "Pauses the program"]
    pauseProgram
  )
  ("&Stop" [visibleWhen stopEnabled] [desc "Stops the program"]
    stopProgram
  )
  ("Step &Into\aCtrl+T" [visibleWhen stepEnabled] [desc "Runs the next object, stepping into functions"]
    stepIntoFunc
  )
  ("Step O&ver" [visibleWhen stepEnabled] [desc "Runs the next object, stepping over functions"]
    stepOverFunc
  )
  ("Step &Out" [visibleWhen stepEnabled] [desc "Runs to the end of the current function"]
    stepOutOfFunc
  )
  [separator]
  ("&Toggle Breakpoint\aCtrl+B" [visibleWhen objectsSelected] [desc "Sets or clears breakpoints on the selected objects"]
    toggleBreakpoint
  )
  ("&Clear All Breakpoints" [visibleWhen breakpointsAllowed] [desc "Clears every breakpoint"]
    debugClearAllBreakpoints
  )
  ("&Activate Breakpoints" [visibleWhen breakpointsAllowed] [checkWhen breakpointsActive] [desc "Turns the breakpoints on or off"]
    toggleBreakpointActivation
  )
  [separator]
  ("Show &Data Flow" [visibleWhen flowAllowed] [checkWhen dataFlowEnabled] [desc "Shows the data moving along the lines"]
    toggleDataFlow
  )
  ("Show &Execution Flow" [visibleWhen flowAllowed] [checkWhen execFlowEnabled] [desc "Highlights each object as it runs"]
    toggleExecFlow
  )
  [separator]
  ("&Line Probe\aShift+LB" [visibleWhen lineProbeAllowed] [desc "Shows the value on a line"]
    lineProbe
  )
  ("&Object Probe\aShift+LB" [visibleWhen objectProbeAllowed] [desc "Shows the state of an object"]
    objectProbe
  )
)
(F&low
  ("&Start" [visibleWhen isLoadable] [desc "Starts the thread it is attached to"]
    createObject: `(component 0 "Start25"
      (views (icon) (detail) (title off) (active detail)))
  )
  ("&If/Then/Else" [visibleWhen isLoadable] [desc "Branches on a condition"]
    createObject: `(component 0 "IfThenElse"
      (interface
        (input 1 (name "A") (optional yes) (type data))
        (output 1 (name "Then") (optional no) (type data))
        (output 2 (name "Else") (optional no) (type data)))
      (implementation (expr "0<=A AND A<10"))
      (views (icon) (detail) (terminals on) (active detail)))
  )
  ("&Conditional" [desc "Branches on a comparison of two values"]
    ("&If A == B" [visibleWhen isLoadable] [desc "Branches when A equals B"]
      createObject: `(component 0 "IfThenElse"
        (name "If A == B")
        (interface
          (input 1 (name "A") (optional yes) (type data))
          (input 2 (name "B") (optional yes) (type data))
          (output 1 (name "Then") (optional no) (type data))
          (output 2 (name "Else") (optional no) (type data)))
        (implementation (expr "A == B"))
        (views (icon) (detail) (terminals on) (active icon)))
    )
    ("If A ~= B" [visibleWhen isLoadable] [desc "Branches when A almost equals B"]
      createObject: `(component 0 "IfThenElse"
        (name "If A ~= B")
        (interface
          (input 1 (name "A") (optional yes) (type data))
          (input 2 (name "B") (optional yes) (type data))
          (output 1 (name "Then") (optional no) (type data))
          (output 2 (name "Else") (optional no) (type data)))
        (implementation (expr "A ~= B"))
        (views (icon) (detail) (terminals on) (active icon)))
    )
    ("I&f A != B" [visibleWhen isLoadable] [desc "Branches when A differs from B"]
      createObject: `(component 0 "IfThenElse"
        (name "If A != B")
        (interface
          (input 1 (name "A") (optional yes) (type data))
          (input 2 (name "B") (optional yes) (type data))
          (output 1 (name "Then") (optional no) (type data))
          (output 2 (name "Else") (optional no) (type data)))
        (implementation (expr "A != B"))
        (views (icon) (detail) (terminals on) (active icon)))
    )
    ("If A <  B" [visibleWhen isLoadable] [desc "Branches when A is less than B"]
      createObject: `(component 0 "IfThenElse"
        (name "If A < B")
        (interface
          (input 1 (name "A") (optional yes) (type data))
          (input 2 (name "B") (optional yes) (type data))
          (output 1 (name "Then") (optional no) (type data))
          (output 2 (name "Else") (optional no) (type data)))
        (implementation (expr "A < B"))
        (views (icon) (detail) (terminals on) (active icon)))
    )
    ("If A >  B" [visibleWhen isLoadable] [desc "Branches when A is greater than B"]
      createObject: `(component 0 "IfThenElse"
        (name "If A > B")
        (interface
          (input 1 (name "A") (optional yes) (type data))
          (input 2 (name "B") (optional yes) (type data))
          (output 1 (name "Then") (optional no) (type data))
          (output 2 (name "Else") (optional no) (type data)))
        (implementation (expr "A > B"))
        (views (icon) (detail) (terminals on) (active icon)))
    )
    ("If A <= B" [visibleWhen isLoadable] [desc "Branches when A is at most B"]
      createObject: `(component 0 "IfThenElse"
        (name "If A <= B")
        (interface
          (input 1 (name "A") (optional yes) (type data))
          (input 2 (name "B") (optional yes) (type data))
          (output 1 (name "Then") (optional no) (type data))
          (output 2 (name "Else") (optional no) (type data)))
        (implementation (expr "A <= B"))
        (views (icon) (detail) (terminals on) (active icon)))
    )
    ("If A >= B" [visibleWhen isLoadable] [desc "Branches when A is at least B"]
      createObject: `(component 0 "IfThenElse"
        (name "If A >= B")
        (interface
          (input 1 (name "A") (optional yes) (type data))
          (input 2 (name "B") (optional yes) (type data))
          (output 1 (name "Then") (optional no) (type data))
          (output 2 (name "Else") (optional no) (type data)))
        (implementation (expr "A >= B"))
        (views (icon) (detail) (terminals on) (active icon)))
    )
  )
  ("&Repeat" [desc "Repeats part of a program"]
    ("&For Count" [visibleWhen isLoadable] [desc "Repeats a number of times"]
      createObject: `(component 0 "ForCount"
        (interface
          (output 1 (name "Count") (optional no) (type data)))
        (implementation (count 10))
        (views (icon (iconImage "loop.icn")) (detail) (active detail)))
    )
    ("For &Range" [visibleWhen isLoadable] [desc "Repeats over a range of values"]
      createObject: `(component 0 "ForRange"
        (interface
          (output 1 (name "Data") (optional no) (type data)))
        (implementation (from 0) (thru 9) (step 1))
        (views (icon (iconImage "loop.icn")) (detail) (active detail)))
    )
    ("For &Log Range" [visibleWhen isLoadable] [desc "Repeats over a logarithmic range of values"]
      createObject: `(component 0 "ForLogRange"
        (interface
          (output 1 (name "Data") (optional no) (type data)))
        (implementation (from 1) (thru 1000) (perDecade 10))
        (views (icon (iconImage "loop.icn")) (detail) (active detail)))
    )
    ("&Until Break" [visibleWhen isLoadable] [desc "Repeats until a Break is reached"]
      createObject: `(component 0 "RepeatUntilBreak"
        (interface
          (output 1 (name "Continuous") (optional no) (type data)))
        (views (icon (iconImage "loop.icn")) (detail) (active detail)))
    )
    ("&On Cycle" [visibleWhen isLoadable] [desc "Repeats at a fixed interval"]
      createObject: `(component 0 "OnCycle"
        (interface
          (output 1 (name "Alarm") (optional no) (type data)))
        (implementation (cycle 1))
        (views (icon (iconImage "loop.icn")) (detail) (active detail)))
    )
    [separator]
    ("&Next" [visibleWhen isLoadable] [desc "Goes on with the next iteration of the loop"]
      createObject: `(component 0 "Next"
        (views (icon) (detail) (active icon)))
    )
    ("&Break" [visibleWhen isLoadable] [desc "Leaves the loop"]
      createObject: `(component 0 "Break"
        (views (icon) (detail) (active icon)))
    )
  )
  [separator]
  ("&Junction" [visibleWhen isLoadable] [desc "Joins several data lines into one"]
    createObject: `(component 0 "Junction"
      (name "JCT")
      (interface
        (input 1 (name "A") (optional no) (type data))
        (input 2 (name "B") (optional no) (type data))
        (output 1 (name "Data") (optional no) (type data)))
      (views (icon) (detail) (active icon)))
  )
  ("&Do" [visibleWhen isLoadable] [desc "Starts the objects attached to its output"]
    createObject: `(component 0 "Do"
      (interface
        (output 1 (name "Do") (optional no) (type data)))
      (views (icon) (detail) (active icon)))
  )
  ("&Gate" [visibleWhen isLoadable] [desc "Passes data on when its sequence input fires"]
    createObject: `(component 0 "Gate"
      (interface
        (input 1 (name "A") (tag "InData") (optional no) (type data))
        (output 1 (name "X") (optional no) (type data)))
      (views (icon) (detail) (active icon)))
  )
  ("Sample && &Hold" [visibleWhen isLoadable] [desc "Holds a sampled value until triggered"]
    createObject: `(component 0 "SampleHold"
      (interface
        (input 1 (name "InData") (optional no) (type data))
        (input 2 (name "XEQ") (optional no) (type trigger))
        (output 1 (name "OutData") (optional no) (type data)))
      (views (icon) (detail) (active icon)))
  )
  ("C&onfirm (OK)" [visibleWhen isLoadable] [desc "Waits for the user to confirm"]
    createObject: `(component 0 "Confirm25"
      (interface
        (output 1 (name "Go") (optional no) (type data)))
      (views (icon) (detail) (title off) (active detail)))
  )
  ("De&lay" [visibleWhen isLoadable] [desc "Waits a time before going on"]
    createObject: `(component 0 "Delay"
      (interface
        (output 1 (name "Done") (optional no) (type data)))
      (implementation (delay 1))
      (views (icon) (detail) (active icon)))
  )
  [separator]
  ("Exit &Thread" [visibleWhen isLoadable] [desc "Ends the current thread"]
    createObject: `(component 0 "ExitThread"
      (views (icon) (detail) (active icon)))
  )
  ("Exit &UserObject" [visibleWhen isLoadable] [desc "Leaves the current user object"]
    createObject: `(component 0 "ExitContext"
      (views (icon) (detail) (active icon)))
  )
  ("Sto&p" [visibleWhen isLoadable] [desc "Stops the program"]
    createObject: `(component 0 "ExitProcess"
      (implementation (code 0))
      (views (icon (iconImage "stop.icn")) (detail) (active icon)))
  )
  [separator]
  ("Raise &Error" [visibleWhen isLoadable] [desc "Raises an error with a code and a message"]
    createObject: `(component 0 "Escape"
      (implementation (code 1) (message "User Generated Error"))
      (views (icon) (detail) (active icon)))
  )
)
(&Device
  ("&Formula" [visibleWhen isLoadable] [desc "Evaluates an expression"]
    createObject: `(component 0 "Formula"
      (interface
        (input 1 (name "A") (optional yes) (type data))
        (output 1 (name "Result") (optional yes) (type data)))
      (implementation (expr 1 "2*A+3"))
      (views (icon) (detail) (active detail)))
  )
  ("Function && Object Bro&wser\aCtrl+I" [visibleWhen isLoadable] [desc "Browses the functions and objects that can be used"]
    browseFunctions
  )
  ("U&serObject" [visibleWhen isLoadable] [desc "Creates a user object"]
    createObject: `(component 0 "Context"
      (name "UserObject")
      (implementation (configuration) (popupMoveable))
      (views (icon) (detail (extent 350 300)) (active icon)))
  )
  [separator]
  ("&UserFunction" [visibleWhen isLoadable] [desc "Creates a user function"]
    createUserFunction: `(component 0 "UserFunction"
      (name "UserFunction")
      (implementation (configuration) (popupMoveable))
      (views (icon) (detail (extent 350 300)) (active detail)))
  )
  ("&Call" [visibleWhen isLoadable] [desc "Calls a function"]
    createObject: `(component 0 "Call"
      (name "Call Function")
      (implementation (callFunc "myFunction") (parmMode "rev30"))
      (views (icon) (detail) (active icon)))
  )
  ("&Import Library" [visibleWhen isLoadable] [desc "Loads a library of functions"]
    createObject: `(component 0 "Import"
      (name "Import Library")
      (implementation (libName "myLib") (fileName "myFile"))
      (views (icon) (detail) (active icon)))
  )
  ("&Delete Library" [visibleWhen isLoadable] [desc "Unloads a library of functions"]
    createObject: `(component 0 "Delete"
      (name "Delete Library")
      (implementation (libName "myLib"))
      (views (icon) (detail) (active icon)))
  )
  [separator]
  ("S&equencer" [visibleWhen isLoadable] [desc "Conditionally executes a sequence of functions"]
    createObject: `(component 0 "Sequencer"
      (interface
        (output 1 (name "Return") (tag "Return") (lock name constraints) (optional yes) (type data))
        (output 2 (name "Log") (tag "Log") (lock name) (optional yes) (type data)))
      (implementation (logfields "name" "pass" "result") (procedure test1 LOGEN TESTEX:testFunc(a) RANGEEX: 0 LE .5 LE 1))
      (views (icon) (detail) (active detail)))
  )
  ("Virtua&l Source" [desc "Generates waveforms without an instrument"]
    ("&Function Generator" [visibleWhen isLoadable] [desc "Generates a periodic waveform"]
      createObject: `(component 0 "VFunctionGenerator"
        (interface
          (output 1 (name "Func") (optional no) (type data)))
        (views (icon (iconImage "virtual.icn")) (detail) (active detail)))
    )
    ("&Pulse Generator" [visibleWhen isLoadable] [desc "Generates a pulse waveform"]
      createObject: `(component 0 "VPulseGenerator"
        (interface
          (output 1 (name "pulse WF") (optional no) (type data)))
        (views (icon (iconImage "virtual.icn")) (detail) (active detail)))
    )
    ("&Noise Generator" [visibleWhen isLoadable] [desc "Generates a noise waveform"]
      createObject: `(component 0 "VNoiseGenerator"
        (interface
          (output 1 (name "noise WF") (optional no) (type data)))
        (views (icon (iconImage "virtual.icn")) (detail) (active detail)))
    )
  )
  ("&Regression" [visibleWhen isLoadable] [desc "Fits a curve to a list of points"]
    createObject: `(component 0 "Regression"
      (interface
        (input 1 (name "Point List") (tag "InCoords") (optional no) (type data) (requires (datatype Coord) (shape Any)))
        (output 1 (name "Fitted Data") (tag "OutCoords") (optional no) (type data))
        (output 2 (name "Coeffs") (optional no) (type data))
        (output 3 (name "Goodness") (optional no) (type data)))
      (implementation (attr fit LIN) (attr order 2))
      (views (icon) (detail) (active detail)))
  )
  [separator]
  ("C&ounter" [visibleWhen isLoadable] [desc "Counts the data it receives"]
    createObject: `(component 0 "Counter"
      (interface
        (input 1 (name "Data") (optional no) (type data))
        (output 1 (name "Count") (optional no) (type data)))
      (views (icon) (detail) (active icon)))
  )
  ("&Accumulator" [visibleWhen isLoadable] [desc "Sums the data it receives"]
    createObject: `(component 0 "Accumulator"
      (interface
        (input 1 (name "Data") (tag "InData") (optional no) (type data) (requires (datatype Any) (shape Scalar)))
        (output 1 (name "Data") (tag "accumData") (optional no) (type data)))
      (views (icon) (detail) (active icon)))
  )
  ("&Timer" [visibleWhen isLoadable] [desc "Measures the time between two events"]
    createObject: `(component 0 "Timer"
      (interface
        (input 1 (name "Time1") (optional no) (type data))
        (input 2 (name "Time2") (optional no) (type data))
        (output 1 (name "T2 - T1") (tag "dTime") (optional no) (type data)))
      (views (icon (iconImage "timer.icn")) (detail) (active icon)))
  )
  [separator]
  ("S&hift Register" [visibleWhen isLoadable] [desc "Keeps the previous values of its input"]
    createObject: `(component 0 "ShiftRegister"
      (interface
        (input 1 (name "Data") (optional no) (type data))
        (output 1 (name "Current") (optional no) (type data))
        (output 2 (name "1 Prev") (optional yes) (type data)))
      (views (icon) (detail) (active icon)))
  )
  ("DeMulti&plexer" [visibleWhen isLoadable] [desc "Sends data to the output chosen by an address"]
    createObject: `(component 0 "DeMultiplexer"
      (interface
        (input 1 (name "Data") (optional no) (type data))
        (input 2 (name "Addr") (optional no) (type data) (requires (datatype Int32) (shape Scalar)))
        (output 1 (name "Addr 0") (optional no) (type data))
        (output 2 (name "Addr 1") (optional yes) (type data)))
      (views (icon) (detail) (active icon)))
  )
  ("Co&mparator" [visibleWhen isLoadable] [desc "Compares test values with a reference"]
    createObject: `(component 0 "Comparator"
      (interface
        (input 1 (name "Ref Value") (tag "RefValue") (optional no) (type data))
        (input 2 (name "Test Value") (tag "TestValue") (optional no) (type data))
        (output 1 (name "Passed") (optional yes) (type data))
        (output 2 (name "Failed") (optional yes) (type data))
        (output 3 (name "Failures") (optional yes) (type data)))
      (implementation (attr relation "=="))
      (views (icon) (detail) (active icon)))
  )
  [separator]
  ("Acti&veX Automation References..." [visibleWhen typeLibListAvailable] [desc "Chooses the automation libraries the program uses"]
    showTypeLibraryList
  )
  [separator]
  ("Active&X Control References..." [visibleWhen typeLibListAvailable] [desc "Chooses the controls the program uses"]
    showActiveXControlList
  )
  ("Activ&eX Controls" [desc "Places an installed control"]
    ("None" [visibleWhen neverVisible] [desc "No controls are installed"]
    )
  )
)
(&I/O
  ("&Instrument Manager..." [visibleWhen notRunningAndIOAvailable] [desc "Finds and configures instruments"]
    IODeviceCreate
  )
  ("&Advanced I/O" [desc "Reaches instruments below the instrument level"]
    ("&Interface Operations" [visibleWhen notRunningAndCertainIOAvailable] [desc "Sends low-level commands to an interface"]
      createObject: `(component 0 "XoibTransaction"
        (views (icon (iconImage "io.icn")) (detail) (active icon)))
    )
    ("&Device Event" [visibleWhen notRunningAndCertainIOAvailable] [desc "Captures events generated by Xo-IB or VXI devices"]
      createObject: `(component 0 "SerialPoll"
        (interface
          (output 1 (name "status") (optional no) (type data)))
        (views (icon (iconImage "io.icn")) (detail) (active icon)))
    )
    ("Interface &Event" [visibleWhen notRunningAndCertainIOAvailable] [desc "Waits for a service request on an interface"]
      createObject: `(component 0 "WaitSRQ"
        (interface
          (output 1 (name "event") (optional no) (type data)))
        (views (icon (iconImage "io.icn")) (detail) (active icon)))
    )
    ("&MultiDevice Direct I/O" [visibleWhen notRunningAndCertainIOAvailable] [desc "Talks to several instruments in one object"]
      createObject: `(component 0 "MultiDev"
        (views (icon (iconImage "io.icn")) (detail) (active icon)))
    )
  )
  ("&Bus I/O Monitor" [visibleWhen notRunningAndIOAvailable] [desc "Logs the traffic on an interface"]
    createObject: `(component 0 "IOBusLogger"
      (views (icon) (detail) (active detail)))
  )
  [separator]
  ("&To" [desc "Writes data to files, texts and streams"]
    ("&File" [visibleWhen isLoadable] [desc "Writes data to a file"]
      createObject: `(component 0 "ToFile"
        (interface
          (input 1 (name "A") (optional yes) (type data)))
        (implementation (attr iopath file append "myFile" (fs "\r\n") (eol "\015\012")) (procedure WRITE TEXT a EOL))
        (views (icon) (detail) (active icon)))
    )
    ("&DataSet" [visibleWhen isLoadable] [desc "Writes records to a data set"]
      createObject: `(component 0 "ToDataSet"
        (interface
          (input 1 (name "input") (tag "inRecord") (optional no) (type data) (requires (datatype Record) (shape Any))))
        (implementation (attr iopath file append "myFile" (fs " ") (eol "\012")))
        (views (icon) (detail) (active icon)))
    )
    [separator]
    ("&Printer" [visibleWhen isLoadable] [desc "Writes data to the printer"]
      createObject: `(component 0 "ToPrinter"
        (interface
          (input 1 (name "A") (optional no) (type data)))
        (implementation (attr iopath pipe write "IOStream" (fs "\n") (eol "\012")) (procedure WRITE TEXT a EOL))
        (views (icon) (detail) (active icon)))
    )
    ("&String" [visibleWhen isLoadable] [desc "Writes data into a text"]
      createObject: `(component 0 "ToString"
        (interface
          (input 1 (name "A") (optional no) (type data))
          (output 1 (name "result") (optional no) (type data)))
        (implementation (attr iopath string write "string" (fs " ") (eol "\012")) (procedure WRITE TEXT a EOL))
        (views (icon) (detail) (active icon)))
    )
    [separator]
    ("Std&Out (UNIX)" [visibleWhen isLoadable] [desc "Writes data to the standard output"]
      createObject: `(component 0 "ToStdout"
        (interface
          (input 1 (name "A") (optional no) (type data)))
        (implementation (attr iopath pipe write "stdout" (fs "\r\n") (eol "\015\012")) (procedure WRITE TEXT a EOL))
        (views (icon) (detail) (active icon)))
    )
    ("Std&Err (UNIX)" [visibleWhen isLoadable] [desc "Writes data to the standard error output"]
      createObject: `(component 0 "ToStderr"
        (interface
          (input 1 (name "A") (optional no) (type data)))
        (implementation (attr iopath pipe write "stderr" (fs "\r\n") (eol "\015\012")) (procedure WRITE TEXT a EOL))
        (views (icon) (detail) (active icon)))
    )
  )
  ("&From" [desc "Reads data from files, texts and streams"]
    ("&File" [visibleWhen isLoadable] [desc "Reads data from a file"]
      createObject: `(component 0 "FromFile"
        (interface
          (output 1 (name "X") (optional yes) (type data)))
        (implementation (attr iopath file read "myFile" (fs "\r\n") (eol "\015\012")) (procedure READ TEXT x REAL COUNT:1))
        (views (icon) (detail) (active icon)))
    )
    ("&DataSet" [visibleWhen isLoadable] [desc "Reads records from a data set"]
      createObject: `(component 0 "FromDataSet"
        (interface
          (output 1 (name "Rec") (tag "records") (optional no) (type data)))
        (implementation (attr iopath file read "myFile" (fs " ") (eol "\012")))
        (views (icon) (detail) (active icon)))
    )
    [separator]
    ("&String" [visibleWhen isLoadable] [desc "Reads data from a text"]
      createObject: `(component 0 "FromString"
        (interface
          (input 1 (name "AString") (optional no) (type data) (requires (datatype Text) (shape Any)))
          (output 1 (name "X") (optional no) (type data)))
        (implementation (attr iopath string read "string" (fs " ") (eol "\012")) (procedure READ TEXT x REAL COUNT:1))
        (views (icon) (detail) (active icon)))
    )
    [separator]
    ("Std&In (UNIX)" [visibleWhen isLoadable] [desc "Reads data from the standard input"]
      createObject: `(component 0 "FromStdin"
        (interface
          (output 1 (name "X") (optional no) (type data)))
        (implementation (attr iopath pipe read "stdin" (fs "\r\n") (eol "\015\012")) (procedure READ TEXT x REAL COUNT:1))
        (views (icon) (detail) (active icon)))
    )
  )
  ("To/From &Named Pipe (UNIX)" [visibleWhen isLoadable] [desc "Communicates through named pipes"]
    createObject: `(component 0 "NamedPipe"
      (name "To/From Named Pipe")
      (implementation (attr iopath file read "/tmp/read_pipe") (attr iopath file write "/tmp/write_pipe" (fs " ") (eol "\012")))
      (views (icon) (detail) (active icon)))
  )
  ("To/From &Socket" [visibleWhen isLoadable] [desc "Communicates with another program over a network socket"]
    createObject: `(component 0 "ToFromSocket"
      (name "To/From Socket")
      (implementation (attr iopath socket connect "host" 5001 (fs " ") (eol "\012")))
      (views (icon) (detail) (active icon)))
  )
  ("To/From &DDE (PC)" [visibleWhen isLoadable] [desc "Exchanges data with another application"]
    createObject: `(component 0 "DDE"
      (name "To/From DDE")
      (implementation (attr iopath dde "Excel" "Sheet1" (fs " ") (eol "\012")))
      (views (icon) (detail) (active icon)))
  )
  ("&Xo BASIC/UX (UNIX)" [desc "Works with Xo BASIC/UX programs"]
    ("&Initialize Xo BASIC/UX (UNIX)" [visibleWhen isLoadable] [desc "Starts an Xo BASIC/UX program"]
      createObject: `(component 0 "XoBasic"
        (name "Init Xo BASIC/UX")
        (implementation (progname ""))
        (views (icon) (detail) (active icon)))
    )
    ("&To/From Xo BASIC/UX (UNIX)" [visibleWhen isLoadable] [desc "Communicates with an Xo BASIC/UX program via named pipes"]
      createObject: `(component 0 "ToFromXoBasic"
        (name "To/From Xo BASIC/UX")
        (implementation (attr iopath file read "/tmp/from_xbs") (attr iopath file append "/tmp/to_xbs" (fs " ") (eol "\012")))
        (views (icon (iconImage "basic.icn")) (detail) (active icon)))
    )
  )
  ("E&xecute Program (UNIX)" [visibleWhen isLoadable] [desc "Runs another program and talks to it through pipes"]
    createObject: `(component 0 "ShellEscape"
      (interface
        (output 1 (name "Exit code") (optional no) (type data)))
      (implementation (shell "none") (command "") (deathWait "Yes") (attr iopath pipe read "pipein") (attr iopath pipe append "pipeout" (fs " ") (eol "\012")))
      (views (icon (iconImage "c.icn")) (detail) (active icon)))
  )
  ("&Execute Program (PC)" [visibleWhen isLoadable] [desc "Runs another program"]
    createObject: `(component 0 "PCExecProg"
      (implementation (runStyle "Normal") (command "") (deathWait "Yes"))
      (views (icon (iconImage "c.icn")) (detail) (active icon)))
  )
  [separator]
  ("&Print Screen" [visibleWhen isLoadable] [desc "Prints the contents of the Xo Qel window"]
    createObject: `(component 0 "PrintScreen"
      (views (icon) (detail) (active icon)))
  )
)
(Da&ta
  ("&Selection Control" [desc "Lets the user pick one of several values"]
    ("&Radio Buttons" [visibleWhen isLoadable] [desc "Selects a value from a radio button list"]
      createObject: `(component 0 "EnumConstant"
        (name "Radio Buttons")
        (interface
          (output 1 (name "Enum") (optional no) (type data))
          (output 2 (name "Ordinal") (optional no) (type data)))
        (implementation (value Enum (name "Enum") (values ("Item 1" 0) ("Item 2" 1) ("Item 3" 2)) (datum "Item 1")) (initValue Enum (name "Enum") (shared yes) (datum "Item 1")))
        (views (icon) (detail (format buttons)) (active detail)))
    )
    ("&Cyclic Button" [visibleWhen isLoadable] [desc "Selects a value from a cycling button display"]
      createObject: `(component 0 "EnumConstant"
        (name "Cyclic Button")
        (interface
          (output 1 (name "Enum") (optional no) (type data))
          (output 2 (name "Ordinal") (optional no) (type data)))
        (implementation (value Enum (name "Enum") (values ("Item 1" 0) ("Item 2" 1) ("Item 3" 2)) (datum "Item 1")) (initValue Enum (name "Enum") (shared yes) (datum "Item 1")))
        (views (icon) (detail (format cyclic)) (active detail)))
    )
    ("&List" [visibleWhen isLoadable] [desc "Selects a value from a list"]
      createObject: `(component 0 "EnumConstant"
        (name "List")
        (interface
          (output 1 (name "Enum") (optional no) (type data))
          (output 2 (name "Ordinal") (optional no) (type data)))
        (implementation (value Enum (name "Enum") (values ("Item 1" 0) ("Item 2" 1) ("Item 3" 2)) (datum "Item 1")) (initValue Enum (name "Enum") (shared yes) (datum "Item 1")))
        (views (icon) (detail (format scrollList)) (active detail)))
    )
    ("&Drop-Down List" [visibleWhen isLoadable] [desc "Selects a value from a drop-down list"]
      createObject: `(component 0 "EnumConstant"
        (name "Drop-Down List")
        (interface
          (output 1 (name "Enum") (optional no) (type data))
          (output 2 (name "Ordinal") (optional no) (type data)))
        (implementation (value Enum (name "Enum") (values ("Item 1" 0) ("Item 2" 1) ("Item 3" 2)) (datum "Item 1")) (initValue Enum (name "Enum") (shared yes) (datum "Item 1")))
        (views (icon) (detail (format dropDown)) (active detail)))
    )
    ("&Pop-Up List" [visibleWhen isLoadable] [desc "Selects a value from a pop-up list"]
      createObject: `(component 0 "EnumConstant"
        (name "Pop-Up List")
        (interface
          (output 1 (name "Enum") (optional no) (type data))
          (output 2 (name "Ordinal") (optional no) (type data)))
        (implementation (value Enum (name "Enum") (values ("Item 1" 0) ("Item 2" 1) ("Item 3" 2)) (datum "Item 1")) (initValue Enum (name "Enum") (shared yes) (datum "Item 1")))
        (views (icon) (detail (format list)) (active detail)))
    )
    ("&Slider List" [visibleWhen isLoadable] [desc "Selects a value from a list, using a slider"]
      createObject: `(component 0 "EnumConstant"
        (name "Slider List")
        (interface
          (output 1 (name "Enum") (optional no) (type data))
          (output 2 (name "Ordinal") (optional no) (type data)))
        (implementation (value Enum (name "Enum") (values ("Item 1" 0) ("Item 2" 1) ("Item 3" 2)) (datum "Item 1")) (initValue Enum (name "Enum") (shared yes) (datum "Item 1")))
        (views (icon) (detail (format slider)) (active detail)))
    )
  )
  ("&Toggle Control" [desc "Lets the user switch a value on and off"]
    ("&Button" [visibleWhen isLoadable] [desc "Switches between 0 and 1 with a button"]
      createObject: `(component 0 "Toggle25"
        (name "Button")
        (interface
          (output 1 (name "Toggle") (optional no) (type data)))
        (implementation (value Int32 (values range 0 1) (datum 0)) (initValue Int32 (datum 0)))
        (views (icon) (detail (scaled off) (format button)) (title off) (active detail)))
    )
    ("&Check Box" [visibleWhen isLoadable] [desc "Switches between 0 and 1 with a check box"]
      createObject: `(component 0 "Toggle25"
        (name "Check Box")
        (interface
          (output 1 (name "Toggle") (optional no) (type data)))
        (implementation (value Int32 (values range 0 1) (datum 0)) (initValue Int32 (datum 0)))
        (views (icon) (detail (scaled off)) (title off) (active detail)))
    )
    ("Vertical &Paddle" [visibleWhen isLoadable] [desc "Switches between 0 and 1 with a vertical paddle"]
      createObject: `(component 0 "Toggle25"
        (name "V. Paddle")
        (interface
          (output 1 (name "Toggle") (optional no) (type data)))
        (implementation (value Int32 (values range 0 1) (datum 0)) (initValue Int32 (datum 0)))
        (views (icon) (detail (scaled off) (format vpaddle)) (title off) (active detail)))
    )
    ("Horizontal P&addle" [visibleWhen isLoadable] [desc "Switches between 0 and 1 with a horizontal paddle"]
      createObject: `(component 0 "Toggle25"
        (name "H. Paddle")
        (interface
          (output 1 (name "Toggle") (optional no) (type data)))
        (implementation (value Int32 (values range 0 1) (datum 0)) (initValue Int32 (datum 0)))
        (views (icon) (detail (scaled off) (format hpaddle)) (title off) (active detail)))
    )
    ("Vertical &Rocker" [visibleWhen isLoadable] [desc "Switches between 0 and 1 with a vertical rocker"]
      createObject: `(component 0 "Toggle25"
        (name "V. Rocker")
        (interface
          (output 1 (name "Toggle") (optional no) (type data)))
        (implementation (value Int32 (values range 0 1) (datum 0)) (initValue Int32 (datum 0)))
        (views (icon) (detail (scaled off) (format vrocker)) (title off) (active detail)))
    )
    ("Horizontal R&ocker" [visibleWhen isLoadable] [desc "Switches between 0 and 1 with a horizontal rocker"]
      createObject: `(component 0 "Toggle25"
        (name "H. Rocker")
        (interface
          (output 1 (name "Toggle") (optional no) (type data)))
        (implementation (value Int32 (values range 0 1) (datum 0)) (initValue Int32 (datum 0)))
        (views (icon) (detail (scaled off) (format hrocker)) (title off) (active detail)))
    )
    ("Vertical &Slide" [visibleWhen isLoadable] [desc "Switches between 0 and 1 with a vertical slide"]
      createObject: `(component 0 "Toggle25"
        (name "V. Slide")
        (interface
          (output 1 (name "Toggle") (optional no) (type data)))
        (implementation (value Int32 (values range 0 1) (datum 0)) (initValue Int32 (datum 0)))
        (views (icon) (detail (scaled off) (format vslide)) (title off) (active detail)))
    )
    ("Horizontal S&lide" [visibleWhen isLoadable] [desc "Switches between 0 and 1 with a horizontal slide"]
      createObject: `(component 0 "Toggle25"
        (name "H. Slide")
        (interface
          (output 1 (name "Toggle") (optional no) (type data)))
        (implementation (value Int32 (values range 0 1) (datum 0)) (initValue Int32 (datum 0)))
        (views (icon) (detail (scaled off) (format hslide)) (title off) (active detail)))
    )
  )
  ("Dialog Bo&x" [desc "Asks the user for a value in a dialog"]
    ("&Text Input" [visibleWhen isLoadable] [desc "Asks the user for a text"]
      createObject: `(component 0 "InputDlg"
        (name "Text Input")
        (interface
          (output 1 (name "Value") (optional no) (type data))
          (output 2 (name "Cancel") (optional no) (type data)))
        (implementation (inputType text) (prompt "Enter Text:") (initialValue "") (valueConstraint "strLen(value)>0") (vErrorMessage "You must enter text."))
        (views (icon) (detail) (active icon)))
    )
    ("&Integer Input" [visibleWhen isLoadable] [desc "Asks the user for an integer"]
      createObject: `(component 0 "InputDlg"
        (name "Integer Input")
        (interface
          (output 1 (name "Value") (optional no) (type data))
          (output 2 (name "Cancel") (optional no) (type data)))
        (implementation (inputType integer) (component popupTitle "Integer Input") (prompt "Enter Integer Value:") (initialValue "5") (valueConstraint "0<=value AND value<=10") (vErrorMessage "You must enter an integer between 0 and 10."))
        (views (icon) (detail) (active icon)))
    )
    ("&Real Input" [visibleWhen isLoadable] [desc "Asks the user for a real number"]
      createObject: `(component 0 "InputDlg"
        (name "Real Input")
        (interface
          (output 1 (name "Value") (optional no) (type data))
          (output 2 (name "Cancel") (optional no) (type data)))
        (implementation (inputType real) (component popupTitle "Real Input") (prompt "Enter Real Value:") (initialValue "5") (valueConstraint "0<=value AND value<=10") (vErrorMessage "You must enter a real number between 0 and 10."))
        (views (icon) (detail) (active icon)))
    )
    [separator]
    ("&Message Box" [visibleWhen isLoadable] [desc "Shows a message to the user"]
      createObject: `(component 0 "MessageBox"
        (name "Message Box")
        (interface
          (output 1 (name "OK") (optional no) (type data))
          (output 2 (name "Cancel") (optional no) (type data)))
        (views (icon) (detail) (active icon)))
    )
    ("&List Box" [visibleWhen isLoadable] [desc "Lets the user pick an entry of a list"]
      createObject: `(component 0 "DListBox"
        (name "List Box")
        (interface
          (output 1 (name "Text") (optional no) (type data))
          (output 2 (name "Index") (optional no) (type data))
          (output 3 (name "Cancel") (optional no) (type data)))
        (implementation (itemList (numDims 1) (size 3) (data [ "Item 1" "Item 2" "Item 3" ])) (defaultValue "Item 1"))
        (views (icon) (detail) (active icon)))
    )
    ("&File Name Selection" [visibleWhen isLoadable] [desc "Lets the user choose a file name"]
      createObject: `(component 0 "FileSelect"
        (name "File Name Selection")
        (interface
          (output 1 (name "File Name") (optional no) (type data))
          (output 2 (name "Cancel") (optional no) (type data)))
        (views (icon) (detail) (active icon)))
    )
  )
  [separator]
  ("Cont&inuous" [desc "Lets the user set a value in a range"]
    ("&Integer Slider" [visibleWhen isLoadable] [desc "Lets the user set an integer with a slider"]
      createObject: `(component 0 "Slider"
        (name "Int Slider")
        (interface
          (output 1 (name "Int32") (optional no) (type data)))
        (implementation (value Int32 (values range 0 100) (datum 0)) (detents 1) (initValue Int32 (datum 0)))
        (views (icon) (detail (extratics)) (active detail)))
    )
    ("&Real Slider" [visibleWhen isLoadable] [desc "Lets the user set a real number with a slider"]
      createObject: `(component 0 "Slider"
        (name "Real Slider")
        (interface
          (output 1 (name "Real") (optional no) (type data)))
        (implementation (value Real (values range 0 1) (datum 0)) (detents 0.001) (initValue Real (datum 0)))
        (views (icon) (detail (extratics)) (active detail)))
    )
    ("Integer &Knob" [visibleWhen isLoadable] [desc "Lets the user set an integer with a knob"]
      createObject: `(component 0 "Knob"
        (name "Int Knob")
        (interface
          (output 1 (name "Int32") (optional no) (type data)))
        (implementation (value Int32 (values range 0 100) (datum 0)) (detents 1) (initValue Int32 (datum 0)))
        (views (icon) (detail) (active detail)))
    )
    ("Real Kno&b" [visibleWhen isLoadable] [desc "Lets the user set a real number with a knob"]
      createObject: `(component 0 "Knob"
        (name "Real Knob")
        (interface
          (output 1 (name "Real") (optional no) (type data)))
        (implementation (value Real (values range 0 1) (datum 0)) (detents 0.001) (initValue Real (datum 0)))
        (views (icon) (detail) (active detail)))
    )
  )
  ("&Constant" [desc "Holds a constant value"]
    ("&Text" [visibleWhen isLoadable] [desc "Outputs a constant string scalar or 1D array"]
      createObject: `(component 0 "LiteralConstant"
        (name "Text")
        (interface
          (output 1 (name "Text") (lock name constraints) (optional no) (type data)))
        (implementation (value Text (datum "")) (initValue Text (datum "")))
        (views (icon) (detail) (active detail)))
    )
    [separator]
    ("&Integer" [visibleWhen isLoadable] [desc "Outputs a constant integer scalar or 1D array"]
      createObject: `(component 0 "Constant"
        (name "Integer")
        (interface
          (output 1 (name "Int32") (lock name constraints) (optional no) (type data)))
        (implementation (value Int32 (datum 0)) (initValue Int32 (datum 0)))
        (views (icon) (detail (showFormat int)) (active detail)))
    )
    ("&Real" [visibleWhen isLoadable] [desc "Outputs a constant real scalar or 1D array"]
      createObject: `(component 0 "Constant"
        (name "Real")
        (interface
          (output 1 (name "Real") (lock name constraints) (optional no) (type data)))
        (implementation (value Real (datum 0)) (initValue Real (datum 0)))
        (views (icon) (detail (showFormat real)) (active detail)))
    )
    [separator]
    ("&Coord" [visibleWhen isLoadable] [desc "Outputs a constant Coord scalar or 1D array"]
      createObject: `(component 0 "Constant"
        (name "Coord")
        (interface
          (output 1 (name "Coord") (lock name constraints) (optional no) (type data)))
        (implementation (value Coord (numCoordDims 2) (datum (0 , 0))) (initValue Coord (numCoordDims 2) (datum (0 , 0))))
        (views (icon) (detail (showFormat real)) (active detail)))
    )
    ("C&omplex" [visibleWhen isLoadable] [desc "Outputs a constant Complex scalar or 1D array"]
      createObject: `(component 0 "Constant"
        (name "Complex")
        (interface
          (output 1 (name "Complex") (lock name constraints) (optional no) (type data)))
        (implementation (value Complex (datum (0 , 0))) (initValue Complex (datum (0 , 0))))
        (views (icon) (detail (showFormat real)) (active detail)))
    )
    ("&PComplex" [visibleWhen isLoadable] [desc "Outputs a constant PComplex scalar or 1D array"]
      createObject: `(component 0 "Constant"
        (name "Pcomplex")
        (interface
          (output 1 (name "PComplex") (lock name constraints) (optional no) (type data)))
        (implementation (value PComplex (datum (0 , @0))) (initValue PComplex (datum (0 , @0))))
        (views (icon) (detail (showFormat real)) (active detail)))
    )
    [separator]
    ("&Date/Time" [visibleWhen isLoadable] [desc "Outputs a contstant date and time value (in seconds)"]
      createObject: `(component 0 "TimeStampConstant"
        (name "Date/Time")
        (interface
          (output 1 (name "Date/Time") (lock name constraints) (optional no) (type data)))
        (implementation (value Real (expr "now( )")) (initValue Real (datum 0)))
        (views (icon) (detail) (active detail)))
    )
    [separator]
    ("&Record" [visibleWhen isLoadable] [desc "Holds a constant record"]
      createObject: `(component 0 "RecConst"
        (name "Record")
        (interface
          (output 1 (name "Record") (optional no) (type data)))
        (implementation (value Record
          (schema (numFields 2) (fieldName "A" (type Text)) (fieldName "B" (type Real)))
          (data (record ("A" "Text field") ("B" 1.25)))))
        (views (icon) (detail) (active detail)))
    )
  )
  ("&Variable" [desc "Works with variables"]
    ("&Set Variable" [visibleWhen isLoadable] [desc "Sets the value of a variable"]
      createObject: `(component 0 "ToGlobal"
        (interface
          (input 1 (name "Data") (optional no) (type data)))
        (views (icon) (detail) (terminals on) (active detail)))
    )
    ("&Get Variable" [visibleWhen isLoadable] [desc "Displays the value of a variable"]
      createObject: `(component 0 "FromGlobal"
        (interface
          (output 1 (name "Data") (lock name constraints) (optional no) (type data)))
        (views (icon) (detail) (terminals on) (active detail)))
    )
    ("&Delete Variable" [visibleWhen isLoadable] [desc "Deletes a variable"]
      createObject: `(component 0 "DelGlobal"
        (views (icon) (detail) (terminals on) (active detail)))
    )
    ("Declare &Variable" [visibleWhen isLoadable] [desc "Declares a variable with its type"]
      createObject: `(component 0 "DeclVar"
        (implementation (value Real (datum 0)) (noname))
        (views (icon) (detail) (active detail)))
    )
  )
  [separator]
  ("&Build Data" [desc "Builds a value from its parts"]
    ("&Coord" [visibleWhen isLoadable] [desc "Builds a coordinate from its parts"]
      createObject: `(component 0 "ToCoordinate"
        (interface
          (input 1 (name "X Data") (tag "X") (optional no) (type data))
          (input 2 (name "Y Data") (tag "Y") (optional no) (type data))
          (output 1 (name "Coord") (optional no) (type data)))
        (views (icon (iconImage "build.icn")) (detail) (active icon)))
    )
    ("C&omplex" [visibleWhen isLoadable] [desc "Builds a complex number from its parts"]
      createObject: `(component 0 "ToComplex"
        (interface
          (input 1 (name "Real") (optional no) (type data))
          (input 2 (name "Imag") (optional no) (type data))
          (output 1 (name "Complex") (optional no) (type data)))
        (views (icon (iconImage "build.icn")) (detail) (active icon)))
    )
    ("&PComplex" [visibleWhen isLoadable] [desc "Builds a polar complex number from its parts"]
      createObject: `(component 0 "ToPComplex"
        (interface
          (input 1 (name "Mag") (optional no) (type data))
          (input 2 (name "Phase") (optional no) (type data))
          (output 1 (name "PComplex") (optional no) (type data)))
        (views (icon (iconImage "build.icn")) (detail) (active icon)))
    )
    [separator]
    ("&Waveform" [visibleWhen isLoadable] [desc "Builds a waveform from an array"]
      createObject: `(component 0 "ToWaveform"
        (interface
          (input 1 (name "Array") (optional no) (type data) (requires (datatype Real) (shape Any)))
          (output 1 (name "Waveform") (tag "Wf") (optional no) (type data)))
        (views (icon (iconImage "build.icn")) (detail) (active icon)))
    )
    ("&Arb Waveform" [visibleWhen isLoadable] [desc "Builds a waveform from a list of points"]
      createObject: `(component 0 "ArbWaveformGenerator"
        (interface
          (input 1 (name "Points") (tag "InCoords") (optional no) (type data) (requires (datatype Coord) (shape Any)))
          (output 1 (name "Arb WF") (tag "arbWF") (optional no) (type data)))
        (views (icon (iconImage "build.icn")) (detail) (active icon)))
    )
    ("&Spectrum" [visibleWhen isLoadable] [desc "Builds a spectrum from an array"]
      createObject: `(component 0 "ToSpectrum"
        (interface
          (input 1 (name "Array") (optional no) (type data) (requires (datatype PComplex) (shape Any)))
          (output 1 (name "Spectrum") (optional no) (type data)))
        (implementation (freqMode "Start/Stop Freq") (start 0) (stop 1000) (xMapping Linear))
        (views (icon (iconImage "build.icn")) (detail) (active icon)))
    )
    [separator]
    ("&Record" [visibleWhen isLoadable] [desc "Builds a record from its fields"]
      createObject: `(component 0 "ToRecord"
        (interface
          (input 1 (name "A") (optional no) (type data))
          (input 2 (name "B") (optional yes) (type data))
          (output 1 (name "Record") (optional no) (type data)))
        (views (icon (iconImage "build.icn")) (detail) (active icon)))
    )
  )
  ("&UnBuild Data" [desc "Splits a value into its parts"]
    ("&Coord" [visibleWhen isLoadable] [desc "Splits a coordinate into its parts"]
      createObject: `(component 0 "FromCoordinate"
        (interface
          (input 1 (name "Coord Data") (optional no) (type data))
          (output 1 (name "X Data") (optional no) (type data))
          (output 2 (name "Y Data") (optional no) (type data)))
        (views (icon (iconImage "unbuild.icn")) (detail) (active icon)))
    )
    ("C&omplex" [visibleWhen isLoadable] [desc "Splits a complex number into its parts"]
      createObject: `(component 0 "FromComplex"
        (interface
          (input 1 (name "Complex") (optional no) (type data))
          (output 1 (name "Real") (optional no) (type data))
          (output 2 (name "Imag") (optional no) (type data)))
        (views (icon (iconImage "unbuild.icn")) (detail) (active icon)))
    )
    ("&PComplex" [visibleWhen isLoadable] [desc "Splits a polar complex number into its parts"]
      createObject: `(component 0 "FromPComplex"
        (interface
          (input 1 (name "PComplex") (optional no) (type data))
          (output 1 (name "Mag") (optional no) (type data))
          (output 2 (name "Phase") (optional no) (type data)))
        (views (icon (iconImage "unbuild.icn")) (detail) (active icon)))
    )
    [separator]
    ("&Waveform" [visibleWhen isLoadable] [desc "Splits a waveform into its parts"]
      createObject: `(component 0 "FromWaveform"
        (interface
          (input 1 (name "Wf Data") (optional no) (type data))
          (output 1 (name "Real Ary") (optional no) (type data))
          (output 2 (name "Time Span") (optional no) (type data)))
        (views (icon (iconImage "unbuild.icn")) (detail) (active icon)))
    )
    ("&Spectrum" [visibleWhen isLoadable] [desc "Splits a spectrum into its parts"]
      createObject: `(component 0 "FromSpectrum"
        (interface
          (input 1 (name "Spec Data") (optional no) (type data))
          (output 1 (name "Pcx Ary") (optional no) (type data))
          (output 2 (name "Start") (optional no) (type data))
          (output 3 (name "Stop") (optional no) (type data)))
        (implementation (freqMode "Start/Stop Freq"))
        (views (icon (iconImage "unbuild.icn")) (detail) (active icon)))
    )
    [separator]
    ("&Record" [visibleWhen isLoadable] [desc "Splits a record into its fields"]
      createObject: `(component 0 "FromRecord"
        (interface
          (input 1 (name "Record Data") (optional no) (type data))
          (output 1 (name "Name List") (optional no) (type data))
          (output 2 (name "Type List") (optional no) (type data))
          (output 3 (name "A") (optional no) (type data))
          (output 4 (name "B") (optional yes) (type data)))
        (views (icon (iconImage "unbuild.icn")) (detail) (active icon)))
    )
  )
  ("&Allocate Array" [desc "Creates an array"]
    ("&Text" [visibleWhen isLoadable] [desc "Creates an array of Text values"]
      createObject: `(component 0 "AllocateArray"
        (name "Alloc Text")
        (interface
          (output 1 (name "Array") (optional no) (type data)))
        (implementation (numDims 1) (type Text))
        (views (icon) (detail) (active icon)))
    )
    [separator]
    ("&Integer" [visibleWhen isLoadable] [desc "Creates an array of Int32 values"]
      createObject: `(component 0 "AllocateArray"
        (name "Alloc Integer")
        (interface
          (output 1 (name "Array") (optional no) (type data)))
        (implementation (numDims 1) (type Int32) (initEnum "Lin Ramp") (from 1) (thru 10))
        (views (icon) (detail) (active icon)))
    )
    ("&Real" [visibleWhen isLoadable] [desc "Creates an array of Real values"]
      createObject: `(component 0 "AllocateArray"
        (name "Alloc Real")
        (interface
          (output 1 (name "Array") (optional no) (type data)))
        (implementation (numDims 1) (type Real) (initEnum "Lin Ramp") (from 1) (thru 10))
        (views (icon) (detail) (active icon)))
    )
    [separator]
    ("&Coord" [visibleWhen isLoadable] [desc "Creates an array of Coord values"]
      createObject: `(component 0 "AllocateArray"
        (name "Alloc Coord")
        (interface
          (output 1 (name "Array") (optional no) (type data)))
        (implementation (numDims 1) (type Coord))
        (views (icon) (detail) (active icon)))
    )
    ("C&omplex" [visibleWhen isLoadable] [desc "Creates an array of Complex values"]
      createObject: `(component 0 "AllocateArray"
        (name "Alloc Complex")
        (interface
          (output 1 (name "Array") (optional no) (type data)))
        (implementation (numDims 1) (type Complex))
        (views (icon) (detail) (active icon)))
    )
    ("&PComplex" [visibleWhen isLoadable] [desc "Creates an array of PComplex values"]
      createObject: `(component 0 "AllocateArray"
        (name "Alloc PComplex")
        (interface
          (output 1 (name "Array") (optional no) (type data)))
        (implementation (numDims 1) (type PComplex))
        (views (icon) (detail) (active icon)))
    )
  )
  ("Access Arra&y" [desc "Reads and writes parts of arrays"]
    ("&Set Values" [visibleWhen isLoadable] [desc "Sets elements of an array"]
      createObject: `(component 0 "Formula"
        (name "a[2]=b")
        (interface
          (input 1 (name "a") (optional no) (type data))
          (input 2 (name "b") (optional no) (type data))
          (output 1 (name "a") (optional no) (type data)))
        (implementation (expr 1 "a[2]=b"))
        (views (icon) (detail) (active detail)))
    )
    ("&Get Values" [visibleWhen isLoadable] [desc "Gets elements of an array"]
      createObject: `(component 0 "FromArray"
        (interface
          (input 1 (name "Ary") (optional no) (type data))
          (output 1 (name "SubAry") (tag "Result") (optional no) (type data))
          (output 2 (name "Type") (optional no) (type data))
          (output 3 (name "NumDims") (optional no) (type data))
          (output 4 (name "DimSizes") (optional no) (type data))
          (output 5 (name "TotSize") (optional no) (type data)))
        (implementation (expr 1 "Ary"))
        (views (icon) (detail) (active icon)))
    )
    [separator]
    ("Set &Mappings" [visibleWhen isLoadable] [desc "Sets the mappings of an array"]
      createObject: `(component 0 "ToFunction"
        (interface
          (input 1 (name "InArray") (optional no) (type data))
          (output 1 (name "OutFunc") (optional no) (type data)))
        (implementation (numDims 1))
        (views (icon) (detail) (active icon)))
    )
    ("G&et Mappings" [visibleWhen isLoadable] [desc "Gets the mappings of an array"]
      createObject: `(component 0 "FromFunction"
        (interface
          (input 1 (name "Function") (optional no) (type data))
          (output 1 (name "Array") (optional no) (type data))
          (output 2 (name "Dim 1 Map") (optional no) (type data))
          (output 3 (name "Dim 1 From") (optional no) (type data))
          (output 4 (name "Dim 1 To") (optional no) (type data)))
        (implementation (numDims 1))
        (views (icon) (detail) (active icon)))
    )
  )
  ("Access Rec&ord" [desc "Reads and writes fields of records"]
    ("&Merge Record" [visibleWhen isLoadable] [desc "Merges two records into one"]
      createObject: `(component 0 "MergeRec"
        (interface
          (input 1 (name "A") (optional yes) (type data) (requires (datatype Record) (shape Any)))
          (input 2 (name "B") (optional yes) (type data) (requires (datatype Record) (shape Any)))
          (output 1 (name "Record") (optional no) (type data)))
        (views (icon) (detail) (active icon)))
    )
    ("&SubRecord" [visibleWhen isLoadable] [desc "Takes some fields of a record"]
      createObject: `(component 0 "SubRecord"
        (interface
          (input 1 (name "Record") (tag "record") (optional no) (type data))
          (input 2 (name "fields") (optional no) (type data) (requires (datatype Text) (shape Any)))
          (output 1 (name "Record") (optional no) (type data)))
        (views (icon) (detail) (active icon)))
    )
    ("Set &Field" [visibleWhen isLoadable] [desc "Sets a field of a record"]
      createObject: `(component 0 "Formula"
        (name "rec.field = b")
        (interface
          (input 1 (name "rec") (optional no) (type data))
          (input 2 (name "b") (optional no) (type data))
          (output 1 (name "rec") (optional no) (type data)))
        (implementation (expr 1 "rec.field = b"))
        (views (icon) (detail) (active detail)))
    )
    ("&Get Field" [visibleWhen isLoadable] [desc "Gets a field of a record"]
      createObject: `(component 0 "Formula"
        (name "rec.field")
        (interface
          (input 1 (name "rec") (optional no) (type data))
          (output 1 (name "Result") (optional no) (type data)))
        (implementation (expr 1 "rec.field"))
        (views (icon) (detail) (active detail)))
    )
  )
  [separator]
  ("Co&ncatenator" [visibleWhen isLoadable] [desc "Joins its inputs into one array"]
    createObject: `(component 0 "VectorConcatenator"
      (interface
        (input 1 (name "A") (optional no) (type data))
        (input 2 (name "B") (optional yes) (type data))
        (output 1 (name "Array") (optional no) (type data)))
      (views (icon) (detail) (active icon)))
  )
  ("Sli&ding Collector" [visibleWhen isLoadable] [desc "Collects the last values into an array"]
    createObject: `(component 0 "SlidingWindow"
      (interface
        (input 1 (name "Data") (optional no) (type data) (requires (datatype Any) (shape Scalar)))
        (output 1 (name "Array") (optional no) (type data)))
      (implementation (vecSize 10) (triggerSize 10))
      (views (icon) (detail) (active icon)))
  )
  ("Co&llector" [visibleWhen isLoadable] [desc "Collects values into an array"]
    createObject: `(component 0 "Collector"
      (interface
        (input 1 (name "Data") (optional no) (type data))
        (input 2 (name "XEQ") (optional no) (type trigger))
        (output 1 (name "Array") (optional no) (type data)))
      (implementation (output1D NO))
      (views (icon) (detail) (active icon)))
  )
)
(Di&splay
  ("&AlphaNumeric" [visibleWhen isLoadable] [desc "Displays a value as text"]
    createObject: `(component 0 "TextDisplay"
      (interface
        (input 1 (name "Data") (optional no) (type data)))
      (views (icon) (detail) (active detail)))
  )
  ("&Logging AlphaNumeric" [visibleWhen isLoadable] [desc "Displays a history of values as text"]
    createObject: `(component 0 "ScrollingTextDisplay"
      (interface
        (input 1 (name "Data") (optional no) (type data)))
      (views (icon) (detail) (active detail)))
  )
  ("&Indicator" [desc "Shows a value on an indicator"]
    ("&Meter" [visibleWhen isLoadable] [desc "Shows a value on a meter"]
      createObject: `(component 0 "Meter"
        (interface
          (input 1 (name "Data") (optional no) (type data) (requires (datatype Real) (shape Scalar))))
        (implementation (range -1 1) (greenRange -0.5 0.5) (yellowRange -0.8 0.8) (redRange -1 1))
        (views (icon) (detail) (active detail)))
    )
    ("&Thermometer" [visibleWhen isLoadable] [desc "Shows a value on a thermometer"]
      createObject: `(component 0 "Thermometer"
        (name "Tm")
        (interface
          (input 1 (name "Data") (optional no) (type data) (requires (datatype Real) (shape Scalar))))
        (implementation (range 0 100) (indicatortype fillbars) (split 36.0) (split2 72.0))
        (views (icon) (detail) (active detail)))
    )
    ("&Fill Bar" [visibleWhen isLoadable] [desc "Shows a value on a fill bar"]
      createObject: `(component 0 "FillBar"
        (name "Fill Bar")
        (interface
          (input 1 (name "Data") (optional no) (type data) (requires (datatype Real) (shape Scalar))))
        (implementation (range 0 100) (indicatortype fillbars) (split 33.0) (split2 66.0))
        (views (icon) (detail) (active detail)))
    )
    ("Tan&k" [visibleWhen isLoadable] [desc "Shows a value on a tank"]
      createObject: `(component 0 "Tank"
        (name "Tank")
        (interface
          (input 1 (name "Data") (optional no) (type data) (requires (datatype Real) (shape Scalar))))
        (implementation (range 0 100) (indicatortype fillbars) (split 33.0) (split2 66.0))
        (views (icon) (detail) (active detail)))
    )
    ("&Color Alarm" [visibleWhen isLoadable] [desc "Shows a value on a colour alarm"]
      createObject: `(component 0 "ColorAlarm"
        (name "C.A.")
        (interface
          (input 1 (name "Data") (optional no) (type data) (requires (datatype Real) (shape Scalar))))
        (implementation (indicatortype alarms) (hilabel "High") (midlabel "Mid") (lowlabel "Low") (split 0.33) (split2 0.66))
        (views (icon) (detail) (active detail)))
    )
  )
  [separator]
  ("&XY Trace" [visibleWhen isLoadable] [desc "Plots data as xy trace"]
    createObject: `(component 0 "YPlot"
      (name "XY Trace")
      (interface
        (input 1 (name "Trace1") (optional no) (type data)))
      (implementation (graphMode rectangular) (tracePin 1))
      (views (icon (iconImage "display.icn")) (detail (autoAutoX) (autoAutoY)) (active detail)))
  )
  ("&Strip Chart" [visibleWhen isLoadable] [desc "Plots data as strip chart"]
    createObject: `(component 0 "YPlot"
      (name "Strip Chart")
      (interface
        (input 1 (name "Trace1") (optional no) (type data)))
      (implementation (graphMode strip) (tracePin 1) (bufferSize 10000))
      (views (icon (iconImage "display.icn")) (detail (gridType off) (domain 0 20 4 linear) (stepSize 1) (trackingEnabled 1)) (active detail)))
  )
  ("&Complex Plane" [visibleWhen isLoadable] [desc "Plots data as complex plane"]
    createObject: `(component 0 "YPlot"
      (name "Complex Plane")
      (interface
        (input 1 (name "Trace1") (optional no) (type data)))
      (implementation (graphMode complex) (tracePin 1))
      (views (icon (iconImage "display.icn")) (detail (autoAutoX) (autoAutoY)) (active detail)))
  )
  [separator]
  ("X &vs Y Plot" [visibleWhen isLoadable] [desc "Plots data as x vs y plot"]
    createObject: `(component 0 "XYPlot"
      (name "X vs Y Plot")
      (interface
        (input 1 (name "XData") (optional no) (type data))
        (input 2 (name "YData1") (optional no) (type data)))
      (implementation (graphMode rectangular) (tracePin 2))
      (views (icon (iconImage "display.icn")) (detail (autoAutoX) (autoAutoY)) (active detail)))
  )
  ("&Polar Plot" [visibleWhen isLoadable] [desc "Plots data as polar plot"]
    createObject: `(component 0 "PolarPlot"
      (name "Polar Plot")
      (interface
        (input 1 (name "Angle") (optional no) (type data))
        (input 2 (name "RData1") (optional no) (type data)))
      (implementation (graphMode polar) (tracePin 2))
      (views (icon (iconImage "display.icn")) (detail (autoAutoY)) (active detail)))
  )
  [separator]
  ("&Waveform (Time)" [visibleWhen isLoadable] [desc "Plots data as waveform (time)"]
    createObject: `(component 0 "YPlot"
      (name "Waveform (Time)")
      (interface
        (input 1 (name "Trace1") (optional no) (type data)))
      (implementation (graphMode time) (tracePin 1))
      (views (icon (iconImage "display.icn")) (detail (autoAutoX) (autoAutoY)) (active detail)))
  )
  ("Sp&ectrum (Freq)" [desc "Plots a spectrum"]
    ("&Magnitude Spectrum" [visibleWhen isLoadable] [desc "Plots data as magnitude spectrum"]
      createObject: `(component 0 "YPlot"
        (name "Magnitude Spectrum")
        (interface
          (input 1 (name "Trace1") (optional no) (type data)))
        (implementation (graphMode freqmag) (tracePin 1))
        (views (icon (iconImage "display.icn")) (detail (autoAutoX) (autoAutoY)) (active detail)))
    )
    ("&Phase Spectrum" [visibleWhen isLoadable] [desc "Plots data as phase spectrum"]
      createObject: `(component 0 "YPlot"
        (name "Phase Spectrum")
        (interface
          (input 1 (name "Trace1") (optional no) (type data)))
        (implementation (graphMode freqphase) (tracePin 1))
        (views (icon (iconImage "display.icn")) (detail (autoAutoX) (autoAutoY)) (active detail)))
    )
    ("M&agnitude vs Phase (Polar)" [visibleWhen isLoadable] [desc "Plots data as magnitude vs phase"]
      createObject: `(component 0 "YPlot"
        (name "Magnitude vs Phase")
        (interface
          (input 1 (name "Trace1") (optional no) (type data)))
        (implementation (graphMode phasemag) (tracePin 1))
        (views (icon (iconImage "display.icn")) (detail (graphType polar) (gridType grid) (autoAutoY)) (active detail)))
    )
    ("Magnitude vs Phase (&Smith)" [visibleWhen isLoadable] [desc "Plots data as magnitude vs phase"]
      createObject: `(component 0 "YPlot"
        (name "Magnitude vs Phase")
        (interface
          (input 1 (name "Trace1") (optional no) (type data)))
        (implementation (graphMode phasemag) (tracePin 1))
        (views (icon (iconImage "display.icn")) (detail (graphType polar) (gridType smith) (autoAutoY)) (active detail)))
    )
  )
  [separator]
  ("Pic&ture" [visibleWhen isLoadable] [desc "Displays a graphic image from a specified file"]
    createObject: `(component 0 "Picture"
      (name "Picture")
      (implementation (pictureImage "default.gif"))
      (views (icon) (detail) (active detail) (terminals off)))
  )
  ("&Label" [visibleWhen isLoadable] [desc "Shows a text label"]
    createObject: `(component 0 "Label"
      (views (icon) (detail) (title off) (active detail)))
  )
  ("&Beep" [visibleWhen isLoadable] [desc "Sounds a tone"]
    createObject: `(component 0 "Beep"
      (implementation (frequency 1000) (duration 0.1) (volume 80))
      (views (icon (iconImage "beep.icn")) (detail) (active icon)))
  )
  ("&Note Pad" [visibleWhen isLoadable] [desc "Displays a block of text"]
    createObject: `(component 0 "Note"
      (views (icon (iconImage "notepad.icn")) (detail) (active detail)))
  )
)
(&Window
  ("&Cascade" [visibleWhen mdiOpenWindowsExist] [desc "Arranges the windows so that they overlap"]
    cascadeMDIWindows
  )
  ("Tile &Horizontally" [visibleWhen mdiOpenWindowsExist] [desc "Arranges the windows one above the other"]
    hTileMDIWindows
  )
  ("Tile &Vertically" [visibleWhen mdiOpenWindowsExist] [desc "Arranges the windows side by side"]
    vTileMDIWindows
  )
  ("Arrange &Icons" [desc "Arranges the window icons"]
    ("by &Position" [visibleWhen mdiIconsExist] [desc "Arranges the icons by their position"]
      arrangeMDIIcons
    )
    ("by &Name" [visibleWhen mdiIconsExist] [desc "Arranges the icons by their name"]
      arrangeMDIIconsAlphabetically
    )
  )
  [separator]
  ("&Minimize All" [visibleWhen mdiWindowsExist] [desc "Minimizes every window"]
    minimizeAllMDIWindows
  )
  ("Close &All" [visibleWhen mdiWindowsExist] [desc "Closes every window"]
    closeAllMDIWindows
  )
)
(&Help
  ("&Contents and Index" [desc "Opens the help contents"]
    help: "qel-contents"
  )
  ("&Instruments..." [visibleWhen notRunningAndIOAvailable] [desc "Shows help on the configured instruments"]
    helpInstruments
  )
  ("Xo Qel on the &Web" [desc "Opens pages about Xo Qel on the web"]
    ("&Support" [visibleWhen notRunning] [desc "Opens support page in default browser"]
      openURL: "https://www.example.com/qel/support"
    )
    ("Xo &Qel Home Page" [visibleWhen notRunning] [desc "Opens Xo Qel Home page in default browser"]
      openURL: "https://www.example.com/qel"
    )
    [separator]
    ("&Xo Home Page" [visibleWhen notRunning] [desc "Opens Xo Home page in default browser"]
      openURL: "https://www.example.com"
    )
  )
  [separator]
  ("Open Example..." [visibleWhen notRunningOrUpdating] [desc "Opens an example program"]
    openExample
  )
  [separator]
  ("&About Xo Qel" [desc "Displays the program version and copyright"]
    showVersion
  )
)
)menu";
// clang-format on

}  // namespace qel
