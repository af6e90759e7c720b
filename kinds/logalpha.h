#pragma once

// Logging AlphaNumeric display: logs every value arriving on its "Data" input. It keeps
// copies of the recent values, as many as hold the buffer size in elements (the newest
// always), and the lines shown for them, at most the buffer size of them.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kinds/dispdevice.h"
#include "kinds/displaytext.h"

namespace qel {

class Container;

class LogAlpha : public DispDevice {
    QEL_CLASS(LogAlpha, DispDevice)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    // -1 until set: then only the newest value stays.
    std::int32_t bufferSize() const { return bufferSize_; }
    LogAlpha* bufferSize(std::int32_t size);
    const std::vector<Container*>& containers() const { return containers_; }
    // The lines shown, oldest first.
    const std::deque<std::string>& lines() const { return lines_; }
    // How many lines were ever added: a view that empties only itself counts from here.
    std::uint64_t linesAdded() const { return linesAdded_; }
    // The number format: its own formatter, else the shared default.
    DisplayFormat& numberFormat() { return format_; }

    bool offersClearInput() const override { return true; }
    // Logs the value; one of two or more dimensions is kept but refused a line (303).
    void execute() override;
    void clear() override;

private:
    void trimValues();
    void trimLines();
    void freeValues();

    std::vector<Container*> containers_;
    std::deque<std::string> lines_;
    DisplayFormat format_;
    std::int32_t bufferSize_ = -1;
    std::uint64_t linesAdded_ = 0;
};

}  // namespace qel
