#pragma once

// The state of a run that the program model shares: the main window's switches and run
// state that objects read, the shared modified flag, the program reader's globals and
// the environment context. One instance; reset() clears it, so a test or a newly opened
// program starts clean. The compatibility mode, the angle unit and the program a run
// goes through are the run session's, below the model (values/runsession.h). What the editor
// fills is in editorlinks.h, what the layers above fill in modelhooks.h.

#include <cstdint>
#include <string>
#include <vector>

#include "model/runstate.h"
#include "values/runsession.h"

namespace qel {

class NPortDevice;

struct ModelSession {
    // The main window's state and switches (it sets them through runcontrol.h; objects
    // read them, the state through the queries below).
    RunState runState = RunState::Stop;
    bool dataFlowEnabled = false;
    bool execFlowEnabled = false;
    // The code the program reports when it ends; a Stop object sets it.
    std::int16_t exitCode = 0;

    // Any object changed since the flag was last cleared.
    bool modified = false;
    // True while the environment shuts down: nothing is recompiled any more.
    bool exiting = false;
    // True while a secured copy is written: every context then answers that it is
    // secured, so that the copy reads back locked whatever the program's own state.
    bool securedSaving = false;
    // Set once at start-up when the environment serves a remote client.
    bool serviceMode = false;
    // Global variables are deleted before each run unless a program retains them.
    bool deleteGlobalsAtPrerun = true;

    // The program reader's globals. True while a program file is being read.
    bool loadingProgram = false;
    // The revision of the file being read; objects made new read as the newest.
    std::int32_t loadRevision = 23000;
    // The start-up options that force a compatibility mode on every program read.
    bool force50 = false;
    bool force4x = false;
    bool force3x = false;
    // Read from program headers (the NaN filter of binary reads goes to IOPath): colours
    // and fonts are saved with programs, and the ID-number texts of the edit windows in
    // stacking order, which the main window takes after loading.
    bool saveColorsAndFonts = false;
    std::vector<std::string> stackingOrderList;
    // A program read held a block that could not be read.
    bool seriousErrorHappened = false;

    // The context whose environment is in force.
    NPortDevice* environmentContext = nullptr;
    // The angular unit contexts made from now on start with: 1 radians, 2 degrees,
    // 3 gradians. Setting the main program's unit sets it too.
    std::int16_t defaultTrigMode = defaultAngleUnit;

    // How contexts renumber their objects: 1 distance from (0,0), 2 x then y, 3 y then x,
    // in bands of the grid size; 4 keeps the order and only renumbers.
    int reorderCriterion = 1;
    int reorderGrid = 50;

    // Forgets the state, the error source included.
    void reset();
};

// The one instance, constant-initialised so that no start-up order can reach it unmade.
extern constinit ModelSession theModelSession;
// Objects read the switches on every firing: the access stays inline.
inline ModelSession& modelSession() { return theModelSession; }

// The main window's run state as objects and the editor ask it (runcontrol.h sets it).
inline bool isRunning() { return modelSession().runState == RunState::Run; }
inline bool isPaused() { return modelSession().runState == RunState::Pause; }
inline bool isStopped() { return modelSession().runState == RunState::Stop; }
inline bool breakpointHit() { return modelSession().runState == RunState::Break; }
inline bool errorOccurred() { return modelSession().runState == RunState::Error; }

}  // namespace qel
