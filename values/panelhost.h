#pragma once

// The pop-up panels of user functions as the text functions reach them (showPanel,
// hidePanel, panelPosition, panelSize, lockPosition, unlockPosition, savePanelImage).
// Panels belong to the program model and its windows, above this folder: the layer
// that runs programs installs its host at start-up. With none installed no user
// function can be found, so the functions raise as for an unknown name.

#include <cstdint>

#include "values/functable.h"

namespace qel {

class CString;
class Container;
class Object;

class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Each raises 517 with the name when no user function has it. Points are packed:
    // x in the low 16 bits, y in the high 16 bits, both signed.
    virtual void showPanelNamed(const char* name, Object* owner) = 0;
    virtual void showPanelNamedOriginExtent(const char* name, std::int32_t origin, std::int32_t extent,
                                            Object* owner) = 0;
    virtual void hidePanelNamed(const char* name) = 0;
    virtual void lockPanelNamed(const char* name) = 0;
    virtual void unlockPanelNamed(const char* name) = 0;
    virtual std::int32_t originOfPopupPanel(const char* name) = 0;
    virtual std::int32_t extentOfPopupPanel(const char* name) = 0;
    // The window that shows the running program's execution window, or the user
    // function of that name; nil when there is none.
    virtual Object* executionWindow() = 0;
    virtual Object* windowOfUserFunction(const char* name) = 0;
    // Writes a picture of the window's panel to the absolute path.
    virtual void savePanelImage(Object* window, const char* path, int numColors) = 0;
};

// Installed by the layer that runs programs; not owned.
extern PanelHost* panelHost;

// One of the panel functions with the receiver's text as the name.
Container* panelFunction(CString* self, FuncCode code, Container** args, int count);

}  // namespace qel
