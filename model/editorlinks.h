#pragma once

// What the model tells the editor and asks of it. The editor fills these when it opens
// its windows; without an editor they stay empty and the model tells nobody.

#include <cstdint>
#include <vector>

namespace qel {

class Context;
class NPortDevice;
class Object;

struct EditorLinks {
    // The program explorer while it is shown; contexts tell it of user objects added,
    // removed and renamed in the main window's program (the process session's).
    Object* explorer = nullptr;
    // Where an object's frame stands on its work area; objects without one stand at
    // (0,0).
    void (*frameOrigin)(const Object* frame, int& x, int& y) = nullptr;
    // The models of the main window's windows that keep their place in a saved
    // program, in stacking order.
    void (*savedWindows)(std::vector<NPortDevice*>& models) = nullptr;
    // The main program compiles in a compiled mode: true before (busy cursor, "Compiling
    // Program ..." and the toolbar's compiling state), false after (cursor, ready text
    // and the toolbar's running state back).
    void (*programCompiling)(bool started) = nullptr;
    // A new pop-up panel window for the context (a PopupWindow); nil when none can be
    // shown. The context owns it.
    Object* (*makePopupPanel)(Context* context) = nullptr;
    // The data-flow display: values seen leaving the object along its lines, those of
    // every data output (flags nil), of the outputs whose flag is set (one flag per
    // output from the first), or of the error output (error).
    void (*fireTorpedoes)(NPortDevice* device, const std::uint8_t* flags, int count, bool error) = nullptr;
    // A context is being freed: the windows that list it drop its row.
    void (*contextFreed)(Context* context) = nullptr;
};

EditorLinks& editorLinks();

}  // namespace qel
