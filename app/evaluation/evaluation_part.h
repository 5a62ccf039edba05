#pragma once
// The evaluation part of the program: made by the program block after the long-lived
// windows, it plugs what the evaluation windows do for others into AppServices and
// unplugs it when it goes.
struct AppContext;

class EvaluationPart {
public:
    explicit EvaluationPart(AppContext& ctx);
    ~EvaluationPart();
    EvaluationPart(const EvaluationPart&) = delete;
    EvaluationPart& operator=(const EvaluationPart&) = delete;

private:
    AppContext& ctx_;
};
