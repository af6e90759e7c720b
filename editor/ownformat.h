#pragma once

// The "formatter" block of a view's keys: the number format its object has of its own,
// written only while it has one and read back as its own.

namespace qel {

class DisplayFormat;
class Formatter;
class Stream;

// Answers whether the block was written.
bool saveOwnFormat(Stream* writer, int level, DisplayFormat& format);
void readOwnFormat(Stream* reader, DisplayFormat& format);
// The block of f, for views that keep their format themselves.
void saveFormatterBlock(Stream* writer, int level, Formatter* f);
// A new format read from the block, the caller's.
Formatter* readFormatterBlock(Stream* reader);

}  // namespace qel
