/*
 * Holds the two constant tables that describe the default fonts: base fonts given by face, size
 * and weight, and named properties that each pick a base font by its index in the first table.
 */
#include "toolkit/stdfonts.h"

namespace qel {

// Position is identity: the base numbers in the table below count these rows from 0, so inserting
// or moving a row changes the font of the properties that point at the rows it shifts.
const StdFont stdFonts[numStdFonts] = {
    {DefaultFace::gunk, 4, false},          {DefaultFace::mono, 15, true},
    {DefaultFace::mono, 23, true},          {DefaultFace::proportional, 14, false},
    {DefaultFace::proportional, 18, false}, {DefaultFace::proportional, 12, false},
    {DefaultFace::proportional, 10, true},  {DefaultFace::mono, 14, false},
    {DefaultFace::mono, 12, false},
};

// Menu Text, for example, has base 3, which is the proportional face at 14 points, not bold.
const FontPropertyRow fontProperties[numFontProperties] = {
    {"Menu Text", 3, false},
    {"Object Title Text", 5, false},
    {"Object Text", 5, false},
    {"Object Description Text", 8, false},
    {"Terminal Text", 5, false},
    {"Notepad Text", 8, false},
    {"Logging AlphaNumeric Text", 8, false},
    {"AlphaNumeric Scalar Text", 3, false},
    {"AlphaNumeric Array Text", 5, false},
    {"Bus Monitor Text", 8, false},
    {"Dialog Box Title Bar Text", 3, false},
    {"Dialog Box Text", 5, false},
    {"Printout Page Header Text", 3, false},
    {"Printout Object Title Text", 3, false},
    {"Printout Object Description Text", 7, false},
    {"Printout Object ID Number Text", 5, false},
    {"ToPrinter Printout Text", 7, false},
    {"Tool Tip Text", 5, false},
    {"Graph Scale Label Text", 6, false},
    {"Instrument Driver 9x15 Text", 1, true},
    {"Instrument Driver 15x25 Text", 2, true},
    {"Instrument Driver Help Text", 8, true},
    {"Status Bar Text", 5, true},
    {"Window Title Bar Text", 3, true},
};

}  // namespace qel
