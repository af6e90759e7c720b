#pragma once

// The open view of To/From DDE: the application, the topic and the time-out over the
// transaction list. A control input that feeds the application or the topic makes its
// field read-only; the time-out can always be typed.

#include "editor/psettingstrans.h"

namespace qel {

class DDE;
class SubViewCopies;

class PDDE : public PSettingsTrans {
    QEL_CLASS(PDDE, PSettingsTrans)
public:
    Object* initialize() override;

    DDE* conversation() const;
    GenField* appField() const { return app_; }
    GenField* topicField() const { return topic_; }
    GenField* timeoutField() const { return timeout_; }
    // An edit went into the object's own value: marks the object modified.
    PDDE* appTopicChanged();

    void adoptCopies(const SubViewCopies& copies) override;

protected:
    void showSettings() override;

private:
    void bindFields();

    GenField* app_ = nullptr;
    GenField* topic_ = nullptr;
    GenField* timeout_ = nullptr;
};

}  // namespace qel
