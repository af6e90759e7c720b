#pragma once

// The colour and font tables of a start that draws nothing (a run without a window): a
// program's colour and font properties and its Colors and Fonts blocks are read, named
// and written back as they are with a drawing driver.

namespace qel {

class Appearance;
class ColorTable;
class FontTable;
class Stream;

// Made on first use; kept until freeHeadlessTables.
Appearance* headlessTables();
// The inside of a program file's Colors block (fonts: Fonts block), into these tables.
void readHeadlessTableBlock(Stream* reader, bool fonts);
void freeHeadlessTables();
// A screen opened after the program was read (a run's first pop-up) draws the colours and
// fonts its objects chose: its tables take the ones read here, at the same indices.
void headlessTablesInto(ColorTable* colors, FontTable* fonts);

}  // namespace qel
