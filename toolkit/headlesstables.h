#pragma once

// The colour and font tables of a start that draws nothing (a run without a window): a
// program's colour and font properties and its Colors and Fonts blocks are read, named
// and written back as they are with a drawing driver.

namespace qel {

class Appearance;
class Stream;

// Made on first use; kept until freeHeadlessTables.
Appearance* headlessTables();
// The inside of a program file's Colors block (fonts: Fonts block), into these tables.
void readHeadlessTableBlock(Stream* reader, bool fonts);
void freeHeadlessTables();

}  // namespace qel
