#pragma once

// The base of the dialog objects: when one runs it asks the operator in a modal pop-up
// and the program goes on along the one output of the answer, or along "Timeout" (the
// output after the answers, there while the automatic time-out is on); after the tool
// bar's Stop button no output fires.

#include <cstdint>
#include <string>

#include "kinds/popuplook.h"
#include "model/nportdev.h"

namespace qel {

struct PopupAnswer;
struct PopupPlace;

class Dialog : public NPortDevice {
    QEL_CLASS(Dialog, NPortDevice)
public:
    static constexpr std::int16_t firedTimeout = -1;
    static constexpr std::int16_t firedNone = -2;

    Object* initialize() override;
    PropertyList* createPropertyList() override;

    bool showTitle() const { return showTitle_; }
    Dialog* showTitle(bool flag);
    const char* popupTitle() const { return popupTitle_.c_str(); }
    Dialog* popupTitle(const char* text);
    const char* defaultPopupTitle() const { return defaultName(); }
    void getPosition(std::int32_t* x, std::int32_t* y) const;
    Dialog* setPosition(std::int32_t x, std::int32_t y);
    void defaultPosition(std::int32_t* x, std::int32_t* y) const;
    // The size is only read: the pop-up takes its natural size.
    void getSize(std::int32_t* width, std::int32_t* height) const;
    Dialog* setSize(std::int32_t, std::int32_t) { return this; }
    void defaultSize(std::int32_t* width, std::int32_t* height) const;
    bool autoTimeout() const { return autoTimeout_; }
    Dialog* autoTimeout(bool flag);
    double timeout() const { return timeout_; }
    void timeout(double* seconds) const { *seconds = timeout_; }
    Dialog* timeout(const double* seconds);
    void defaultTimeout(double* seconds) const { *seconds = 60.0; }
    // The edit of the Properties dialog: turning the time-out on or off adds or removes
    // the "Timeout" output.
    Dialog* autoTimeoutTimeout(bool flag, double seconds);
    // A data output at n named so, its name locked.
    OutputTerm* addOutputTermAt(std::int16_t n, const char* name);

    // The colours and fonts of the pop-up, as the kind lists them.
    PopupLook& popupLook() { return look_; }
    const PopupLook& popupLook() const { return look_; }

    std::int16_t numButtons() const { return numButtons_; }
    std::int16_t firedOutput() const { return firedOutput_; }

    void getComponentFrom(const char* name, Stream* reader) override;
    bool hasImplementation() const override { return false; }
    bool hasConditionalOutputs() const override { return true; }
    void queryOutputPinsState(std::uint8_t* fired) const override;
    NPortDevice* propagate(InterpThread* thread) override;
    // A compiled run follows the outputs it was compiled with: the views lock the
    // settings that change them from its start (57) to its end (56).
    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;

protected:
    PopupPlace place() const;
    // Keeps where the operator left the pop-up and how large.
    void keepPlace(const PopupAnswer& answer);
    // Keeps where the operator left the pop-up and records which output fires: the
    // chosen answer's, "Timeout", or none. The fired output carries Int32 1, or for the
    // first answer the value given (taken) when there is one.
    void answered(const PopupAnswer& answer, Container* value = nullptr);
    // 914: nothing can show the pop-up.
    [[noreturn]] void cannotAsk() const;
    void numButtons(std::int16_t n) { numButtons_ = n; }
    void lookSlots(std::span<const LookSlot> slots) { look_ = PopupLook(slots); }
    OutputTerm* firedPin() const;

private:
    std::int32_t width_ = -1, height_ = -1;
    std::int32_t x_ = 200, y_ = 200;
    std::int16_t sizeMode_ = 0;
    bool autoTimeout_ = false;
    double timeout_ = 60.0;
    bool showTitle_ = true;
    std::string popupTitle_;
    std::int16_t firedOutput_ = 0;
    std::int16_t numButtons_ = 0;
    PopupLook look_;
};

}  // namespace qel
