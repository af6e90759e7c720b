#pragma once

// To/From DDE: transactions with another application's topic by Dynamic Data Exchange.
// The object keeps its application, topic and time-out, saves and loads them, and takes
// "app" and "topic" control inputs; this system has no DDE service, so every execution
// ends before its first transaction with the error for a conversation that could not
// be opened.

#include <string>

#include "kinds/miostream.h"

namespace qel {

class StrArray;

class DDE : public MIOStream {
    QEL_CLASS(DDE, MIOStream)
public:
    Object* initialize() override;

    const char* appName() const { return app_.c_str(); }
    DDE* appName(const char* text);
    const char* topicName() const { return topic_.c_str(); }
    DDE* topicName(const char* text);
    double timeout() const { return timeout_; }
    DDE* timeout(double seconds);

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
    std::string app_;
    std::string topic_;
    double timeout_ = 0;
};

}  // namespace qel
