#pragma once

// The transaction lists that run against stream paths. MIOPath parses I/O transaction
// lines and knows which way the object talks; MIOStream holds a read path and a write
// path and runs the list against them, opening each lazily before the first
// transaction that needs it. The stream kinds say how their paths open and save.

#include <cstdint>

#include "kinds/translist.h"

namespace qel {

class IOStream;
struct TransBuffer;

class MIOPath : public TransList {
    QEL_CLASS(MIOPath, TransList)
public:
    enum Direction : std::int16_t { Reads = 1, Writes = 2 };

    Object* initialize() override;
    // A line the parser cannot read raises its error; a line that is no I/O
    // transaction raises 600.
    IOTrans* parse(const char* text) override;
    // READ TEXT x REAL COUNT:1 for an object that only reads, else WRITE TEXT a EOL.
    IOTrans* defaultTransaction() override;
    std::int16_t ioDirection() const { return ioDirection_; }
    MIOPath* ioDirection(std::int16_t bits) {
        ioDirection_ = bits;
        return this;
    }

    // The transaction editor's record. getTransAt fills it for transaction index (one
    // past the last appends a default transaction): first the choices this kind offers,
    // then the transaction's settings. putTransAt stores an edited record (one past the
    // last appends a transaction). Beyond that, 431.
    MIOPath* getTransAt(TransBuffer& record, int index);
    MIOPath* putTransAt(const TransBuffer& record, int index);
    // The prepared lists of actions, commands, encodings, lines and wait kinds this kind
    // picks for the editor.
    virtual void transOptions(TransBuffer& record) const;
    // The instruments a kind that talks to several offers, the one transaction index
    // names shown (one past the last: the first); the others offer none.
    virtual void transTargets(TransBuffer& record, int index) const {}

protected:
    std::int16_t ioDirection_ = Reads | Writes;
};

class MIOStream : public MIOPath {
    QEL_CLASS(MIOStream, MIOPath)
public:
    Object* initialize() override;
    Object* free() override;

    virtual IOStream* ioPathForRead() const { return readPath_; }
    virtual IOStream* ioPathForWrite() const { return writePath_; }
    // Each frees the path it replaces unless it is the new one or the other path.
    virtual MIOStream* ioPathForRead(IOStream* path);
    virtual MIOStream* ioPathForWrite(IOStream* path);
    // Make the path ready for reading or writing.
    virtual void openForRead();
    virtual void openForWrite();
    // Before every READ the read path drops what it holds.
    virtual bool requiresFlushBeforeRead() const { return false; }
    int currentTransNum() const { return currentTransNum_; }

    NPortDevice* preRun() override;
    // Runs every transaction in order; an error adds "In Transaction number N".
    void execute() override;
    // The saved "attr iopath" entries, read path first.
    void saveImplementationToLevel(Stream* writer, int level) override;
    virtual void saveIoPathsToLevel(Stream* writer, int level);
    void getAttributeFrom(const char* word, Stream* reader) override;

protected:
    // One "attr iopath type mode name" entry and the path's settings.
    void saveIoPath(Stream* writer, int level, const char* type, const char* mode, const char* name,
                    IOStream* path);
    // Reads the rest of an "iopath" entry: the type must be typeWord, the mode read,
    // write or append; attach makes the path (nil: an unknown mode, nothing attached).
    virtual IOStream* attachPath(const char* mode, const char* name);
    virtual const char* pathTypeWord() const { return "file"; }
    // Runs the transaction list once.
    void runTransactions();

    IOStream* readPath_ = nullptr;
    IOStream* writePath_ = nullptr;
    int currentTransNum_ = 0;
};

}  // namespace qel
