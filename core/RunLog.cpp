#include "core/RunLog.h"

namespace {

class NoRunLog final : public RunLog {
public:
    void runStarted(int, const LessonState &) override {}
    void answered(const QString &, Answer) override {}
    void runFinished(std::optional<int>) override {}
    void runLeft(Leave) override {}
};

}  // namespace

RunLog &RunLog::none()
{
    // Holds no state: every screen made without a record may share it.
    static NoRunLog log;
    return log;
}
