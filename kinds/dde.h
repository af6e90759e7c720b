#pragma once

// To/From DDE: transactions with another application's topic by Dynamic Data Exchange.
// The object keeps its application, topic and time-out, saves and loads them, and takes
// "app" and "topic" control inputs; this system has no DDE service, so every execution
// ends before its first transaction with the error for a conversation that could not
// be opened. The settings are values the object watches, so that the open view edits
// them in place.

#include "kinds/miostream.h"

namespace qel {

class CString;
class Real;
class StrArray;

class DDE : public MIOStream {
    QEL_CLASS(DDE, MIOStream)
public:
    Object* initialize() override;
    Object* free() override;

    const char* appName() const;
    DDE* appName(const char* text);
    const char* topicName() const;
    DDE* topicName(const char* text);
    double timeout() const;
    DDE* timeout(double seconds);
    CString* appNameContainer() const { return app_; }
    CString* topicNameContainer() const { return topic_; }
    Real* timeoutContainer() const { return timeout_; }
    // A setting edited in its value is announced as the object's.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    DDE* appNamePing();
    DDE* topicNamePing();
    // The control inputs that feed the application and the topic, or nil.
    InputTerm* appNameInput() const;
    InputTerm* topicNameInput() const;

    // One path carries requests, pokes and commands.
    IOStream* ioPathForWrite() const override { return readPath_; }
    MIOStream* ioPathForWrite(IOStream* path) override { return ioPathForRead(path); }
    using MIOStream::ioPathForRead;
    void openForRead() override {}
    void openForWrite() override {}
    bool requiresFlushBeforeRead() const override { return true; }
    IOTrans* defaultTransaction() override;
    void transOptions(TransBuffer& record) const override;

    void execute() override;
    void saveIoPathsToLevel(Stream* writer, int level) override;
    void getAttributeFrom(const char* word, Stream* reader) override;
    void documentTo(Stream* stream) override;
    // Each setting's label, then its value.
    using NPortDevice::findUsing;
    void findUsing(FindEngine* finder) override;

private:
    CString* app_ = nullptr;
    CString* topic_ = nullptr;
    Real* timeout_ = nullptr;
};

}  // namespace qel
