#pragma once

// The work-area services that belong to no one work area: marking the object a search
// found, deleting or probing a line the user points at in any open window, the
// announcement of the selection, and the searches across the main window's windows.

#include "runtime/object.h"
#include "toolkit/packedpoint.h"

namespace qel {

class Collection;
class Connection;
class ContextView;
class NPortDevice;

class ConViewUtils : public Object {
    QEL_CLASS(ConViewUtils, Object)
public:
    // Found objects: one at a time wears the found mark.
    static void highlightObject(NPortDevice* model);
    static void unHighlightLastFoundObject();
    static void freeModel(NPortDevice* model);
    static NPortDevice* lastFoundObject();

    // Lines chosen by pointing: the user points until the buttons are released; the
    // line then within 5 pixels, or nil.
    static Connection* findLineWillModify(bool willModify);
    // Error 900 while the program runs.
    static Connection* deleteLine();
    static void deleteLine(Connection* line);
    // The "Line Value" dialog (lineprobe.cpp): the value that last left the line's
    // source pin, or nothing for a line never carried data; nil is ignored.
    static Connection* lineProbe();
    static void probeLine(Connection* line);

    // The selection's announcements.
    static void selectObjectsContext(Collection* selection, ContextView* area);
    static void deselectObjectsContext(Collection* selection, ContextView* area);
    static bool areObjectsSelected();
    static ContextView* getSelectedObjectsContext();

    // Across the windows of the main window, front first: the work area that holds the
    // whole rectangle, nil where a floating view covers it or no window holds it;
    // willModify: only one that may be changed.
    static ContextView* contextContainingSizeWillModify(PackedPoint o, PackedPoint s, bool willModify);
    static ContextView* contextContainingPtWillModify(PackedPoint p, bool willModify);
    // The nearest line of the work area under the point; nil without one.
    static Connection* lineNearWillModify(PackedPoint p, bool willModify);
};

}  // namespace qel
