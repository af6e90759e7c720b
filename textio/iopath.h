#pragma once

// The abstract I/O path: a buffer (IOBuffer) that turns values into the bytes and text of
// a WRITE transaction and back, saves the settings every path has in its configuration
// block, and keeps the system's list of configured paths by name. Streams and instrument
// devices derive from it.

#include <cstdint>
#include <string>
#include <vector>

#include "textio/iobuffer.h"

namespace qel {

class Collection;
class Container;
class List;
class NVList;
class Stream;

class IOPath : public IOBuffer {
    QEL_CLASS(IOPath, IOBuffer)
public:
    // The configured paths, found by name without regard to case. The list owns its
    // paths only in clearConfigList.
    static IOPath* atName(const char* name);
    static void atNamePut(const char* name, IOPath* path);
    static void removeName(const char* name);
    // Grows with every change of the list, so that whoever keeps a path found by name
    // knows when to look it up again.
    static unsigned long configChanges();
    // "newDevice", else "newDevice2" ... "newDevice999"; "newDevice" when all are taken.
    // One shared buffer, overwritten by the next call.
    static const char* nextNewName();
    // Nil before the first registration.
    static NVList* configList();
    static void clearConfigList();
    static void closeTarqDeviceSessions();
    static void ioChannels(Collection* channels);
    static void surrenderResources();
    static void default_(Object* value);
    static Object* default_();

    // Leaves the configuration list as well.
    Object* free() override;

    // Hooks that device kinds fill.
    virtual IOPath* closeSession() { return this; }
    virtual int getStatus(int selector) { return 0; }
    virtual IOPath* itemStr(const char* text) { return this; }
    virtual int subchannel() const { return -1; }
    virtual void saveChannelToLevel(Stream* writer, int level) {}
    virtual void saveSubchannelToLevel(Stream* writer, int level) {}
    // The interface type: 1 GPIB, 2 GPIO, 3 serial, 4 VXI, 5 plug-and-play entry; 0 none.
    virtual int busType() const { return 0; }
    // The interface type text of the saved block; nil writes no type line.
    virtual const char* typeStr() const { return nullptr; }
    // Binds the path to the interface of that select code.
    using IOBuffer::channel;
    virtual IOPath* channel(int selectCode);
    // Operations of instruments that streams do not have (313): the serial poll status
    // byte, a learned state sent back (command: the text before it, nil for the
    // device's own), and a command given as text.
    virtual int serialPoll();
    virtual IOPath* downloadLearnedState(Object* state, const char* command);
    virtual IOPath* executeText(const char* command);
    // Register and memory access: VXI devices only (821 elsewhere).
    int typeVXIOnly() const;
    // count: nil for a scalar, else the sizes of the value's dimensions (as the reads below).
    virtual IOPath* readRegisterCountIncrementEncodingOffsetName(Container* value, List* count, bool increment,
                                                                 int encoding, std::int32_t offset, const char* name);
    virtual IOPath* readMemoryCountIncrementEncodingOffsetName(Container* value, List* count, bool increment,
                                                               int encoding, std::int32_t offset, const char* name);
    virtual Object* readRegisterAt(const char* name);
    // The encoding and offset of a described read register (or memory location).
    virtual void readPlace(const char* name, bool memory, int& encoding, std::int32_t& offset);
    virtual Object* readMemoryAt(const char* name);
    virtual IOPath* writeRegisterCountIncrementName(Container* value, int count, bool increment, const char* name);
    virtual IOPath* writeMemoryCountIncrementName(Container* value, int count, bool increment, const char* name);

    // Binary data in the device's byte order: swapped when it is big-endian.
    IOBuffer* littleEndianDevice(bool on) override;

    // The saved block: type, channel, subchannel, readTerm, fs, eol, multiField and
    // arrayFormat lines.
    void saveToLevel(Stream* writer, int level) override;
    using IOBuffer::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    // Writing values (each appends to the buffer; the transaction sends it). count is
    // the number of elements written from the first; more than the value has raises 431.
    // Flags say whether the width, precision or digits that follow them are given.
    IOPath* writeValueCount(Container* value, std::int32_t count);
    IOPath* writeStrValueEncodeFieldWidthPrecisionJustifyCount(Container* value, int encoding, bool widthGiven,
                                                               int width, bool precisionGiven, int maxChars,
                                                               int justify, std::int32_t count);
    // The prefix text goes out as it is, in front of each number.
    virtual IOPath* writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(Container* value, int encoding,
                                                                             int signPrefix, int prefixKind,
                                                                             const char* prefixText, bool widthGiven,
                                                                             int width, bool precisionGiven,
                                                                             int minDigits, int justify,
                                                                             std::int32_t count);
    IOPath* writeRealValueEncodePrefixAngleUnitsFieldWidthPrecisionJustifyCount(
        Container* value, int encoding, int notation, int signPrefix, int angleUnits, bool widthGiven, int width,
        bool precisionGiven, int digits, int justify, std::int32_t count);
    IOPath* writeTimeStampEncodeDateFormatTimeFormatFieldWidthJustifyCount(Container* value, int kind,
                                                                         int dateFormat, int timeFormat,
                                                                         int hourMode, bool widthGiven, int width,
                                                                         int justify, std::int32_t count);
    // cases: the texts the values select, by ordinal (Enum) or by zero-based index.
    IOPath* writeEnumValuesCount(Container* value, Container* cases, std::int32_t count);
    // The whole value as a typed block of saved text.
    IOPath* writeObjectEncodePrecision(Container* value, int encoding, bool precisionGiven, int precision);
    IOPath* writeBinaryEncodingAngleUnitsCount(Container* value, int encoding, int angleUnits, std::int32_t count);
    // Nothing is written, the header neither, unless every element can be encoded.
    virtual IOPath* writeBinBlockEncodingAngleUnitsCount(Container* value, int encoding, int angleUnits,
                                                         std::int32_t count);
    // Sets a control line of the path's interface (execute mode).
    IOPath* assertValue(int control, long value);
    // Largest field width or precision a transaction may ask for.
    static constexpr int maxFieldWidth = 1 << 20;

    // Reading values (iopathread.cpp). Each fills the value the transaction supplies with
    // the elements scanned from the input. count: nil for a scalar, else a list of values
    // whose longValue gives the sizes of the dimensions; with toEnd the first dimension is
    // open and takes the number of elements found before the data ended.
    IOPath* readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
        Container* value, int encoding, int numFields, int angleUnits, int constraint, int fieldWidth,
        const char* charSet, List* count, bool toEnd, bool asQStr);
    IOPath* readTimeStampFormatCountToEnd(Container* value, int kind, List* count, bool toEnd);
    IOPath* readBinaryEncodingNumFieldsAngleUnitsCountToEnd(Container* value, int encoding, int numFields,
                                                            int angleUnits, List* count, bool toEnd);
    IOPath* readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(Container* value, int encoding, int numFields,
                                                                   int angleUnits, List* count, bool consumeEOL);
    // A value saved as a typed block: "(Real ...)".
    Container* readObject();
    IOPath* getStatusPara(Container* value, std::int16_t selector);
    // Binary reals that are NaN, infinite or denormal become 9.9e37 when set (the
    // program's setting).
    static void filterNAN(bool on);
    static bool filterNAN();
    // Bytes of one binary element; 0 for an encoding that has no binary form.
    static int binaryElementSize(int encoding, int numFields);
    // The sizes of a transaction's count list (nil: none); 404 for a negative one.
    std::vector<std::int32_t> countSizes(List* count) const;
    // Gives value the dimensions sizes (a scalar when there are none); answers its element count.
    static std::int32_t shapeValue(Container* value, const std::vector<std::int32_t>& sizes);

private:
    // n reals of the value in the class's own format, separator between them.
    void writeRealRow(const Container* value, std::int32_t n, const char* separator);
    std::string readWidthText(int width);
    std::string readToken(int termination, const char* set, bool scalar);
    std::int32_t readWidthNumber(int encoding, int width);
    double readWidthReal(int width);
    void checkBinaryClass(const Container* value, int encoding, int numFields) const;
    void convertBinary(Container* value, int encoding, int angleUnits, std::int32_t n);
    void readBinaryShaped(Container* value, int encoding, int numFields, int angleUnits,
                          const std::vector<std::int32_t>& sizes, bool toEnd);
};

}  // namespace qel
