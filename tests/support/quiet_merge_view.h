#pragma once
// A register merge view that shows nothing, for runs of the merge where no one looks.
#include "store/register_maintenance.h"

namespace testsupport {

class QuietMergeView final : public RegisterMergeView {
public:
    void showMergePage(const QString&, const QString&) override {}
    void setRegisterCount(const QString&) override {}
    void setOtherFile(const QString&) override {}
    void setOtherCount(const QString&) override {}
    void setTransferred(const QString&) override {}
    void closeMergePage() override {}
};

} // namespace testsupport
